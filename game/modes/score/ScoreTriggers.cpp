/*
 * Turns collider entries into points, explosion copies or a scene change. The score triggers
 * ignore which collider entered, while Gateway checks its tag.
 */
#include "game/modes/score/ScoreTriggers.h"

#include "engine/physics/Collider.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "game/modes/score/LevelLoad.h"
#include "game/modes/score/ScoreManagers.h"

void SpawnCopy(const kx::Handle<kx::GameObject>& tpl, kx::Transform* at) {
  // The pose is read only when the template exists.
  if (kx::GameObject* t = tpl.Get()) kx::Instantiate(t, at->Position(), at->Rotation());
}

void ObjectDeath::OnTriggerEnter(kx::Collider*) {
  if (done_) return;
  done_ = true;
  ScorePoint<DDHSM>(*this);
  SpawnCopy(explode, transform());
  kx::Destroy(gameObject());
}

// There is no done_ guard here, unlike ObjectDeath: an entering object with two colliders can
// score twice.
void OPWObjectDeath::OnTriggerEnter(kx::Collider*) { ScorePoint<OPWHighScoreManager>(*this); }
void OPW2ObjectDeath::OnTriggerEnter(kx::Collider*) { ScorePoint<OPW2HighScoreManager>(*this); }
void G2ObjectDeath::OnTriggerEnter(kx::Collider*) { ScorePoint<G2HighScoreManager>(*this); }

void Gateway::OnTriggerEnter(kx::Collider* other) {
  if (other && other->gameObject()->CompareTag("Player")) LoadLevel("Gameplay2");
}
