// The radar's placement of markers, and its markers in the town.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/scene/World.h"
#include "engine/ui/Graphics.h"
#include "game/ai/enemy/EnemyBehaviour.h"
#include "game/player/PlayerBehaviour.h"
#include "game/runtime/Runtime.h"
#include "game/ui/hud/Radar.h"

namespace Korvex::UI {
namespace {

using kx::Vec3;

// One placement on the radar disc: where the object is relative to the player, which way the
// player faces, and where the marker must land.
struct MarkerCase {
  const char* what;
  Vec3 offset;  // object minus player, world units
  float yaw;    // the player's
  float x, y;   // expected marker position with radius 50 and span 100
};

class RadarPlacement : public ::testing::TestWithParam<MarkerCase> {};

TEST_P(RadarPlacement, MarkersAreHeadingUpScaledByThreeDimensionalDistanceAndPinnedToTheRim) {
  const MarkerCase& c = GetParam();
  // With a radius of 50 and a span of 100, the distance from the centre is distance / 50 * 100,
  // and it stops at 100. An object 25 units ahead lands at 50.
  Vec3 p = Radar::MarkerPosition(c.offset, c.yaw, 50.0f, 100.0f);
  EXPECT_NEAR(p.x, c.x, 1e-3f) << c.what;
  EXPECT_NEAR(p.y, c.y, 1e-3f) << c.what;
}

// Height adds to the distance but not to the bearing: {30, 40, 0} is 50 units away, so its marker
// reaches the rim on the right at 100 and not at 60. With no sideways offset at all, {0, 10, 0} is
// drawn ahead at 10 / 50 * 100 = 20.
INSTANTIATE_TEST_SUITE_P(
    Cases, RadarPlacement,
    ::testing::Values(MarkerCase{"ahead, half way", {0, 0, 25}, 0, 0, 50},
                      MarkerCase{"to the right", {25, 0, 0}, 0, 50, 0},
                      MarkerCase{"behind", {0, 0, -25}, 0, 0, -50},
                      MarkerCase{"exactly at the radius: on the rim", {0, 0, 50}, 0, 0, 100},
                      MarkerCase{"far off to the left: on the rim, to the left", {-400, 0, 0}, 0, -100, 0},
                      MarkerCase{"height counts in the distance", {30, 40, 0}, 0, 100, 0},
                      MarkerCase{"straight above: no bearing, drawn ahead", {0, 10, 0}, 0, 0, 20},
                      MarkerCase{"the player turned right: ahead moves left", {0, 0, 25}, 90, -50, 0},
                      MarkerCase{"the player turned right: right moves up", {25, 0, 0}, 90, 0, 50}),
    [](const ::testing::TestParamInfo<MarkerCase>& p) { return "Case" + std::to_string(p.index); });

TEST(RadarSpan, AMarkerAsTallAsTheDiscSitsAtTheCentre) {
  // A span of zero leaves a marker no room to move, so any offset scales to the centre whatever
  // its bearing.
  Vec3 p = Radar::MarkerPosition({10, 0, 20}, 30.0f, 50.0f, 0.0f);
  EXPECT_NEAR(p.x, 0.0f, 1e-5f);
  EXPECT_NEAR(p.y, 0.0f, 1e-5f);
}

class RadarInTown : public ::testing::Test {
 protected:
  // Starts the level but steps no frame, so a test can still change the scene before the soldiers
  // exist. A failed start here keeps the test body from running.
  void SetUp() override {
    kx::Log::SetEcho(false);
    kx::Log::Clear();
    rt = std::make_unique<Runtime>();
    std::string error;
    ASSERT_TRUE(rt->StartScene("ShooterTown", error)) << error;
  }
  std::unique_ptr<Runtime> rt;
};

TEST_F(RadarInTown, EverySoldierHasAMarkerOnTheDiscUntilItDies) {
  // The first wave is created in the first frame and starts in the second.
  rt->Step(1.0f / 60.0f);
  rt->Step(1.0f / 60.0f);
  // Looked up after the two frames, when the soldiers have started and registered their markers.
  Radar* radar = Radar::GetInstance();
  ASSERT_NE(radar, nullptr);
  auto soldiers = rt->World().FindObjectsOfType<EnemyBehaviour>();
  ASSERT_FALSE(soldiers.empty());
  EXPECT_EQ(radar->RadarableObjects().size(), soldiers.size());
  auto* marker = soldiers[0]->GetComponent<RadarableObject>();
  ASSERT_NE(marker->Marker(), nullptr);
  EXPECT_EQ(marker->Marker()->transform()->Parent(), radar->GetRadarImage()->transform());
  // The marker's object is about to be destroyed. A handle turns empty when that happens, while a
  // plain pointer would be left dangling.
  kx::Handle<kx::GameObject> image(marker->Marker());
  soldiers[0]->OnGrenadeHit(nullptr);
  rt->Step(1.0f / 60.0f);
  EXPECT_FALSE(image);
  EXPECT_TRUE(soldiers[0]->gameObject()->activeSelf());  // the body stays a while
  // The list was taken before the kill and still counts the dead soldier, so the radar must hold
  // one fewer.
  EXPECT_EQ(radar->RadarableObjects().size(), soldiers.size() - 1);
  EXPECT_EQ(kx::Log::ErrorCount(), 0u);
}

TEST_F(RadarInTown, WithoutARadarEachMarkerSaysSoAndNothingIsTracked) {
  kx::GameObject* radarObject = rt->World().Find("Radar");
  ASSERT_NE(radarObject, nullptr);
  // Has to happen before the first frame: soldiers that started with the radar present would
  // register with it and log nothing.
  rt->World().DestroyImmediate(radarObject);
  rt->Step(1.0f / 60.0f);
  rt->Step(1.0f / 60.0f);
  size_t soldiers = rt->World().FindObjectsOfType<EnemyBehaviour>().size();
  size_t said = 0;
  // Each comparison adds 1 or 0, so the sum is the number of matching messages. It must equal the
  // number of soldiers, one message from each.
  for (const kx::LogEntry& e : kx::Log::Entries()) said += e.message == "No radar on the scene.";
  EXPECT_EQ(said, soldiers);
  for (EnemyBehaviour* e : rt->World().FindObjectsOfType<EnemyBehaviour>())
    EXPECT_FALSE(e->GetComponent<RadarableObject>()->IsTracked());
  // Killed with no radar to tell: nothing breaks.
  rt->World().FindObjectsOfType<EnemyBehaviour>()[0]->OnGrenadeHit(nullptr);
  // Runs a frame after the kill, so any clean-up left for the next update also happens without a
  // radar.
  rt->Step(1.0f / 60.0f);
}

}  // namespace
}  // namespace Korvex::UI
