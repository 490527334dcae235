/*
 * Runs simple movers frame by frame in a headless world and checks the positions, headings, log
 * lines and label text that result. The helpers build an object and its component, and a test then
 * steps the world and compares before and after. Mover holds back waking while a lambda fills in
 * the fields, so a component first wakes with its target and flags in place. The expected
 * distances count on frames of 1/60 s: 60 frames at 5 m/s make 5 m.
 */
#include <cmath>

#include "engine/input/InputSystem.h"
#include "engine/ui/Graphics.h"
#include "game/ai/melee/Enemy.h"
#include "game/ai/melee/MeleeArenaTally.h"
#include "game/ai/melee/PlayerController.h"
#include "game/ai/melee/SimpleAIController.h"
#include "tests/game/ai/melee/MeleeFixture.h"

namespace Korvex::test {
namespace {

class SimpleMovers : public MeleeWorld {
 protected:
  // The returned pointer belongs to the world and dangles once the object is destroyed, so a test
  // that expects destruction must keep a Handle.
  template <class T>
  T* Mover(const std::string& name, Vec3 at, const std::function<void(T*)>& configure = {}) {
    world->HoldAwake();
    GameObject* go = Create(name);
    go->transform()->SetPosition(at);
    T* m = go->AddComponent<T>();
    // Calling an empty std::function throws, hence the check for callers that pass no configure.
    if (configure) configure(m);
    world->ReleaseAwake();
    return m;
  }
  // The keyboard character with its capsule mover, as the arena has it.
  GameObject* MakePlayer(Vec3 at) {
    // This does not hold waking itself. A test that adds further components which must wake
    // together with these, as the tally test does, wraps the call in its own hold.
    GameObject* go = Create("Player");
    go->SetTag("Player");
    go->transform()->SetPosition(at);
    auto* cc = go->AddComponent<kx::CharacterController>();
    cc->center = {0, 1, 0};
    cc->radius = 0.4f;
    go->AddComponent<PlayerController>();
    return go;
  }
};

TEST_F(SimpleMovers, ASeekerStopsMovingAndTurningWithinItsStoppingDistanceAndResumes) {
  GameObject* target = Create("Target");
  target->transform()->SetPosition({6, 0, 8});
  auto* seeker = Mover<SimpleAIController>("Seeker", {}, [&](SimpleAIController* s) {
    // The target is 10 m away, since 6 and 8 are the legs of a 6-8-10 triangle, so the seeker has
    // 8 m to cover before it stops.
    s->target = target;
    s->stoppingDistance = 2;
  });
  Simulate(3);
  Vec3 at = seeker->transform()->Position();
  float d = Vec3::Distance(at, target->transform()->Position());
  EXPECT_LE(d, 2.0f);
  // The seeker stops on the first frame that finds it inside 2 m, so it may overshoot by up to one
  // frame's travel. The margin allows 10 m/s for 1/60 s, about 0.17 m.
  EXPECT_GT(d, 2.0f - 10.0f / 60.0f);
  kx::Quat facing = seeker->transform()->Rotation();
  Vec3 old = target->transform()->Position();
  // The shift is towards the seeker: a gap of 1.9 m becomes 1.4 m. The same shift away from it
  // could leave the stopping distance and start it moving.
  target->transform()->SetPosition(old + (at - old).Normalized() * 0.5f);  // still within 2 m
  Step(10);
  EXPECT_EQ(seeker->transform()->Position(), at);
  EXPECT_EQ(seeker->transform()->Rotation(), facing);
  // Far off and in another direction, so the seeker has to turn as well as move.
  target->transform()->SetPosition({-10, 0, 20});
  Step(10);
  EXPECT_GT(Vec3::Distance(seeker->transform()->Position(), at), 1.0f);
  EXPECT_NE(seeker->transform()->Rotation(), facing);
}

TEST_F(SimpleMovers, AnOrbiterCirclesTheVerticalAxisAtRadiusOneTurningOnceIn210Frames) {
  auto* orbiter = Mover<SimpleAIController>("Orbiter", {4, 5, 4}, [](SimpleAIController* s) {
    s->followTarget = false;
    s->orbit = true;
  });
  Step();
  // The first frame uses angle 0 and jumps from (4, 5, 4) onto the circle about the world's
  // vertical axis, keeping its own height of 5.
  EXPECT_LT(Vec3::Distance(orbiter->transform()->Position(), {1, 5, 0}), 1e-5f);
  for (int frame = 2; frame <= 210; ++frame) {
    Step();
    Vec3 p = orbiter->transform()->Position();
    ASSERT_NEAR(Vec3::Distance(p, {0, 5, 0}), 1.0f, 1e-4f) << frame;
    // The angle grows by 0.03 after it is used, so frame n stands at 0.03 * (n - 1): frame 2 is at
    // 0.03 and frame 210 at 6.27.
    float expected = 0.03f * static_cast<float>(frame - 1);
    ASSERT_NEAR(p.x, std::cos(expected), 1e-3f) << frame;
    ASSERT_NEAR(p.z, std::sin(expected), 1e-3f) << frame;
    // After 209 frames t is 6.27, just under a full turn of 6.283; the next frame brings it to
    // 6.30.
    if (frame == 209) {
      EXPECT_LT(orbiter->t, 2 * kx::Mathf::PI);
    }
  }
  EXPECT_GE(orbiter->t, 2 * kx::Mathf::PI);
}

TEST_F(SimpleMovers, OrbitingOverridesTheSeekersHorizontalPosition) {
  GameObject* target = Create("Target");
  target->transform()->SetPosition({0, 3, 20});
  auto* s = Mover<SimpleAIController>("Both", {0, 0, 0}, [&](SimpleAIController* m) {
    m->target = target;
    m->orbit = true;
  });
  Step(5);
  Vec3 p = s->transform()->Position();
  // Seeking alone would leave x at 0 and move z towards 20. A distance of 1 from the axis shows
  // that the orbit writes x and z last.
  EXPECT_NEAR(std::hypot(p.x, p.z), 1.0f, 1e-4f);
  EXPECT_GT(p.y, 0.0f);  // height still comes from seeking
}

TEST_F(SimpleMovers, ASeekerVanishesOnContactOnlyWhenToldTo) {
  for (bool vanish : {true, false}) {
    SCOPED_TRACE(vanish ? "destroyOnCollision" : "kept");
    GameObject* player = MakePlayer({0, 0, 6});
    auto* seeker = Mover<SimpleAIController>("Wisp", {0, 1, 0}, [&](SimpleAIController* s) {
      s->target = player;
      s->speed = 4;
      s->destroyOnCollision = vanish;
      auto* trigger = s->gameObject()->AddComponent<kx::SphereCollider>();
      trigger->radius = 0.3f;
      trigger->SetTrigger(true);
    });
    // The handle reads as null once the object is gone, where the raw seeker pointer would dangle.
    kx::Handle<GameObject> handle(seeker->gameObject());
    // At 4 m/s this covers 2 m of the 6 m gap. The further 1.5 s allow 8 m in total, enough to
    // reach the player.
    Simulate(0.5f);
    ASSERT_NE(handle.Get(), nullptr);  // not there yet
    Simulate(1.5f);
    EXPECT_EQ(handle.Get() == nullptr, vanish);
    // Both objects must go before the second pass, or its seeker would share the world with
    // leftovers of the first.
    if (handle.Get()) world->DestroyImmediate(handle.Get());
    world->DestroyImmediate(player);
  }
}

TEST_F(SimpleMovers, ChasersFaceThePlayerAndCloseInAtFiveAndTenMetresASecond) {
  GameObject* player = Create("Player");
  player->transform()->SetPosition({0, 0, 30});
  auto* easy = Mover<Enemy>("Enemy", {-3, 0, 0}, [&](Enemy* e) { e->Player = player; });
  auto* hard = Mover<EnemyHard>("EnemyHard", {3, 0, 0}, [&](EnemyHard* e) { e->Player = player; });
  EXPECT_EQ(easy->MoveSpeed(), 5);
  EXPECT_EQ(hard->MoveSpeed(), 10);
  float easyBefore = Vec3::Distance(easy->transform()->Position(), player->transform()->Position());
  float hardBefore = Vec3::Distance(hard->transform()->Position(), player->transform()->Position());
  Step(60);
  float easyAfter = Vec3::Distance(easy->transform()->Position(), player->transform()->Position());
  float hardAfter = Vec3::Distance(hard->transform()->Position(), player->transform()->Position());
  // One second of chasing closes the gap by the speed itself, as the player stands still about 30
  // m away.
  EXPECT_NEAR(easyBefore - easyAfter, 5.0f, 0.05f);
  EXPECT_NEAR(hardBefore - hardAfter, 10.0f, 0.05f);
  Vec3 to = player->transform()->Position() - hard->transform()->Position();
  EXPECT_LT(Vec3::Angle(to, hard->transform()->Forward()), 0.5f);
}

TEST_F(SimpleMovers, AChaserKeepsMovingWhenItIsAlreadyOnThePlayer) {
  GameObject* player = Create("Player");
  player->transform()->SetPosition({0, 0, 0.001f});
  auto* easy = Mover<Enemy>("Enemy", {}, [&](Enemy* e) { e->Player = player; });
  for (int f = 0; f < 5; ++f) {
    // Compared frame by frame, because a step of 0.083 m overshoots a player 0.001 m away and the
    // chaser can turn back, which would hide the movement in a total.
    Vec3 before = easy->transform()->Position();
    Step();
    EXPECT_NEAR(Vec3::Distance(before, easy->transform()->Position()), 5.0f / 60.0f, 1e-4f) << f;
  }
}

TEST_F(SimpleMovers, TheKeyboardCharacterLogsEachBlowAndKeepsNoHealth) {
  GameObject* player = MakePlayer({});
  player->SendMessage("ReceiveDamage", 15.75f);
  player->SendMessage("ReceiveDamage", 2.0f);
  std::vector<std::string> lines;
  // rfind with position 0 matches at the start of the message alone, so it works as a prefix test
  // and drops other log lines.
  for (const kx::LogEntry& e : kx::Log::Entries())
    if (e.message.rfind("PLAYER_CONTROLLER", 0) == 0) lines.push_back(e.message);
  EXPECT_EQ(lines, (std::vector<std::string>{"PLAYER_CONTROLLER: Player hit with 15.75 damage!",
                                             "PLAYER_CONTROLLER: Player hit with 2 damage!"}));
  EXPECT_TRUE(Errors().empty());
}

TEST_F(SimpleMovers, TheArenaTallyCountsTheBlowsBesideTheLogAndTheQuarryStillStanding) {
  GameObject* label = Create("Tally", true);
  auto* text = label->AddComponent<kx::Text>();
  // Set before the tally wakes; this is the colour the label must return to after the flash.
  text->color = kx::Color(0.9f, 0.9f, 0.8f);
  GameObject* villagerA = Create("Villager A");
  GameObject* villagerB = Create("Villager B");
  world->HoldAwake();
  GameObject* player = MakePlayer({});
  auto* tally = player->AddComponent<Orvane::MeleeArenaTally>();
  tally->tallyText = text;
  tally->quarry = {villagerA, villagerB};
  world->ReleaseAwake();
  Step();
  EXPECT_EQ(text->GetText(), "Blows on you: 0\nVillagers standing: 2 of 2");
  player->SendMessage("ReceiveDamage", 15.75f);
  player->SendMessage("ReceiveDamage", 2.0f);
  EXPECT_TRUE(Logged("PLAYER_CONTROLLER: Player hit with 15.75 damage!"));  // both receivers answer
  EXPECT_NE(text->color, kx::Color(0.9f, 0.9f, 0.8f));                      // the blow shows at once
  world->DestroyImmediate(villagerB);
  Step();
  EXPECT_EQ(text->GetText(), "Blows on you: 2 (17.75 damage)\nVillagers standing: 1 of 2");
  // Slightly longer than the flash, so that rounding of the frame time cannot leave the last flash
  // frame on show.
  Simulate(tally->flashSeconds + 0.05f);
  EXPECT_EQ(text->color, kx::Color(0.9f, 0.9f, 0.8f));
  EXPECT_TRUE(Errors().empty());
}

TEST_F(SimpleMovers, TheKeyboardCharacterWalksAlongItsForwardAndTurnsAboutItsUp) {
  kx::InputSystem input;
  world->AddSubsystem(&input);
  world->SetService<kx::InputSystem>(&input);
  GameObject* player = MakePlayer({});
  auto hold = [&](kx::KeyCode key, int frames) {
    // The event is stamped with the coming frame, so the next Step takes it in.
    input.Feed(kx::InputEvent::Key(input.Frame() + 1, key, true));
    Step(frames);
    input.Feed(kx::InputEvent::Key(input.Frame() + 1, key, false));
    Step(60);  // the axis settles back to zero
  };
  hold(kx::KeyCode::W, 120);
  Vec3 p = player->transform()->Position();
  // 7 m/s once the smoothed axis is full: a little under 14 m in 2 s, plus the run-out.
  EXPECT_GT(p.z, 12.0f);
  EXPECT_LT(p.z, 15.0f);
  EXPECT_NEAR(p.x, 0.0f, 1e-3f);
  // One second of turning at 100 degrees a second, less the ramp-up of the axis and plus its
  // run-out. W has settled by now, so the turn cannot bend a walk.
  hold(kx::KeyCode::D, 60);
  float yaw = player->transform()->EulerAngles().y;
  EXPECT_GT(yaw, 70.0f);  // 100 degrees a second, from the right
  EXPECT_LT(yaw, 110.0f);
  EXPECT_NEAR(player->transform()->Position().z, p.z, 1e-3f);
  // The input system lives on this function's stack, so the world must drop both pointers before
  // it goes out of scope.
  world->RemoveSubsystem(&input);
  world->SetService<kx::InputSystem>(nullptr);
}

}  // namespace
}  // namespace Korvex::test
