/*
 * Puts the arena camera on a child of the keyboard character and measures where it stands after
 * whole frames. The fixture builds the pair once per test; each test then adds an obstacle, steps
 * the world and reads the camera's world position. With the player unrotated at the origin, local
 * and world offsets are the same numbers.
 */
#include "game/ai/melee/ArenaCamera.h"
#include "game/ai/melee/PlayerController.h"
#include "tests/game/ai/melee/MeleeFixture.h"

namespace Korvex::test {
namespace {

class ArenaCameraWorld : public MeleeWorld {
 protected:
  // The keyboard character at the origin facing +z, its camera 4 m behind and 3 m up.
  void SetUp() override {
    MeleeWorld::SetUp();
    Floor();
    // Awake is held while the rig is built, so the camera is parented and placed before its
    // component starts.
    world->HoldAwake();
    player = Create("Player");
    player->SetTag("Player");
    auto* cc = player->AddComponent<kx::CharacterController>();
    cc->center = {0, 1, 0};
    cc->radius = 0.4f;
    player->AddComponent<PlayerController>();
    camera = Create("Main Camera");
    camera->transform()->SetParent(player->transform(), false);
    camera->transform()->SetLocalPosition({0, 3, -4});
    camera->AddComponent<Orvane::ArenaCamera>();
    world->ReleaseAwake();
  }
  GameObject* Wall(Vec3 at) {
    GameObject* go = Create("Wall");
    go->transform()->SetPosition(at);
    go->AddComponent<kx::BoxCollider>()->size = {10, 4, 0.5f};
    return go;
  }
  // Distance behind the player, valid only while the player stays at z = 0 facing +z.
  float Behind() const { return -camera->transform()->Position().z; }

  GameObject* player = nullptr;
  GameObject* camera = nullptr;
};

TEST_F(ArenaCameraWorld, TheCameraStaysWherePlacedUntilAWallStandsBehindThePlayerAndComesBackAfter) {
  Step();
  EXPECT_LT(Vec3::Distance(camera->transform()->Position(), {0, 3, -4}), 1e-4f);
  // The wall is 0.5 m thick around z = -2, so its near face is at -1.75, and it covers heights 0
  // to 4.
  GameObject* wall = Wall({0, 2, -2});
  Step();
  EXPECT_LT(Behind(), 1.75f);  // in front of the wall's face at 1.75 m
  EXPECT_GT(Behind(), 0.2f);
  world->DestroyImmediate(wall);
  Step();
  EXPECT_LT(Vec3::Distance(camera->transform()->Position(), {0, 3, -4}), 1e-4f);
}

TEST_F(ArenaCameraWorld, CharactersBetweenThePlayerAndItsCameraDoNotPullItIn) {
  MakeHunter({0, 0, -1.0f});  // its capsule crosses the line to the camera
  Step(2);
  EXPECT_LT(Vec3::Distance(camera->transform()->Position(), {0, 3, -4}), 1e-4f);
}

}  // namespace
}  // namespace Korvex::test
