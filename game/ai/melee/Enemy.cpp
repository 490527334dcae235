/*
 * Turns to face the player first and then steps along the new forward axis, so the path bends with
 * the player's movement. An empty Player handle leaves it standing where it is.
 */
#include "game/ai/melee/Enemy.h"

#include "engine/physics/CharacterController.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

void Enemy::Update() {
  kx::GameObject* player = Player.Get();
  if (!player) return;
  kx::Transform* own = transform();
  own->LookAt(player->transform());
  if (kx::Vec3::Distance(own->Position(), player->transform()->Position()) < static_cast<float>(minDist_))
    return;
  kx::Vec3 step = own->Forward() * (static_cast<float>(moveSpeed_) * world()->time().deltaTime);
  if (auto* mover = GetComponent<kx::CharacterController>(); mover && mover->isActiveAndEnabled())
    mover->Move(step);
  else
    own->Translate(step, kx::Space::World);
}
