/*
 * Tests derive from GrenadeWorld, lay out boxes and get a grenade from one call; a blast then
 * reaches the fakes through the static slots of GrenadeReceivers, and the tests read the fakes'
 * counters. Those slots and the events are shared by all tests, so both are reset before and after
 * each one. MakeGrenade does not light the fuse: the test itself calls OnReady and, for a flight,
 * Throw after it.
 */
#pragma once
// A headless world with physics and a floor, a grenade built as its template is (body, sphere,
// blast effect and sound under it), and stand-ins for what a blast reaches, installed as receivers.
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/Physics.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/GameObject.h"
#include "game/core/Events.h"
#include "game/grenades/GrenadeReceivers.h"
#include "game/grenades/PlayerGrenade.h"
#include "tests/support/TestWorld.h"

namespace Korvex::test {

// Counts blasts; the grenade tells each receiver apart by its type.
struct FakeSoldier : kx::Component {
  int hits = 0;
  void OnGrenadeHit(kx::Component*) { ++hits; }
};
struct FakeVehicle : kx::Component {
  int explosions = 0;
  void Explode() { ++explosions; }
};
struct FakePlayer : kx::Component {
  int hits = 0;
  void OnGrenadeHit(kx::Component*) { ++hits; }
};
struct FakeZombie : kx::Component {
  int hits = 0;
  void OnGrenadeHit(kx::Component*) { ++hits; }
};

class GrenadeWorld : public kx::test::TestWorld {
 protected:
  void SetUp() override {
    TestWorld::SetUp();
    Nimbra::Events::ResetAllForTests();
    // Needs the world that TestWorld::SetUp provides, so it cannot move above that call.
    physics.Attach(*world);
    GrenadeReceivers::Reset();
    GrenadeReceivers::enemy = GrenadeReceivers::Calls(&FakeSoldier::OnGrenadeHit);
    GrenadeReceivers::vehicle = GrenadeReceivers::Calls(&FakeVehicle::Explode);
    GrenadeReceivers::player = GrenadeReceivers::Calls(&FakePlayer::OnGrenadeHit);
    GrenadeReceivers::zombie = GrenadeReceivers::Calls(&FakeZombie::OnGrenadeHit);
  }
  void TearDown() override {
    GrenadeReceivers::Reset();
    Nimbra::Events::ResetAllForTests();
    TestWorld::TearDown();
  }

  kx::BoxCollider* Box(kx::Vec3 center, kx::Vec3 size, const char* name = "Box") {
    kx::GameObject* go = Create(name);
    go->transform()->SetPosition(center);
    auto* b = go->AddComponent<kx::BoxCollider>();
    b->size = size;
    return b;
  }
  // One metre thick and centred at y -0.5, so the top face lies at y 0, the height the landing
  // checks compare with.
  void Floor() { Box({0, -0.5f, 0}, {400, 1, 400}, "Floor"); }

  // A grenade like the content's: 8 cm sphere, bouncy and rubbing, rotation locked.
  PlayerGrenade* MakeGrenade(kx::Vec3 at, float delay = 5.0f, kx::Transform* parent = nullptr) {
    // Waking is held until the fuse length, effect and sound are all in place, so no component
    // wakes on a half-built grenade.
    world->HoldAwake();
    kx::GameObject* go = Create("Grenade");
    go->SetLayer(kx::Layers::IgnoreRaycast);
    if (parent) go->transform()->SetParent(parent, false);
    // Set after the parent, so the argument is a world position even for a grenade placed in a
    // hand.
    go->transform()->SetPosition(at);
    body = go->AddComponent<kx::Rigidbody>();
    body->SetMass(0.4f);
    body->freezeRotation = true;
    sphere = go->AddComponent<kx::SphereCollider>();
    // The path test repeats this radius, bounciness and friction in its GrenadeFlight; change them
    // together, or the prediction describes another grenade.
    sphere->radius = 0.08f;
    sphere->bounciness = 0.35f;
    sphere->friction = 0.8f;
    auto* g = go->AddComponent<PlayerGrenade>();
    g->delay = delay;
    kx::GameObject* fx = Create("Explosion");
    fx->transform()->SetParent(go->transform(), false);
    g->explosionParticle = fx->AddComponent<kx::ParticleSystem>();
    kx::GameObject* sound = Create("Explosion Sound");
    sound->transform()->SetParent(go->transform(), false);
    auto* source = sound->AddComponent<kx::AudioSource>();
    source->clip = kx::AudioClips::Explosion();
    g->explosionSound = source;
    world->ReleaseAwake();
    return g;
  }

  kx::PhysicsWorld physics;
  // These two follow the grenade made last: a second MakeGrenade overwrites them, and they must
  // not be used once that grenade is destroyed.
  kx::Rigidbody* body = nullptr;
  kx::SphereCollider* sphere = nullptr;
};

}  // namespace Korvex::test
