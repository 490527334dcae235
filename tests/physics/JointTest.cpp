// Joints between bodies and bodies under moving bodies: what a ragdoll is made of.
#include "engine/physics/CharacterJoint.h"
#include "tests/physics/PhysicsFixture.h"

namespace kx::test {
namespace {

class JointTest : public PhysicsTest {
 protected:
  // A kinematic anchor with a limb hanging from a joint at the anchor's centre: the limb's own
  // object is the joint's pivot, its box hangs below it.
  Rigidbody* anchor = nullptr;
  Rigidbody* limb = nullptr;
  CharacterJoint* joint = nullptr;
  void Build(bool asChild) {
    anchor = DynamicBox({0, 5, 0}, {0.4f, 0.4f, 0.4f});
    anchor->SetKinematic(true);
    GameObject* go = Object("limb", {0, 5, 0}, Quat::Euler(0, 0, 60));
    if (asChild) go->transform()->SetParent(anchor->transform(), true);
    GameObject* shape = Object("shape", {});
    shape->transform()->SetParent(go->transform(), false);
    shape->transform()->SetLocalPosition({0, -0.6f, 0});
    shape->AddComponent<BoxCollider>()->size = {0.2f, 1.0f, 0.2f};
    limb = go->AddComponent<Rigidbody>();
    joint = go->AddComponent<CharacterJoint>();
    joint->connectedBody = anchor;
    joint->swingLimit = 90.0f;
  }
};

TEST_F(JointTest, ALimbHangsFromItsJointInsteadOfFallingAway) {
  Build(false);
  Quat before = limb->transform()->Rotation();
  Step();
  limb->AddForceAtPosition({0, 0, 40}, limb->transform()->TransformPoint({0, -1, 0}), ForceMode::Impulse);
  Simulate(2.0f);
  EXPECT_TRUE(joint->IsLinked());
  // Pushed, it turned about the joint and stayed on it.
  EXPECT_LT(Vec3::Distance(limb->transform()->Position(), {0, 5, 0}), 0.05f);
  EXPECT_GT(Quat::Angle(before, limb->transform()->Rotation()), 10.0f);
}

TEST_F(JointTest, AMovingBodyUnderAMovingParentKeepsItsOwnPose) {
  // Without the joint the child falls away from its falling parent; the parent's move must not
  // drag it back each step.
  Floor();
  Rigidbody* parent = DynamicBox({0, 3, 0}, {1, 0.2f, 1});
  GameObject* childGo = Object("child", {3, 6, 0});
  childGo->transform()->SetParent(parent->transform(), true);
  childGo->AddComponent<BoxCollider>()->size = {0.5f, 0.5f, 0.5f};
  childGo->AddComponent<Rigidbody>();
  Simulate(2.0f);
  EXPECT_NEAR(childGo->transform()->Position().y, 0.25f, 0.1f);
  EXPECT_NEAR(childGo->transform()->Position().x, 3.0f, 0.1f);
  EXPECT_NEAR(parent->transform()->Position().y, 0.1f, 0.1f);
}

TEST_F(JointTest, BothBodiesKinematicTheJointHoldsNothingBackAndTakesThePoseWhenOneGoesLimp) {
  Build(true);
  limb->SetKinematic(true);
  Step();
  // Animated while kinematic: the limb is posed straight out.
  limb->transform()->SetLocalRotation(Quat::Euler(0, 0, 90));
  Step(5);
  EXPECT_NEAR(limb->transform()->EulerAngles().z, 90.0f, 0.5f);
  limb->SetKinematic(false);
  Simulate(2.0f);
  EXPECT_LT(Vec3::Distance(limb->transform()->Position(), {0, 5, 0}), 0.05f);
}

TEST_F(JointTest, DestroyingEitherBodyDropsTheJoint) {
  Build(false);
  Step();
  ASSERT_TRUE(joint->IsLinked());
  world.Destroy(anchor->gameObject());
  Step(3);
  EXPECT_FALSE(joint->IsLinked());
  EXPECT_LT(limb->transform()->Position().y, 5.0f);  // free, it falls
}

}  // namespace
}  // namespace kx::test
