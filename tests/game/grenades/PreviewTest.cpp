// The throw's preview on a player: drawn from the start notice to the finish notice, following
// the bounces by default and ending on the first surface when that setting is off.
#include <gtest/gtest.h>

#include "engine/physics/Physics.h"
#include "engine/render/LineRenderer.h"
#include "game/grenades/PlayerGrenadeProjectile.h"
#include "game/input/SaveLoad.h"
#include "game/player/PlayerBehaviour.h"
#include "tests/game/grenades/GrenadeFixture.h"
#include "tests/support/AllocationCounter.h"

namespace Korvex::test {
namespace {

using kx::Vec3;
using Nimbra::Events;

// A player with a hand, a preview and two line renderers, one for the path and one for the landing
// ring. The tests send the start and finish events themselves and read the points back from the
// renderers, so no grenade is made or thrown.
class Preview : public GrenadeWorld {
 protected:
  void SetUp() override {
    GrenadeWorld::SetUp();
    // The setting is static and one test turns it off, so it is put back to the default here and
    // again in TearDown.
    SaveLoad::SetGrenadePathBounces(true);
    Floor();
    // The player and the preview must not wake before the hand position and both renderers are
    // assigned.
    world->HoldAwake();
    kx::GameObject* go = Create("Player");
    go->SetLayer(kx::Layers::Player);
    auto* cc = go->AddComponent<kx::CharacterController>();
    cc->center = {0, 1, 0};
    player = go->AddComponent<PlayerBehaviour>();
    kx::GameObject* hand = Create("GrenadePosition");
    hand->transform()->SetParent(go->transform(), false);
    hand->transform()->SetLocalPosition({0.3f, 1.6f, 0.5f});
    player->grenadeSettings.GrenadePosition = hand->transform();
    preview = go->AddComponent<PlayerGrenadeProjectile>();
    kx::GameObject* path = Create("Grenade Path");
    line = path->AddComponent<kx::LineRenderer>();
    kx::GameObject* ringObject = Create("Landing Ring");
    ring = ringObject->AddComponent<kx::LineRenderer>();
    preview->lineRenderer = line;
    preview->landingRing = ring;
    world->ReleaseAwake();
    Step();
  }
  void TearDown() override {
    SaveLoad::SetGrenadePathBounces(true);
    GrenadeWorld::TearDown();
  }

  PlayerBehaviour* player = nullptr;
  PlayerGrenadeProjectile* preview = nullptr;
  kx::LineRenderer* line = nullptr;
  kx::LineRenderer* ring = nullptr;
};

TEST_F(Preview, ThePathIsDrawnOnlyBetweenTheStartAndTheFinishOfAThrow) {
  EXPECT_EQ(line->positionCount(), 0);
  Events::PlayerStartGrenadeThrow.Call();
  // No frame has run since the event, so the path must be drawn within the call itself.
  ASSERT_GE(line->positionCount(), 2);
  EXPECT_NEAR(Vec3::Distance(line->GetPosition(0), player->grenadeSettings.GrenadePosition->Position()), 0.0f,
              1e-5f);
  EXPECT_EQ(ring->positionCount(), PlayerGrenadeProjectile::kRingPoints);
  // The ring lies on the floor where the path stops.
  EXPECT_TRUE(preview->LastEnd().atRest);
  // The floor's top is at y 0, so the ring is drawn 3 cm above it.
  EXPECT_NEAR(ring->GetPosition(0).y, 0.03f, 1e-3f);
  // It follows the aim: the player turns, the path turns with it.
  Vec3 before = line->GetPosition(line->positionCount() - 1);
  player->transform()->SetEulerAngles({0, 90, 0});
  Step();
  Vec3 after = line->GetPosition(line->positionCount() - 1);
  // A quarter turn about the player moves an end point by about 1.41 times its distance from the
  // player, so 5 m is passed once the path ends more than about 3.5 m away.
  EXPECT_GT(Vec3::Distance(before, after), 5.0f);
  Events::PlayerFinishGreandeThrow.Call();
  EXPECT_EQ(line->positionCount(), 0);
  EXPECT_EQ(ring->positionCount(), 0);
  // One more frame shows that the finish event also stops the redrawing, and did not just clear
  // the lines once.
  Step();
  EXPECT_EQ(line->positionCount(), 0);
}

TEST_F(Preview, WithTheBounceSettingOffThePathEndsExactlyWhereItFirstMeetsTheFloor) {
  // Set before the start event, because the path is already drawn when that call returns.
  SaveLoad::SetGrenadePathBounces(false);
  Events::PlayerStartGrenadeThrow.Call();
  EXPECT_FALSE(preview->FollowsBounces());
  ASSERT_GE(line->positionCount(), 2);
  EXPECT_NEAR(line->GetPosition(line->positionCount() - 1).y, 0.0f, 1e-4f);
  // The last point is left out because it lies on the floor; every earlier one must be strictly
  // above it.
  for (int i = 0; i + 1 < line->positionCount(); ++i) EXPECT_GT(line->GetPosition(i).y, 0.0f) << i;
  // The player is not turned and throws along z, so the z of the end point serves as the length of
  // the path.
  float plainLength = line->GetPosition(line->positionCount() - 1).z;
  Events::PlayerFinishGreandeThrow.Call();

  SaveLoad::SetGrenadePathBounces(true);
  Events::PlayerStartGrenadeThrow.Call();
  EXPECT_GT(line->GetPosition(line->positionCount() - 1).z, plainLength);  // it bounces on
}

TEST_F(Preview, ARedrawnPreviewTakesNoMemory) {
  Events::PlayerStartGrenadeThrow.Call();
  // The first frames may still grow the point buffers, so they run before counting starts. The aim
  // then stays the same, and the 30 counted frames redraw the path into storage that is already
  // large enough.
  Step(3);
  kx::test::AllocationScope scope;
  Step(30);
  EXPECT_EQ(scope.Count(), 0);
}

}  // namespace
}  // namespace Korvex::test
