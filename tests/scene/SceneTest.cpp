/*
 * Checks the scene layer: life cycle callbacks, deferred destruction, component lookup,
 * transforms, rects, instantiation and layers. Probe components append "tag.Callback" to the
 * shared calls list, and the tests compare that list with the expected order after acting on the
 * world. Some callbacks run inside the call that causes them, such as Awake in AddComponent, while
 * Start and the updates wait for a Step. Many tests therefore clear the list between phases, so
 * that a comparison covers one phase alone.
 */
#include <string>
#include <vector>

#include "tests/support/TestWorld.h"

namespace kx {
namespace {

// Lives at file scope so that probes can write to it without knowing the fixture. It outlasts a
// single test, which is why SetUp empties it.
std::vector<std::string> calls;

// Records the callbacks it receives under its tag, so that probes on different objects can be told
// apart in one list.
class Probe : public Component {
 public:
  std::string tag;
  explicit Probe(std::string t = "p") : tag(std::move(t)) {}
  void Awake() override { calls.push_back(tag + ".Awake"); }
  void OnEnable() override { calls.push_back(tag + ".OnEnable"); }
  void Start() override { calls.push_back(tag + ".Start"); }
  void Update() override { calls.push_back(tag + ".Update"); }
  void LateUpdate() override { calls.push_back(tag + ".LateUpdate"); }
  void FixedUpdate() override { calls.push_back(tag + ".FixedUpdate"); }
  void OnDisable() override { calls.push_back(tag + ".OnDisable"); }
  void OnDestroy() override { calls.push_back(tag + ".OnDestroy"); }
};

class SceneTest : public test::TestWorld {
 protected:
  void SetUp() override {
    TestWorld::SetUp();
    calls.clear();
  }
  // Tells whether the call was recorded at least once, but not when; tests that care about order
  // compare the whole list.
  bool Has(const std::string& c) const { return std::find(calls.begin(), calls.end(), c) != calls.end(); }
};

TEST_F(SceneTest, LifeCycleOrderWithinAFrame) {
  GameObject* go = Create();
  go->AddComponent<Probe>();
  // Awake and OnEnable have run inside AddComponent, before any frame.
  EXPECT_EQ(calls, (std::vector<std::string>{"p.Awake", "p.OnEnable"}));
  calls.clear();
  Step(1, 0.02f);  // exactly one fixed step
  // In its first frame the component gets Start but no FixedUpdate; in the second, FixedUpdate
  // comes ahead of Update.
  EXPECT_EQ(calls, (std::vector<std::string>{"p.Start", "p.Update", "p.LateUpdate"}));
  calls.clear();
  Step(1, 0.02f);
  EXPECT_EQ(calls, (std::vector<std::string>{"p.FixedUpdate", "p.Update", "p.LateUpdate"}));
}

TEST_F(SceneTest, InactiveObjectAwakesOnFirstActivation) {
  GameObject* parent = Create("parent");
  parent->SetActive(false);
  GameObject* child = Create("child");
  child->transform()->SetParent(parent->transform());
  // The parent is inactive, so adding the component calls nothing, and three frames change nothing
  // either. Activating the parent then runs Awake and OnEnable inside SetActive, while Start waits
  // for the next Step.
  child->AddComponent<Probe>("c");
  EXPECT_FALSE(child->activeInHierarchy());
  Step(3);
  EXPECT_TRUE(calls.empty());
  parent->SetActive(true);
  EXPECT_EQ(calls, (std::vector<std::string>{"c.Awake", "c.OnEnable"}));
  Step();
  EXPECT_TRUE(Has("c.Start"));
  calls.clear();
  parent->SetActive(false);
  EXPECT_EQ(calls, (std::vector<std::string>{"c.OnDisable"}));
  Step();
  EXPECT_FALSE(Has("c.Update"));
}

TEST_F(SceneTest, DisabledComponentAwakesButDoesNotStart) {
  GameObject* go = Create();
  // Without the hold, AddComponent would run Awake and OnEnable before the test could disable the
  // component. On release a disabled component gets Awake alone; OnEnable, Start and Update follow
  // once it is enabled.
  world->HoldAwake();
  auto* p = go->AddComponent<Probe>();
  p->SetEnabled(false);
  world->ReleaseAwake();
  Step();
  EXPECT_EQ(calls, (std::vector<std::string>{"p.Awake"}));
  p->SetEnabled(true);
  Step();
  EXPECT_TRUE(Has("p.OnEnable") && Has("p.Start") && Has("p.Update"));
}

TEST_F(SceneTest, DestructionIsDeferredAndHandlesReadNone) {
  GameObject* go = Create();
  auto* p = go->AddComponent<Probe>();
  Handle<GameObject> hg(go);
  Handle<Probe> hp(p);
  Step();
  calls.clear();
  // The object still gets this frame's Update before OnDisable and OnDestroy. After the Step the
  // raw pointers go and p must not be used, which is why the checks go through the handles.
  world->Destroy(go);
  EXPECT_TRUE(hg);  // still there until the end of the frame
  Step();
  EXPECT_FALSE(hg);
  EXPECT_FALSE(hp);
  EXPECT_EQ(hp.Get(), nullptr);
  EXPECT_TRUE(Has("p.Update"));
  EXPECT_TRUE(Has("p.OnDisable"));
  EXPECT_TRUE(Has("p.OnDestroy"));
  EXPECT_EQ(world->ObjectCount(), 0u);
}

TEST_F(SceneTest, TimedDestroyUsesScaledTime) {
  GameObject* go = Create();
  Handle<GameObject> h(go);
  world->Destroy(go, 0.5f);
  world->time().timeScale = 0.0f;
  // Two seconds at scale 0 use up none of the 0.5 s delay. At scale 1 the object outlives 0.45 s
  // and is gone after 0.55 s.
  Simulate(2.0f);
  EXPECT_TRUE(h);
  world->time().timeScale = 1.0f;
  Simulate(0.45f);
  EXPECT_TRUE(h);
  Simulate(0.1f);
  EXPECT_FALSE(h);
}

TEST_F(SceneTest, DestroyingAParentDestroysChildren) {
  GameObject* parent = Create("parent");
  GameObject* child = Create("child");
  child->transform()->SetParent(parent->transform());
  child->AddComponent<Probe>("c");
  Handle<GameObject> hc(child);
  world->Destroy(parent);
  Step();
  EXPECT_FALSE(hc);
  EXPECT_TRUE(Has("c.OnDestroy"));
}

TEST_F(SceneTest, DestroyingAComponentKeepsTheObject) {
  GameObject* go = Create();
  auto* p = go->AddComponent<Probe>();
  Handle<Probe> hp(p);
  // Passing the component rather than its object removes just that component, so the object count
  // stays at 1.
  world->Destroy(p);
  Step();
  EXPECT_FALSE(hp);
  EXPECT_EQ(go->GetComponent<Probe>(), nullptr);
  EXPECT_EQ(world->ObjectCount(), 1u);
}

TEST_F(SceneTest, SceneUnloadKeepsPersistentObjects) {
  GameObject* keep = Create("keep");
  GameObject* keepChild = Create("keepChild");
  keepChild->transform()->SetParent(keep->transform());
  world->DontDestroyOnLoad(keepChild);  // marks its root
  GameObject* gone = Create("gone");
  gone->AddComponent<Probe>("g");
  Handle<GameObject> hk(keep), hkc(keepChild), hg(gone);
  // Unlike Destroy, this takes effect within the call: the handle reads empty and the callbacks
  // are recorded without a Step.
  world->UnloadSceneObjects();
  EXPECT_TRUE(hk);
  EXPECT_TRUE(hkc);
  EXPECT_FALSE(hg);
  EXPECT_TRUE(Has("g.OnDisable"));
  EXPECT_TRUE(Has("g.OnDestroy"));
}

TEST_F(SceneTest, ComponentLookupIncludesInactiveWhenAsked) {
  GameObject* root = Create("root");
  GameObject* child = Create("child");
  child->transform()->SetParent(root->transform());
  child->AddComponent<Probe>("c");
  child->SetActive(false);
  // By default the search skips the inactive child; passing true includes it.
  EXPECT_EQ(root->GetComponentInChildren<Probe>(), nullptr);
  EXPECT_NE(root->GetComponentInChildren<Probe>(true), nullptr);
  EXPECT_EQ(root->GetComponentsInChildren<Probe>(true).size(), 1u);
  root->AddComponent<Probe>("r");
  // The upward search begins at the object itself, so it meets c on the child before r on the
  // root.
  EXPECT_EQ(child->GetComponentInParent<Probe>(true)->tag, "c");
  EXPECT_EQ(world->FindObjectOfType<Probe>()->tag, "r");
}

// Lets the typed list tests check that asking for Probe also yields classes derived from it.
class DerivedProbe : public Probe {
 public:
  using Probe::Probe;
};

// What a search of every object's components finds, in the same order.
std::vector<std::string> ProbesBySearch(const World& w) {
  std::vector<std::string> out;
  // Walks the object slots, skipping null ones, and accepts derived probes through dynamic_cast.
  // Activity is not checked, so inactive objects count too. This plain search is the reference
  // that the world's typed list must match.
  for (GameObject* g : w.Objects())
    if (g)
      for (const auto& c : g->Components())
        if (auto* p = dynamic_cast<Probe*>(c.get())) out.push_back(p->tag);
  return out;
}
// Reads the same tags from the list the world keeps by type, so that the two results can be
// compared directly.
std::vector<std::string> ProbesListed(World& w) {
  std::vector<std::string> out;
  for (Probe* p : w.ComponentsOf<Probe>()) out.push_back(p->tag);
  return out;
}

// The list is read before the later changes so that it has to be kept up to date rather than built
// once at the end. Its order is by object first and by component within the object, whatever the
// order of the adds.
TEST_F(SceneTest, TypedListsFollowAddsAndDestructionInTheOrderASearchWouldFind) {
  GameObject* a = Create("a");
  GameObject* b = Create("b");
  a->AddComponent<Probe>("a1");
  b->AddComponent<DerivedProbe>("b1");
  EXPECT_EQ(ProbesListed(*world), ProbesBySearch(*world));  // built by the first ask
  // Added later to an older object: listed with that object, not at the end.
  a->AddComponent<DerivedProbe>("a2");
  GameObject* c = Create("c");
  c->AddComponent<Probe>("c1");
  c->transform()->SetParent(b->transform());
  c->SetActive(false);  // inactive ones stay listed; callers check
  // The adds ran a1, b1, a2, c1, yet a2 moves ahead of b1 because object a comes before b.
  EXPECT_EQ(ProbesListed(*world), (std::vector<std::string>{"a1", "a2", "b1", "c1"}));
  EXPECT_EQ(ProbesListed(*world), ProbesBySearch(*world));
  // A deferred destroy leaves it listed until the end of the frame, like a search.
  world->Destroy(a->GetComponent<Probe>());
  EXPECT_EQ(ProbesListed(*world), ProbesBySearch(*world));
  Step();
  EXPECT_EQ(ProbesListed(*world), (std::vector<std::string>{"a2", "b1", "c1"}));
  // Destroying a parent takes its children's components too; the slots are compacted after.
  world->Destroy(b);
  Step();
  Create("d")->AddComponent<Probe>("d1");
  a->AddComponent<Probe>("a3");
  // Destroying b took its child c along, so b1 and c1 are gone. The late a3 still lands before d1,
  // because it belongs to the older object a.
  EXPECT_EQ(ProbesListed(*world), (std::vector<std::string>{"a2", "a3", "d1"}));
  EXPECT_EQ(ProbesListed(*world), ProbesBySearch(*world));
}

TEST_F(SceneTest, ParentingKeepsWorldPoseOrLocalValues) {
  GameObject* parent = Create("parent");
  parent->transform()->SetPosition({10, 0, 0});
  parent->transform()->SetRotation(Quat::Euler(0, 90, 0));
  GameObject* a = Create("a");
  a->transform()->SetPosition({10, 0, 5});
  // With true the world position stays (10, 0, 5) and the local one is recomputed. The offset from
  // the parent is 5 along world +z, which is -5 on the parent's turned x axis.
  a->transform()->SetParent(parent->transform(), true);
  Vec3 p = a->transform()->Position();
  EXPECT_NEAR(p.x, 10, 1e-4f);
  EXPECT_NEAR(p.z, 5, 1e-4f);
  EXPECT_NEAR(a->transform()->LocalPosition().x, -5, 1e-4f);  // parent's +x points along world -z

  GameObject* b = Create("b");
  b->transform()->SetLocalPosition({0, 0, 1});
  // With false the local values stay and the world pose changes. Local (0, 0, 1) under a 90 degree
  // yaw points along world +x, so b ends up at (11, 0, 0).
  b->transform()->SetParent(parent->transform(), false);
  Vec3 q = b->transform()->Position();
  EXPECT_NEAR(q.x, 11, 1e-4f);
  EXPECT_NEAR(q.z, 0, 1e-4f);
  EXPECT_EQ(parent->transform()->Find("b"), b->transform());
  EXPECT_NEAR(parent->transform()->InverseTransformPoint(q).z, 1, 1e-4f);
}

TEST_F(SceneTest, LookAtAndDirections) {
  GameObject* go = Create();
  go->transform()->SetPosition({0, 0, 0});
  go->transform()->LookAt(Vec3{5, 0, 0});
  Vec3 f = go->transform()->Forward();
  EXPECT_NEAR(f.x, 1, 1e-4f);
  EXPECT_NEAR(go->transform()->EulerAngles().y, 90, 1e-3f);
  // Facing +x means a yaw of 90 degrees, which turns the right-hand side to world -z.
  EXPECT_NEAR(go->transform()->Right().z, -1, 1e-4f);
}

TEST_F(SceneTest, RectAnchoredPosition) {
  GameObject* canvas = Create("canvas", true);
  auto* rt = canvas->rectTransform();
  // Anchors from 0 to 1 with a zero sizeDelta make the canvas fill the whole 800 by 600 root.
  rt->anchorMin = {0, 0};
  rt->anchorMax = {1, 1};
  rt->sizeDelta = {0, 0};
  rt->rootSize = {800, 600};
  GameObject* panel = Create("panel", true);
  panel->transform()->SetParent(canvas->transform(), false);
  auto* pr = panel->rectTransform();
  pr->anchorMin = pr->anchorMax = {1, 1};  // top-right corner
  pr->sizeDelta = {100, 50};
  pr->SetAnchoredPosition({-60, -30});
  Vec3 corners[4];
  pr->GetWorldCorners(corners);
  // The anchor is at (800, 600), so the offset puts the panel's centre at (740, 570). Half its
  // size of 100 by 50 either way gives a left edge at 690 and a top edge at 595. Corner 0 is
  // bottom left and corner 2 is top right.
  EXPECT_NEAR(corners[0].x, 800 - 60 - 50, 1e-3f);
  EXPECT_NEAR(corners[2].y, 600 - 30 + 25, 1e-3f);
  // Writing the local position moves the anchored position by the same amount.
  Vec3 lp = pr->LocalPosition();
  pr->SetLocalPosition(lp + Vec3{5, 0, 0});
  EXPECT_NEAR(pr->AnchoredPosition().x, -55, 1e-4f);
}

TEST_F(SceneTest, ObjectsCreatedDuringUpdateStartNextFrame) {
  // Creates one object in the middle of the world's update pass. The flag keeps later frames from
  // adding more, and the new probe gets Awake at once but its first Update a frame later.
  struct Spawner : Component {
    bool spawned = false;
    void Update() override {
      if (spawned) return;
      spawned = true;
      gameObject()->world()->CreateGameObject("late")->AddComponent<Probe>("late");
    }
  };
  Create()->AddComponent<Spawner>();
  Step();
  EXPECT_TRUE(Has("late.Awake"));
  EXPECT_FALSE(Has("late.Update"));
  Step();
  EXPECT_TRUE(Has("late.Start"));
  EXPECT_TRUE(Has("late.Update"));
}

TEST_F(SceneTest, BareInstantiateCopiesTheTree) {
  GameObject* src = Create("src");
  src->SetTag("Player");
  GameObject* child = Create("child");
  child->transform()->SetParent(src->transform(), false);
  child->transform()->SetLocalPosition({0, 2, 0});
  // The position given applies to the copied root. The child keeps its local (0, 2, 0) and so ends
  // up at (5, 2, 0) in the world.
  GameObject* copy = Instantiate(src, {5, 0, 0}, Quat::Identity());
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, src);
  EXPECT_EQ(copy->Tag(), "Player");
  Transform* cc = copy->transform()->Find("child");
  ASSERT_NE(cc, nullptr);
  EXPECT_NEAR(cc->Position().y, 2, 1e-4f);
  EXPECT_NEAR(cc->Position().x, 5, 1e-4f);
}

TEST(Layers, NamesAndMasks) {
  EXPECT_EQ(Layers::NameToLayer("Default"), 0);
  EXPECT_EQ(Layers::NameToLayer("Player"), Layers::Player);
  // An unknown name gives -1, which a caller has to rule out before shifting by it.
  EXPECT_EQ(Layers::NameToLayer("nope"), -1);
  // Default is layer 0, so it contributes bit 0, the plain 1u.
  EXPECT_EQ(Layers::GetMask({"Default", "UI"}), (1u | (1u << Layers::UI)));
  EXPECT_EQ(Layers::DefaultRaycastLayers & (1u << Layers::IgnoreRaycast), 0u);
}

}  // namespace
}  // namespace kx

namespace kx {
namespace {

TEST_F(SceneTest, MakingManyRootsAtOnceWakesThemInTheOrderGiven) {
  GameObject* holder = Create("Holder");
  holder->SetActive(false);
  std::vector<GameObject*> kids;
  for (int i = 0; i < 5; ++i) {
    GameObject* g = Create("Kid" + std::to_string(i));
    g->AddComponent<Probe>("k" + std::to_string(i));
    // The probes were added while the kids were active roots, so Awake is already behind them when
    // they go under the inactive holder. Leaving it later brings OnEnable alone.
    g->transform()->SetParent(holder->transform(), false);
    kids.push_back(g);
  }
  calls.clear();
  // The order 2, 0, 4 differs from the sibling order on purpose: the wake order must follow the
  // argument list, while kids 1 and 3 stay under the holder in their old order.
  Transform::MakeRoots({kids[2]->transform(), kids[0]->transform(), kids[4]->transform()});
  EXPECT_EQ(calls, (std::vector<std::string>{"k2.OnEnable", "k0.OnEnable", "k4.OnEnable"}));
  EXPECT_EQ(holder->transform()->Children(),
            (std::vector<Transform*>{kids[1]->transform(), kids[3]->transform()}));
  for (int i : {0, 2, 4}) {
    EXPECT_EQ(kids[static_cast<size_t>(i)]->transform()->Parent(), nullptr);
    EXPECT_TRUE(kids[static_cast<size_t>(i)]->activeInHierarchy());
  }
  EXPECT_FALSE(kids[1]->activeInHierarchy());
}

}  // namespace
}  // namespace kx
