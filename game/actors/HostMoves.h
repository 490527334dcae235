#pragma once
// The moves a soldier's or a zombie's states make through their host: facing along the path,
// heading for a point, and finding where the player stands. The host offers Agent(), transform(),
// Player() and GetPosition().
#include "engine/core/Time.h"
#include "engine/math/Math.h"
#include "game/actors/AgentMoves.h"

namespace Korvex::HostMoves {

template <class Host>
void FaceThePath(Host* host) {
  AgentMoves::FaceThePath(host->Agent(), host->transform(), kx::Time::DeltaTime());
}

template <class Host>
void SetAgentDestination(Host* host, kx::Vec3 target) {
  AgentMoves::SetDestination(host->Agent(), target);
}

// Where the player stands; the host's own place when there is no player.
template <class Host>
kx::Vec3 PlayerPosition(Host* host) {
  auto* p = host->Player();
  return p ? p->transform()->Position() : host->GetPosition();
}

}  // namespace Korvex::HostMoves
