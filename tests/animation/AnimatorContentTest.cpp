/*
 * Loads the game's animator graphs from the content folder and checks them against what the game's
 * code expects. One test compares the declared parameters with a table, two check the loader's
 * file errors, and the rest play a rig through simulated time and look at the states reached and
 * the events sent. The fixture puts an event receiver beside the animator. It records only the
 * operations a test lists, so the expected sequences say nothing about other events in the same
 * clips.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/animation/AnimFixture.h"

namespace kx::test {
namespace {

std::string ContentPath(const std::string& file) {
  const char* dir = std::getenv("KORVEX_CONTENT_DIR");
  // An environment variable that is set but empty counts as unset, and the built-in folder is
  // used.
  return std::string(dir && *dir ? dir : KX_CONTENT_DIR) + "/animators/" + file;
}

class AnimatorContent : public AnimWorld {
 protected:
  // Builds the same kind of rig as Animated in the fixture, but from a file. The receiver is
  // replaced on each call, so Order and Count speak of the rig loaded last.
  Animator* Load(const std::string& file, std::vector<std::string> accepts) {
    std::string error;
    auto c = AnimatorController::Load(ContentPath(file), error);
    EXPECT_TRUE(c) << error;
    GameObject* go = Create("Rig");
    receiver = go->AddComponent<EventReceiver>();
    receiver->accepts = std::move(accepts);
    auto* a = go->AddComponent<Animator>();
    a->SetController(c);
    return a;
  }
  // Reduces the recorded calls to their names, so a test can compare order and number at once
  // without fixing the exact times.
  std::vector<std::string> Order() const {
    std::vector<std::string> out;
    for (auto& c : receiver->calls) out.push_back(c.operation);
    return out;
  }
};

// One graph file with the full set of parameters it should declare.
struct RigParams {
  const char* file;
  std::vector<std::pair<const char*, AnimatorParameterType>> params;
};

TEST_F(AnimatorContent, RigsDeclareTheParametersTheGameWrites) {
  using T = AnimatorParameterType;
  const RigParams rigs[] = {
      {"player.json",
       {{"Forward", T::Float},
        {"Strafe", T::Float},
        {"IsRun", T::Bool},
        {"IsAiming", T::Bool},
        {"IsJumping", T::Bool},
        {"IsGrounded", T::Bool},
        {"IsCrouch", T::Bool},
        {"InVehicle", T::Bool},
        {"WeaponMode", T::Int},
        {"ChangeWeapon", T::Trigger},
        {"Reload", T::Trigger},
        {"StandGrenade", T::Trigger},
        {"ThrowGrenade", T::Trigger},
        {"Died", T::Trigger}}},
      {"soldier.json", {{"Forward", T::Float}, {"Strafe", T::Float}, {"Die", T::Trigger}}},
      {"zombie.json", {{"Walk", T::Bool}, {"Run", T::Bool}, {"Attack", T::Bool}, {"Death", T::Trigger}}},
      {"melee.json",
       {{"isWalking", T::Bool},
        {"isRunning", T::Bool},
        {"isAttacking", T::Bool},
        {"isDead", T::Bool},
        {"isDamaged", T::Trigger}}},
      {"menu_camera.json", {{"Animate", T::Float}}},
  };
  for (const RigParams& rig : rigs) {
    std::string error;
    auto c = AnimatorController::Load(ContentPath(rig.file), error);
    ASSERT_TRUE(c) << error;
    // The count catches a parameter missing from the table, and the loop below catches one missing
    // from the file or of another type.
    EXPECT_EQ(c->parameters.size(), rig.params.size()) << rig.file;
    for (auto& [name, type] : rig.params) {
      int i = c->ParameterIndex(Animator::StringToHash(name));
      // Has to stop the test here: a negative index cast to size_t would read far outside the
      // vector.
      ASSERT_GE(i, 0) << rig.file << " " << name;
      EXPECT_EQ(c->parameters[static_cast<size_t>(i)].type, type) << rig.file << " " << name;
    }
  }
}

TEST_F(AnimatorContent, MissingFileIsNamed) {
  std::string error;
  EXPECT_FALSE(AnimatorController::Load(ContentPath("nope.json"), error));
  // The message must carry the whole path, not just the file name.
  EXPECT_NE(error.find("file not found: " + ContentPath("nope.json")), std::string::npos) << error;
}

TEST_F(AnimatorContent, AFolderOrDamagedGraphIsNamedWithItsPlace) {
  // The process id keeps test runs that share a temporary folder from using the same files.
  std::filesystem::path dir =
      std::filesystem::path(::testing::TempDir()) / ("kx_graphs_" + std::to_string(::getpid()));
  // A folder with a .json name, so its name alone does not give it away.
  std::filesystem::create_directories(dir / "folder.json");
  std::ofstream(dir / "huge.json") << "{\"name\": \"x\",\n \"layers\": [1e400]}";
  struct Case {
    std::string file, expected;
  } cases[] = {
      {"folder.json", (dir / "folder.json").string() + " is a folder, not a file"},
      {"huge.json", (dir / "huge.json").string() + ":2:13: malformed JSON: number overflow parsing '1e400'"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(AnimatorController::Load((dir / c.file).string(), error));
    EXPECT_EQ(error, c.expected);
  }
  std::filesystem::remove_all(dir);
}

TEST_F(AnimatorContent, PlayerJumpStartsThenLandsWithSound) {
  Animator* a = Load("player.json", {"StartJumping", "FinishedJumping", "LandSound"});
  Step(10);
  // Leaving the ground is what starts the jump. After 0.2 s only the start event has come, and
  // after 0.7 s the rig is in Fall, where it waits for the ground.
  a->SetBool("IsGrounded", false);
  Simulate(0.2f);
  EXPECT_EQ(Order(), (std::vector<std::string>{"StartJumping"}));
  Simulate(0.5f);
  EXPECT_EQ(StateName(a), "Fall");
  a->SetBool("IsGrounded", true);
  Simulate(0.6f);
  // The landing sound comes before the event that ends the jump.
  EXPECT_EQ(Order(), (std::vector<std::string>{"StartJumping", "LandSound", "FinishedJumping"}));
  EXPECT_EQ(StateName(a), "Idle");
}

TEST_F(AnimatorContent, PlayerWeaponChangeReloadAndGrenadeEventsComeInOrder) {
  Animator* a = Load("player.json", {"StartChangingWeapon", "UnequipEvent", "FinishChangingWeapon",
                                     "FinishedReloading", "GrenadeStartFlying", "GrenadeThrown"});
  a->SetInteger("WeaponMode", 0);
  a->SetTrigger("ChangeWeapon");
  Simulate(1.5f);
  // These actions play on layer 1, so the state is read there.
  EXPECT_EQ(StateName(a, 1), "Armed");
  a->SetTrigger("Reload");
  Simulate(2.0f);
  a->SetTrigger("StandGrenade");
  Simulate(0.5f);
  EXPECT_EQ(StateName(a, 1), "GrenadeHold");
  a->SetTrigger("ThrowGrenade");
  Simulate(1.0f);
  // The calls were never cleared, so this one comparison covers all three actions and would also
  // show an event sent twice.
  EXPECT_EQ(Order(), (std::vector<std::string>{"StartChangingWeapon", "UnequipEvent", "FinishChangingWeapon",
                                               "FinishedReloading", "GrenadeStartFlying", "GrenadeThrown"}));
  EXPECT_EQ(StateName(a, 1), "Armed");
  EXPECT_EQ(StateName(a, 0), "Idle");  // the base layer stayed put throughout
}

TEST_F(AnimatorContent, PlayerFootstepsOnlyWhileMoving) {
  Animator* a = Load("player.json", {"PlayFootstepSound"});
  Simulate(2.0f);
  EXPECT_EQ(receiver->Count("PlayFootstepSound"), 0);
  a->SetFloat("Forward", 1.0f);
  Simulate(2.0f);
  // A lower bound, so the step timing of the walk clip can change a little without breaking the
  // test.
  EXPECT_GE(receiver->Count("PlayFootstepSound"), 3);
}

TEST_F(AnimatorContent, ZombieAttacksRepeatAndDeathIsFinal) {
  Animator* a = Load("zombie.json", {"OnAttack"});
  a->SetBool("Attack", true);
  Simulate(2.5f);
  EXPECT_EQ(receiver->Count("OnAttack"), 2);  // 1.2 s loop, hit at 0.6 s into each
  a->SetTrigger("Death");
  Simulate(1.0f);
  EXPECT_EQ(StateName(a), "Death");
  // The next hit would fall at about 3.0 s, inside the second just simulated, so a count still at
  // 2 shows that the attack loop was left.
  EXPECT_EQ(receiver->Count("OnAttack"), 2);
}

TEST_F(AnimatorContent, MeleeRecoversFromDamageButNotFromDeath) {
  Animator* a = Load("melee.json", {"ResumeFromDamage", "CharacterDead", "Attack"});
  a->SetTrigger("isDamaged");
  Simulate(1.0f);
  EXPECT_EQ(receiver->Count("ResumeFromDamage"), 1);
  EXPECT_EQ(StateName(a), "Idle");
  a->SetBool("isDead", true);
  Simulate(1.5f);
  EXPECT_EQ(receiver->Count("CharacterDead"), 1);
  // isDead is a bool and still true here; a new damage trigger must not lead out of Dead.
  a->SetTrigger("isDamaged");
  Simulate(1.0f);
  EXPECT_EQ(StateName(a), "Dead");
}

}  // namespace
}  // namespace kx::test
