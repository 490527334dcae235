// The player's overlapping actions in the real town, through the real animator graph: no order of
// requests may leave the player unable to fire, reload, swap or aim.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/camera/TPSCamera.h"
#include "game/core/Events.h"
#include "game/core/InputController.h"
#include "game/player/PlayerBehaviour.h"
#include "game/player/PlayerVehicleAbility.h"
#include "game/player/PlayerWeapon.h"
#include "game/player/WeaponPickUp.h"
#include "game/runtime/Runtime.h"
#include "game/ui/menu/GameManager.h"
#include "game/vehicles/Vehicle.h"
#include "tests/game/ai/enemy/TownSoldiers.h"

namespace Korvex::test {
namespace {

using kx::Vec3;
using Nimbra::Events;

// Frame counts in this file turn into time through this: 90 frames are 1.5 s, and Settle's limit
// of 150 is 2.5 s.
constexpr float kFrame = 1.0f / 60.0f;

// Starts the real town with its soldiers removed and sends the player requests through the global
// events, as the input layer would. Step is the heart of it: it runs the frames and also raises
// the delayed second half of a pause, a throw or a drive. Settle waits on Step until the player is
// at rest, and ExpectInControl then tries each ability in turn. The town is kept for a whole test,
// so ammunition, guns and position carry over from one case to the next.
class ShooterTownActions : public ::testing::Test {
 public:
  void SetUp() override {
    kx::Log::SetEcho(false);
    // Clearing the log here lets ExpectInControl demand an error count of zero for the whole test,
    // the loading of the town included.
    kx::Log::Clear();
    // The input controller's state is static and outlives a runtime, so it is reset before and
    // after each test.
    InputController::Reset();
    rt = std::make_unique<Runtime>();
    std::string error;
    ASSERT_TRUE(rt->StartScene("ShooterTown", error)) << error;
    // The town's soldiers would fight back; these tests are about the player's own actions.
    RemoveTheTownsSoldiers(rt->World());
    Step(90);  // the starting gun's change animation has ended
    player = PlayerBehaviour::GetInstance();
    ASSERT_NE(player, nullptr);
    ASSERT_NE(player->CurrentWeaponBehaviour(), nullptr);
  }
  void TearDown() override {
    InputController::Reset();
    rt.reset();
  }

  // Runs frames; a pending pause resume or grenade release comes when its frame is due.
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      rt->Step(kFrame);
      // A counter of 0 means nothing is pending. Set to 20, it reaches zero after the twentieth
      // step and raises its event once. Steps are counted instead of game time, so the resume
      // still arrives while the game is paused.
      if (resumeIn > 0 && --resumeIn == 0) Events::GameResumeRequested.Call();
      if (releaseIn > 0 && --releaseIn == 0) Events::GrenadeFinishThrowRequest.Call();
      if (getOutIn > 0 && --getOutIn == 0) Events::UseVehicleRequested.Call();
    }
  }
  // Pressed or released at the start of the next frame, as the desktop input reads it.
  void Key(kx::KeyCode key, bool down) {
    rt->Input().Feed(kx::InputEvent::Key(rt->Input().Frame() + 1, key, down));
    Step();
  }
  void HoldFire(int frames) {
    for (int i = 0; i < frames; ++i) {
      // The request is repeated before every frame, the way a held button would send it.
      Events::FireRequested.Call();
      Step();
    }
  }
  // Until every animation the requests started has ended: the upper body rests in a pose of its own
  // for a while with no flag set, nothing pending and the gun ready; never longer than the longest
  // of those animations takes.
  void Settle() {
    // Ten quiet frames in a row are needed, and a single busy one starts the count again, so a
    // short gap between two animations does not pass for the end. Running into the limit is no
    // failure in itself; the caller's checks on flags and actions show what is stuck.
    for (int i = 0, quiet = 0; i < 150 && quiet < 10; ++i) {
      Step();
      quiet = AtRest() ? quiet + 1 : 0;
    }
    ASSERT_EQ(resumeIn + releaseIn + getOutIn, 0);
  }
  bool AtRest() const {
    if (resumeIn + releaseIn + getOutIn > 0 || GameManager::IsGamePaused() || Flags() != "none") return false;
    // A loaded gun that cannot shoot yet is still busy. An empty one is left out, because waiting
    // for it to become ready could use up the whole limit.
    if (PlayerWeapon* g = Gun(); g && g->BulletsInMag > 0 && !g->CanShoot()) return false;
    kx::Animator* a = player->GetAnimator();
    if (!a) return true;
    int upper = a->GetLayerIndex("UpperBody");
    // Two cases share this line: without an UpperBody layer there is nothing to wait for and the
    // answer is true, while a running transition gives false.
    if (upper < 0 || a->IsInTransition(upper)) return upper < 0;
    kx::AnimatorStateInfo now = a->GetCurrentAnimatorStateInfo(upper);
    return now.IsName("Unarmed") || now.IsName("Armed") || now.IsName("Aim");
  }

  PlayerWeapon* Gun() const { return player->CurrentWeaponBehaviour(); }
  // Gives the lowest filled slot that is not `other`, or -1 if there is none. With guns in slots 0
  // and 1, FilledSlot(0) is 1; FilledSlot(-1) rules nothing out and gives 0.
  int FilledSlot(int other) const {
    auto& slots = player->weaponSettings.AllWeapons;
    for (int i = 0; i < static_cast<int>(slots.size()); ++i)
      if (slots[static_cast<size_t>(i)] && i != other) return i;
    return -1;
  }
  WeaponPickUp* Lying(const std::string& name) const {
    for (WeaponPickUp* p : rt->World().FindObjectsOfType<WeaponPickUp>())
      if (p->gameObject()->Name() == name) return p;
    return nullptr;
  }
  // A gun keeps its pickup component after it is taken, so the carried ones have to be filtered
  // out by asking the player.
  WeaponPickUp* NextLyingGun() const {
    for (WeaponPickUp* p : rt->World().FindObjectsOfType<WeaponPickUp>())
      if (!player->HoldsWeapon(p->Weapon())) return p;
    return nullptr;
  }
  int FilledSlots() const {
    int n = 0;
    for (auto& w : player->weaponSettings.AllWeapons) n += w ? 1 : 0;
    return n;
  }
  // Puts the player two metres in front of the gun, facing it, and walks it in.
  bool WalkOver(kx::Transform* gun, int frames = 90) {
    kx::Transform* t = player->transform();
    Vec3 forward = t->Forward();
    Vec3 target = gun->Position();
    // The player is moved, not turned: two metres back along its own forward puts the gun straight
    // ahead, and its height is kept.
    t->SetPosition({target.x - forward.x * 2.0f, t->Position().y, target.z - forward.z * 2.0f});
    Step();
    Key(kx::KeyCode::W, true);
    bool taken = false;
    for (int i = 0; i < frames && !taken; ++i) {
      Step();
      // The gun counts as taken once it hangs somewhere below the player. The loop ends at that
      // moment, so the player does not walk on for the remaining frames.
      taken = gun->gameObject()->GetComponentInParent<PlayerBehaviour>(true) != nullptr;
    }
    // The key is released even if the gun was missed; otherwise the player would keep walking
    // through the rest of the test.
    Key(kx::KeyCode::W, false);
    return taken;
  }

  // Serves two purposes: AtRest compares it with "none", and a failed check prints which flags
  // were stuck. The player and the gun each have a reload flag, and both are listed because one
  // could stay set without the other.
  std::string Flags() const {
    std::string s;
    if (player->IsSwapingWeapon()) s += " swapping";
    if (player->IsReloading()) s += " reloading";
    if (player->IsThrowingGrenade()) s += " throwing";
    if (player->IsAiming()) s += " aiming";
    if (PlayerWeapon* g = Gun(); g && g->IsReloading()) s += " gun-reloading";
    if (player->IsDrivingVehicle()) s += " driving";
    return s.empty() ? "none" : s;
  }

  // After everything settled: no flag is left, and the player fires, reloads, aims and swaps.
  void ExpectInControl(const std::string& what) {
    SCOPED_TRACE(what);
    Settle();
    EXPECT_EQ(Flags(), "none");
    // The swap check at the end needs two guns. After a drop, or at the start with a single one,
    // lying guns are collected until two slots are filled or none is left to take.
    while (FilledSlots() < 2 && NextLyingGun()) {
      kx::Transform* lying = NextLyingGun()->transform();
      ASSERT_TRUE(WalkOver(lying)) << "a lying gun is picked up: " << lying->gameObject()->Name() << " at "
                                   << lying->Position().x << " " << lying->Position().y << " "
                                   << lying->Position().z << ", player at "
                                   << player->transform()->Position().x << " "
                                   << player->transform()->Position().y << " "
                                   << player->transform()->Position().z;
      Settle();
    }
    // The hand can be empty while a slot is filled, for instance after the gun in hand was
    // dropped. Any filled slot will do here.
    if (!Gun()) {
      Events::SwapWeaponRequested.Call(FilledSlot(-1));
      Settle();
    }
    PlayerWeapon* gun = Gun();
    ASSERT_NE(gun, nullptr);
    EXPECT_TRUE(gun->gameObject()->activeInHierarchy());
    if (gun->BulletsInMag == 0) {
      HoldFire(1);  // an empty magazine asks for its reload
      Settle();
    }
    int before = gun->BulletsInMag;
    // One request must cost exactly one round. This shot also makes room in the magazine, so the
    // reload below has something to do.
    HoldFire(1);
    EXPECT_EQ(gun->BulletsInMag, before - 1) << "the gun in hand fires";
    Settle();
    // The reserve is raised to at least one full magazine. Earlier cases may have used it up, and
    // the reload could then not fill the gun.
    gun->BulletsAmount = std::max(gun->BulletsAmount, gun->MagCapacity);
    Events::ReloadRequested.Call();
    EXPECT_TRUE(player->IsReloading()) << "a reload starts";
    Settle();
    EXPECT_FALSE(player->IsReloading());
    EXPECT_EQ(gun->BulletsInMag, gun->MagCapacity) << "the reload moved rounds";
    // The same request switches aiming on and off. Both results are read without a frame between,
    // so the player must answer within the call.
    Events::AimActivateRequested.Call();
    EXPECT_TRUE(player->IsAiming()) << "aiming starts";
    Events::AimActivateRequested.Call();
    EXPECT_FALSE(player->IsAiming());
    int from = player->CurrentWeaponIndex();
    int to = FilledSlot(from);
    // FilledSlot gives -1 when there is no second gun, and a swap to that would prove nothing.
    ASSERT_GE(to, 0);
    Events::SwapWeaponRequested.Call(to);
    Settle();
    EXPECT_EQ(player->CurrentWeaponIndex(), to) << "a swap lands";
    ASSERT_NE(Gun(), nullptr);
    EXPECT_TRUE(Gun()->gameObject()->activeInHierarchy());
    EXPECT_EQ(Flags(), "none");
    EXPECT_EQ(kx::Log::ErrorCount(), 0u);
  }

  // Stands beside the parked saloon's door, turned to it, and gets in; out again some frames later.
  void DriveAWhile(int frames) {
    kx::GameObject* saloon = rt->World().Find("Saloon");
    auto* ability = player->GetComponent<PlayerVehicleAbility>();
    if (!saloon || !ability || ability->IsDriving()) return;
    kx::Transform* c = saloon->transform();
    Vec3 side = c->Position() - c->Right() * 1.6f;
    player->transform()->SetPosition({side.x, 0.05f, side.z});
    Vec3 to = c->Position() - side;
    // Yaw is counted from +z towards +x, hence x before z. For a car facing +z the player stands
    // 1.6 to its left, `to` is (1.6, 0, 0) and the yaw comes out as 90 degrees.
    float yaw = std::atan2(to.x, to.z) * kx::Mathf::Rad2Deg;
    rt->World().Find("Camera Rig")->transform()->SetEulerAngles({0, yaw, 0});
    // Level with the door: the view may have been kicked up by earlier shots.
    auto* tps = rt->World().Find("Camera Rig")->GetComponent<TPSCamera>();
    // The pitch is held in two places, the rig's own state and the pivot's transform. Both get the
    // same eight degrees, so neither can bring the old view back.
    tps->PlayerState()->pivotCurrentLocalRotation = {8.0f, 0.0f, 0.0f};
    tps->pivot->SetLocalRotation(kx::Quat::Euler(8.0f, 0.0f, 0.0f));
    Step(3);
    Events::UseVehicleRequested.Call();
    EXPECT_TRUE(ability->IsDriving()) << "gets into the saloon";
    // The same request gets in and out, so only its time has to be noted here.
    getOutIn = frames;
  }

  std::unique_ptr<Runtime> rt;
  PlayerBehaviour* player = nullptr;
  // Frames until Step raises the resume, the grenade release and the way out of the vehicle; 0
  // means none is waiting.
  int resumeIn = 0, releaseIn = 0, getOutIn = 0;
};

TEST_F(ShooterTownActions, FireThenSwapThenReloadAFewFramesLater) {
  for (int delay : {1, 3, 6, 12, 30}) {
    HoldFire(3);
    // The slot is read afresh each time, because ExpectInControl ends on another gun than it began
    // with.
    Events::SwapWeaponRequested.Call(player->CurrentWeaponIndex() == 0 ? 1 : 0);
    Step(delay);
    Events::ReloadRequested.Call();
    ExpectInControl("reload " + std::to_string(delay) + " frames after the swap");
  }
}

TEST_F(ShooterTownActions, AutomaticReloadWhenTheMagazineRunsOutDuringAChange) {
  for (int delay : {0, 2, 5, 20}) {
    // With one round left, the first shot empties the magazine and the held fire then asks for a
    // reload. The delay decides how far the change has come by then; at 0 both begin in the same
    // frame.
    Gun()->BulletsInMag = 1;
    Events::SwapWeaponRequested.Call(player->CurrentWeaponIndex() == 0 ? 1 : 0);
    Step(delay);
    HoldFire(10);
    ExpectInControl("last round " + std::to_string(delay) + " frames into the change");
  }
}

TEST_F(ShooterTownActions, ReloadThenWalkOverALyingGun) {
  HoldFire(3);
  Events::ReloadRequested.Call();
  // If no reload were running, the walk below would not overlap with anything, so the test stops
  // here.
  ASSERT_TRUE(player->IsReloading());
  ASSERT_TRUE(WalkOver(Lying("Shotgun Pickup")->transform()));
  ExpectInControl("picked up during the reload");
  // This fixture gives the player no grenade template, so the throw is asked for without one. It
  // must still not leave the throwing flag set.
  Events::GrenadeStartThrowRequest.Call();
  Step(20);
  Events::GrenadeFinishThrowRequest.Call();
  ExpectInControl("a grenade after that");
}

TEST_F(ShooterTownActions, ReloadDropAndPickTheSameGunUpAgain) {
  PlayerWeapon* gun = Gun();
  HoldFire(3);
  Events::ReloadRequested.Call();
  Step(10);
  Events::DropWeaponRequested.Call(player->CurrentWeaponIndex());
  // Two flags have to fall at once: the gun's own, so it is ready when picked up again, and the
  // player's, so the empty hand is free.
  EXPECT_FALSE(gun->IsReloading()) << "a dropped gun's reload is cancelled";
  EXPECT_FALSE(player->IsReloading());
  Step(30);
  ASSERT_TRUE(WalkOver(gun->transform()));
  Settle();
  // It has to be the very same object back in hand, not a new copy, and its stopped reload must
  // not keep it from firing.
  EXPECT_EQ(Gun(), gun);
  int before = gun->BulletsInMag;
  HoldFire(1);
  EXPECT_EQ(gun->BulletsInMag, before - 1);
  ExpectInControl("the same gun picked up again");
}

TEST_F(ShooterTownActions, EveryLyingGunIsPickedUpByWalkingOverIt) {
  for (const char* name : {"Shotgun Pickup", "Sniper Pickup", "Pistol Pickup", "Rifle Pickup"}) {
    SCOPED_TRACE(name);
    WeaponPickUp* lying = Lying(name);
    ASSERT_NE(lying, nullptr);
    EXPECT_TRUE(WalkOver(lying->transform()));
    EXPECT_TRUE(player->HoldsWeapon(lying->Weapon()));
    Settle();
    // Taking a gun also has to bring it into the hand, whichever gun was held before.
    EXPECT_EQ(Gun(), lying->Weapon());
  }
}

TEST_F(ShooterTownActions, LyingGunsTurnAndBobAtTwiceTheirSizeAndRestInTheHand) {
  struct Pose {
    kx::Quat rotation;
    Vec3 position;
  };
  auto poseOf = [](kx::Transform* t) { return Pose{t->LocalRotation(), t->LocalPosition()}; };
  std::vector<std::pair<WeaponPickUp*, Pose>> lying;
  for (const char* name : {"Shotgun Pickup", "Sniper Pickup", "Pistol Pickup", "Rifle Pickup"}) {
    WeaponPickUp* p = Lying(name);
    ASSERT_NE(p, nullptr) << name;
    kx::Transform* model = p->transform()->Find("Model");
    ASSERT_NE(model, nullptr) << name;
    EXPECT_EQ(p->transform()->LocalScale(), Vec3(2, 2, 2)) << name;
    lying.push_back({p, poseOf(model)});
  }
  // A second of the idle: a quarter of its turn, and its bob rises or falls by half its height.
  std::vector<float> low(lying.size(), 1e9f), high(lying.size(), -1e9f);
  for (int frame = 0; frame < 60; ++frame) {
    Step();
    for (size_t i = 0; i < lying.size(); ++i) {
      float y = lying[i].first->transform()->Find("Model")->LocalPosition().y;
      // The lowest and highest points are kept over the whole second. Comparing only the first and
      // last frames could miss a bob that had come back to where it started.
      low[i] = std::min(low[i], y);
      high[i] = std::max(high[i], y);
    }
  }
  for (size_t i = 0; i < lying.size(); ++i) {
    SCOPED_TRACE(lying[i].first->gameObject()->Name());
    kx::Quat now = lying[i].first->transform()->Find("Model")->LocalRotation();
    EXPECT_GT(kx::Quat::Angle(lying[i].second.rotation, now), 45.0f) << "it turns";
    EXPECT_GT(high[i] - low[i], 0.01f) << "it bobs";
  }
  WeaponPickUp* taken = lying.front().first;
  ASSERT_TRUE(WalkOver(taken->transform()));
  Settle();
  EXPECT_EQ(taken->transform()->LocalScale(), Vec3(1, 1, 1));
  kx::Transform* model = taken->transform()->Find("Model");
  // The pose is taken after the pickup has settled, so any change in the next half second would
  // come from an idle motion that was not stopped.
  Pose held = poseOf(model);
  Step(30);
  EXPECT_LT(kx::Quat::Angle(held.rotation, model->LocalRotation()), 0.01f) << "still in the hand";
  EXPECT_EQ(model->LocalPosition(), held.position);
}

TEST_F(ShooterTownActions, UpperBodyFollowsTheCameraPitchAndAShotAtTheSkyFliesAlongTheView) {
  kx::Camera* cam = kx::Camera::Main();
  ASSERT_NE(cam, nullptr);
  kx::Transform* spine = player->IkSettings.Spine.Get();
  ASSERT_NE(spine, nullptr);
  auto pitch = [](Vec3 f) {
    // Rounding can leave the y of a unit vector just above 1, and asin would then give NaN; the
    // clamp prevents that.
    return std::asin(std::clamp(f.Normalized().y, -1.0f, 1.0f)) * kx::Mathf::Rad2Deg;
  };
  // Both level pitches are noted first and only the changes are compared, so a spine that leans at
  // rest does not matter. If the view rises by 30 degrees, the spine must rise by 24 to 36.
  float spineLevel = pitch(spine->Forward());
  float camLevel = pitch(cam->transform()->Forward());
  // Mouse up until the view looks well above the roofs.
  for (int i = 0; i < 120 && pitch(cam->transform()->Forward()) < 20.0f; ++i) {
    rt->Input().Feed(kx::InputEvent::MouseMove(rt->Input().Frame() + 1, {640, 360}, {0, 8}));
    Step();
  }
  Step(5);
  float camUp = pitch(cam->transform()->Forward());
  ASSERT_GT(camUp, 20.0f);
  EXPECT_NEAR(pitch(spine->Forward()) - spineLevel, camUp - camLevel, 6.0f)
      << "the spine tilts with the view";
  // With nothing hit there is no point to aim at, so the bullet's direction can only come from the
  // view. A roof under the crosshair would test something else.
  ASSERT_EQ(player->FireHitObject(), nullptr) << "nothing but sky under the crosshair";
  HoldFire(1);
  kx::GameObject* bullet = Gun()->LastBullet();
  ASSERT_NE(bullet, nullptr);
  float angle = Vec3::Angle(bullet->transform()->Forward(), cam->transform()->Forward());
  EXPECT_LT(angle, 3.0f) << "the shot flies along the view";
}

// Runs without the fixture on purpose of timing: its SetUp would skip the first 90 frames, and the
// moment tested here lies in the first 30.
TEST(ShooterTownStart, FireInTheFirstHalfSecondWaitsForTheGunToShow) {
  kx::Log::SetEcho(false);
  kx::Log::Clear();
  Runtime rt;
  std::string error;
  ASSERT_TRUE(rt.StartScene("ShooterTown", error)) << error;
  PlayerBehaviour* player = PlayerBehaviour::GetInstance();
  ASSERT_NE(player, nullptr);
  int shotsWhileHidden = 0, shotsShown = 0;
  for (int i = 0; i < 30; ++i) {
    PlayerWeapon* gun = player->CurrentWeaponBehaviour();
    bool shown = gun && gun->gameObject()->activeInHierarchy();
    int before = gun ? gun->BulletsInMag : 0;
    Events::FireRequested.Call();
    // The rounds are compared before the frame runs, so a shot is counted under the gun's state at
    // the moment of the request. Hidden shots must stay at zero while at least one shown shot is
    // needed, or a gun that never fires would pass.
    if (gun && gun->BulletsInMag != before) ++(shown ? shotsShown : shotsWhileHidden);
    rt.Step(kFrame);
  }
  EXPECT_EQ(shotsWhileHidden, 0);
  EXPECT_GT(shotsShown, 0) << "it fires once the gun is shown";
  EXPECT_EQ(kx::Log::ErrorCount(), 0u);
}

// Every pair of the player's overlapping actions: the first, then the second a few frames later.
struct Action {
  const char* name;
  // Writing `class` here also declares ActionPairs, which is defined below and needs Action for
  // its own list.
  std::function<void(class ActionPairs&)> run;
};

// Runs one test for each first action; the parameter is that action's index in Actions().
class ActionPairs : public ShooterTownActions, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    ShooterTownActions::SetUp();
    // The town's player carries no grenades; any template lets the throw run through the graph.
    grenade = rt->World().CreateGameObject("Grenade Template");
    grenade->SetActive(false);
    player->grenadeSettings.GrenadePrefab = grenade;
  }
  static const std::vector<Action>& Actions() {
    // The list is built once and shared by the tests. The entries capture nothing and get the
    // running fixture as an argument, so none of them holds on to a world that has ended. Their
    // order must match the names in FirstActionName.
    static const std::vector<Action> actions = {
        {"fire", [](ActionPairs& t) { t.HoldFire(3); }},
        {"reload",
         [](ActionPairs& t) {
           // A full magazine would leave nothing to reload, so it is lowered by one round; with a
           // capacity of 30, 30 becomes 29 and 12 stays 12.
           if (PlayerWeapon* g = t.Gun()) g->BulletsInMag = std::min(g->BulletsInMag, g->MagCapacity - 1);
           Events::ReloadRequested.Call();
         }},
        {"swap",
         [](ActionPairs& t) {
           // With a single gun this sends -1, a request for no slot, which must leave the player
           // unharmed as well.
           Events::SwapWeaponRequested.Call(t.FilledSlot(t.player->CurrentWeaponIndex()));
         }},
        {"drop", [](ActionPairs& t) { Events::DropWeaponRequested.Call(t.player->CurrentWeaponIndex()); }},
        {"pick up",
         [](ActionPairs& t) {
           // Forty frames may end before the gun is reached, and with no gun lying about nothing
           // happens. Both are allowed, as ExpectInControl judges only the state afterwards.
           if (WeaponPickUp* p = t.NextLyingGun()) t.WalkOver(p->transform(), 40);
         }},
        {"grenade",
         [](ActionPairs& t) {
           Events::GrenadeStartThrowRequest.Call();
           // The second action starts four frames later, so it begins with 11 frames still to go
           // before the release.
           t.releaseIn = 15;
         }},
        {"pause",
         [](ActionPairs& t) {
           Events::GamePauseRequested.Call();
           // The second action falls into the pause, 16 frames before the resume. If it is another
           // pause, the count starts again at 20.
           t.resumeIn = 20;
         }},
        {"vehicle", [](ActionPairs& t) { t.DriveAWhile(20); }},
    };
    return actions;
  }
  kx::GameObject* grenade = nullptr;
};

TEST_P(ActionPairs, LeaveEveryFlagClearAndThePlayerInControl) {
  const Action& first = Actions()[static_cast<size_t>(GetParam())];
  // Each first action meets all eight, itself included, in one and the same town, so a later pair
  // also starts from what the earlier ones left behind.
  for (const Action& second : Actions())
    for (int gap : {4}) {
      first.run(*this);
      Step(gap);
      second.run(*this);
      ExpectInControl(std::string(first.name) + ", then " + second.name + " " + std::to_string(gap) +
                      " frames later");
      // A failed ASSERT only leaves ExpectInControl, not this loop. Without the return the next
      // pairs would run on a broken player and bury the first message.
      if (HasFatalFailure()) return;
    }
}

std::string FirstActionName(const ::testing::TestParamInfo<int>& p) {
  // Test names may not contain spaces, so "pick up" becomes PickUp. The order is that of
  // Actions().
  static const char* kNames[] = {"Fire", "Reload", "Swap", "Drop", "PickUp", "Grenade", "Pause", "Vehicle"};
  return kNames[p.param];
}

// Range leaves out its end, giving 0 to 7. A new action needs a higher end here and a name of its
// own above.
INSTANTIATE_TEST_SUITE_P(EachFirstAction, ActionPairs, ::testing::Range(0, 8), FirstActionName);

}  // namespace
}  // namespace Korvex::test
