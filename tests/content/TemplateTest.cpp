/*
 * Checks how stored templates become live objects, by direct Instantiate calls and by scene
 * entries that name a template and override parts of it. The library keeps one sleeping original
 * per path, and every copy is made from it, so most tests change or inspect a copy and then look
 * at the original or a second copy for side effects. Life-cycle calls are counted in the shared
 * CallLog by object name.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/content/ContentFixture.h"

namespace kx::test {
namespace {

class TemplateTest : public ContentTest {
 protected:
  // Returns the stored original and not a copy. Changing it would show in every later copy.
  GameObject* Soldier() { return loader->Library().Template("templates/Soldier.json"); }
  // Without a child path it looks on the object itself. It gives null both when the path leads
  // nowhere and when the object there has no Probe.
  static Probe* ProbeOf(GameObject* go, const char* child = nullptr) {
    if (!child) return go->GetComponent<Probe>();
    Transform* t = go->transform()->Find(child);
    return t ? t->gameObject()->GetComponent<Probe>() : nullptr;
  }
  // Matches the whole entry, such as "Awake Body". Copies keep the template's name, so entries
  // from the original and from its copies look the same.
  static int Count(const std::string& call) {
    auto& c = CallLog::Calls();
    return static_cast<int>(std::count(c.begin(), c.end(), call));
  }
};

TEST_F(TemplateTest, ReferencesInsideTheCopyPointToTheCopy) {
  GameObject* tpl = Soldier();
  ASSERT_NE(tpl, nullptr);
  GameObject* copy = Instantiate(tpl);
  ASSERT_NE(copy, nullptr);
  Probe* root = ProbeOf(copy);
  Probe* body = ProbeOf(copy, "Body");
  Transform* eye = copy->transform()->Find("Body/Eye");
  ASSERT_TRUE(root && body && eye);
  // Each of these pointed into the template's own tree, so the copy must hold the matching object
  // of its own tree. That includes handles inside vectors and nested records.
  EXPECT_EQ(root->object.Get(), copy);
  EXPECT_EQ(root->point.Get(), eye);
  EXPECT_EQ(root->peer.Get(), body);
  ASSERT_EQ(root->points.size(), 2u);
  EXPECT_EQ(root->points[0].Get(), body->transform());
  EXPECT_EQ(root->points[1].Get(), eye);
  EXPECT_EQ(root->settings.anchor.Get(), body->transform());
  EXPECT_EQ(body->point.Get(), eye);
  EXPECT_EQ(root->settings.speed, 3.0f);
  EXPECT_EQ(root->s, "soldier");
  EXPECT_EQ(copy->Tag(), "Enemy");
  EXPECT_EQ(eye->LocalPosition(), Vec3(0, 0.6f, 0.1f));
}

TEST_F(TemplateTest, ReferencesOutsideTheCopyAreKeptAndSharedRecordsShared) {
  GameObject* tpl = Soldier();
  GameObject* a = Instantiate(tpl);
  GameObject* b = Instantiate(tpl);
  Probe* pt = ProbeOf(tpl);
  Probe* pa = ProbeOf(a);
  Probe* pb = ProbeOf(b);
  ASSERT_TRUE(pt->prefab);
  // The prefab lies outside the tree being copied, so the handle is carried over unchanged and no
  // second Bullet is made.
  EXPECT_EQ(pa->prefab.Get(), pt->prefab.Get());
  EXPECT_EQ(pb->prefab.Get(), pt->prefab.Get());
  ASSERT_TRUE(pt->icons);
  // Comparing the raw pointers proves that there is one record, not two equal ones. A change to it
  // would reach all the copies.
  EXPECT_EQ(pa->icons.get(), pt->icons.get());

  // A plain scene object referring outside itself keeps the reference on copies.
  GameObject* outside = Create("Outside");
  GameObject* holder = Create("Holder");
  auto* hp = holder->AddComponent<Probe>();
  // One handle points outside the holder and one to the holder itself, so a single copy shows both
  // rules: object is kept and point is redirected.
  hp->object = outside;
  hp->point = holder->transform();
  GameObject* hc = Instantiate(holder);
  EXPECT_EQ(hc->GetComponent<Probe>()->object.Get(), outside);
  EXPECT_EQ(hc->GetComponent<Probe>()->point.Get(), hc->transform());
}

TEST_F(TemplateTest, CopiesAreIndependentOfEachOtherAndOfTheTemplate) {
  GameObject* tpl = Soldier();
  GameObject* a = Instantiate(tpl, Vec3(1, 0, 0), Quat::Identity());
  GameObject* b = Instantiate(tpl, Vec3(2, 0, 0), Quat::Identity());
  // The edits cover a plain field, a nested record, a vector, a child's component, a child's
  // position and the name, each of which could be shared by mistake.
  ProbeOf(a)->s = "changed";
  ProbeOf(a)->settings.speed = 99.0f;
  ProbeOf(a)->points.clear();
  ProbeOf(a, "Body")->f = 50.0f;
  a->transform()->Find("Body")->SetLocalPosition(Vec3(5, 5, 5));
  a->SetName("Renamed");
  for (GameObject* g : {tpl, b}) {
    EXPECT_EQ(ProbeOf(g)->s, "soldier");
    EXPECT_EQ(ProbeOf(g)->settings.speed, 3.0f);
    EXPECT_EQ(ProbeOf(g)->points.size(), 2u);
    EXPECT_EQ(ProbeOf(g, "Body")->f, 1.0f);
    EXPECT_EQ(g->transform()->Find("Body")->LocalPosition(), Vec3(0, 1, 0));
    EXPECT_EQ(g->Name(), "Soldier");
  }
  EXPECT_EQ(b->transform()->Position(), Vec3(2, 0, 0));
  world->Destroy(a);
  Step();
  EXPECT_NE(ProbeOf(tpl), nullptr);
  // Destroying one copy must not clear the references inside another.
  EXPECT_EQ(ProbeOf(b)->point.Get(), b->transform()->Find("Body/Eye"));
}

TEST_F(TemplateTest, CopiesWakeWhileTheStoredTemplateSleeps) {
  GameObject* tpl = Soldier();
  EXPECT_FALSE(tpl->activeInHierarchy());
  // Zero before the copy and one after it shows that the single Awake belongs to the copy, since
  // both would log the name Soldier.
  EXPECT_EQ(Count("Awake Soldier"), 0);
  GameObject* copy = Instantiate(tpl);
  EXPECT_TRUE(copy->activeInHierarchy());
  EXPECT_EQ(Count("Awake Soldier"), 1);
  EXPECT_EQ(Count("Awake Body"), 1);
  Step();
  EXPECT_EQ(Count("Start Soldier"), 1);
  // The template itself found nothing to start.
  EXPECT_EQ(ProbeOf(tpl)->validated, 1);
}

TEST_F(TemplateTest, InactiveChildrenAndDisabledComponentsCopyAsTheyAre) {
  GameObject* src = Create("Src");
  GameObject* child = Create("Child");
  child->transform()->SetParent(src->transform(), false);
  child->AddComponent<Probe>();
  // The child's probe was added while the child was active and has already logged its calls. That
  // is why the log is cleared before the copy is made.
  child->SetActive(false);
  auto* off = src->AddComponent<Probe>();
  off->SetEnabled(false);
  CallLog::Calls().clear();
  GameObject* copy = Instantiate(src);
  GameObject* cc = copy->transform()->Find("Child")->gameObject();
  EXPECT_FALSE(cc->activeSelf());
  EXPECT_FALSE(copy->GetComponent<Probe>()->enabled());
  EXPECT_EQ(Count("Awake Child"), 0);
  // A disabled component on an active object still gets Awake but not OnEnable, while one on an
  // inactive object gets neither.
  EXPECT_EQ(Count("OnEnable Src"), 0);
  EXPECT_EQ(Count("Awake Src"), 1);
}

TEST_F(TemplateTest, SceneCopiesTakeTheirOwnOverrides) {
  // Override keys are paths below the copy, and the empty key means its root. Inside them,
  // components are named by type and only the given fields change.
  auto r = LoadText(R"({"objects": [
    {"name": "Target"},
    {"template": "templates/Soldier.json", "name": "One", "position": [1, 0, 0],
     "overrides": {"": {"Test.Probe": {"s": "one", "settings": {"speed": 7}}},
                   "Body": {"Test.Probe": {"object": "/Target", "f": 4}}}},
    {"template": "templates/Soldier.json", "name": "Two", "active": false}
  ]})");
  ASSERT_TRUE(r.ok);
  ASSERT_TRUE(r.errors.empty()) << r.errors[0].ToString();
  GameObject* one = Object("One");
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(ProbeOf(one)->s, "one");
  EXPECT_EQ(ProbeOf(one)->settings.speed, 7.0f);
  // The override wrote only speed, so the record is merged field by field and jumps keeps the
  // value from the template.
  EXPECT_EQ(ProbeOf(one)->settings.jumps, 1);
  EXPECT_EQ(ProbeOf(one, "Body")->object.Get(), Object("Target"));
  EXPECT_EQ(ProbeOf(one, "Body")->f, 4.0f);
  EXPECT_EQ(ProbeOf(one)->point.Get(), one->transform()->Find("Body/Eye"));
  EXPECT_EQ(one->transform()->Position(), Vec3(1, 0, 0));
  GameObject* two = nullptr;
  for (GameObject* g : r.roots)
    if (g->Name() == "Two") two = g;
  ASSERT_NE(two, nullptr);
  EXPECT_FALSE(two->activeSelf());
  EXPECT_EQ(ProbeOf(two)->s, "soldier");
  EXPECT_EQ(ProbeOf(two, "Body")->f, 1.0f);
  // The override put 4 on the Body of One. The original still has 1, so overrides are applied to
  // the copy alone.
  EXPECT_EQ(ProbeOf(Soldier(), "Body")->f, 1.0f);
  EXPECT_EQ(Count("Awake Two"), 0);
}

TEST_F(TemplateTest, OverrideProblemsNameTheCopyAndThePath) {
  auto r = LoadText(R"({"objects": [
    {"template": "templates/Soldier.json", "name": "One",
     "overrides": {"Nope": {"Test.Probe": {"f": 1}}, "Body": {"Test.Other": {"value": 1}}}}
  ]})");
  // A bad override does not fail the load; it is only listed in errors.
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(r.errors.size(), 2u);
  // The errors are searched by path, so the test does not depend on the order in which they are
  // reported.
  auto nope =
      std::find_if(r.errors.begin(), r.errors.end(), [](auto& e) { return e.objectPath == "/One/Nope"; });
  auto body =
      std::find_if(r.errors.begin(), r.errors.end(), [](auto& e) { return e.objectPath == "/One/Body"; });
  ASSERT_NE(nope, r.errors.end());
  ASSERT_NE(body, r.errors.end());
  EXPECT_NE(nope->message.find("no object at \"Nope\""), std::string::npos);
  EXPECT_EQ(body->component, "Test.Other");
  EXPECT_NE(body->message.find("no such component"), std::string::npos);
}

TEST_F(TemplateTest, ACopyCanMoveAScreenElementOfItsTemplate) {
  auto r = LoadText(R"({"objects": [
    {"template": "templates/Panel.json", "name": "Moved",
     "overrides": {"Readout": {"rect": {"anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "anchoredPosition": [0, -24]}},
                   "Plain": {"rect": {"size": [10, 10]}}}},
    {"template": "templates/Panel.json", "name": "Kept"}
  ]})");
  ASSERT_TRUE(r.ok);
  auto rectOf = [&](const char* root) {
    return Object(root)->transform()->Find("Readout")->gameObject()->rectTransform();
  };
  EXPECT_EQ(rectOf("Moved")->anchorMin, Vec2(0.5f, 1.0f));
  EXPECT_EQ(rectOf("Moved")->AnchoredPosition(), Vec2(0.0f, -24.0f));
  // The size comes from the template because the override gives only the anchors and the position.
  EXPECT_EQ(rectOf("Moved")->sizeDelta, Vec2(250.0f, 84.0f)) << "keys not given keep the template's";
  // Kept is built after Moved, so the template's own anchor here shows that the earlier override
  // did not leak into the original.
  EXPECT_EQ(rectOf("Kept")->anchorMin, Vec2(1.0f, 0.0f));
  // An object without a rectangle cannot take one.
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_EQ(r.errors[0].objectPath, "/Moved/Plain");
  EXPECT_NE(r.errors[0].message.find("has no rectangle"), std::string::npos);
}

TEST_F(TemplateTest, ATemplateIsReadOnceAndCopiedWithoutTheFile) {
  GameObject* first = Soldier();
  // The same pointer on the second call shows that the library returns what it stored.
  EXPECT_EQ(Soldier(), first);
  GameObject* copy = loader->Library().Instantiate("templates/Soldier.json");
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, first);
  EXPECT_TRUE(copy->activeInHierarchy());
}

}  // namespace
}  // namespace kx::test
