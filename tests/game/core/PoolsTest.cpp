/*
 * Takes typed object pools through creation, retrieval, return, reuse and destruction. A test
 * builds template objects, hands them to CreatePools and then works through the static
 * PoolsManager, which keeps one pool per element type, each with a persistent holder object. New
 * elements come from the engine's object cloner, which the fixture points at CopyWithElements.
 * Manager and cloner are both global, so TearDown resets them before the next test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/World.h"
#include "game/core/Pools.h"
#include "tests/game/core/CoreFixture.h"

namespace Korvex::test {
namespace {

using Nimbra::Pool::PoolableElement;
using Nimbra::Pool::PoolsManager;

// Logs its hooks in call order, so a test can compare a whole sequence at once. The kind is the
// template data that a copy has to carry over.
struct Shell : PoolableElement {
  // The holder's name is expected to end in this text: "Shell" gives "pool.Shell".
  std::string_view TypeName() const override { return "Shell"; }
  std::vector<std::string> calls;
  int kind = 0;
  void Subscribe() override { calls.push_back("Subscribe"); }
  void Unsubscribe() override { calls.push_back("Unsubscribe"); }
  void OnRetrieved() override { calls.push_back("OnRetrieved"); }
  void OnReturned() override { calls.push_back("OnReturned"); }
};

struct Spark : PoolableElement {
  std::string_view TypeName() const override { return "Spark"; }
};

// Stands in for the content copier: copies the name and the pooled components with their fields.
kx::GameObject* CopyWithElements(kx::World& w, kx::GameObject* original, kx::Transform* parent) {
  // The suffix makes a raw copy's name differ from its template's, so an element called "Shell7"
  // shows that the pool put the name back.
  kx::GameObject* copy = w.CreateGameObject(original->Name() + " (copy)");
  if (parent) copy->transform()->SetParent(parent, false);
  copy->transform()->SetLocalPosition(original->transform()->LocalPosition());
  // Just the kind is carried over. The copy's call log starts empty and so holds nothing from the
  // template.
  if (auto* s = original->GetComponent<Shell>()) copy->AddComponent<Shell>()->kind = s->kind;
  if (original->GetComponent<Spark>()) copy->AddComponent<Spark>();
  return copy;
}

class PoolsTest : public CoreFixture {
 protected:
  void SetUp() override {
    CoreFixture::SetUp();
    kx::SetObjectCloner(&CopyWithElements);
  }
  void TearDown() override {
    kx::SetObjectCloner(nullptr);
    PoolsManager::ResetForTests();
    CoreFixture::TearDown();
  }
  // Builds an inactive template whose name ends in its kind, so kind 7 gives "Shell7".
  Shell* ShellTemplate(int kind) {
    kx::GameObject* go = Create("Shell" + std::to_string(kind));
    go->transform()->SetPosition(kx::Vec3(0, 0, 5));
    auto* s = go->AddComponent<Shell>();
    s->kind = kind;
    go->SetActive(false);
    return s;
  }
};

TEST_F(PoolsTest, StartsEmpty) {
  // Without templates there is no pool, and asking for an element must give null and an empty list
  // instead of failing.
  PoolsManager::CreatePools();
  EXPECT_EQ(PoolsManager::PoolCount(), 0u);
  EXPECT_EQ(PoolsManager::RetrieveElement<Shell>(), nullptr);
  EXPECT_TRUE(PoolsManager::GetActiveElements<Shell>().empty());
}

TEST_F(PoolsTest, OnePoolPerTypeWithAPersistentHolder) {
  Shell* a = ShellTemplate(1);
  Shell* b = ShellTemplate(2);
  Spark* spark = Create("Spark")->AddComponent<Spark>();
  // The two Shell templates share a pool although a Spark stands between them, so three templates
  // make two pools.
  PoolsManager::CreatePools({a, spark, b});
  EXPECT_EQ(PoolsManager::PoolCount(), 2u);
  auto* shells = PoolsManager::Find(typeid(Shell));
  ASSERT_NE(shells, nullptr);
  EXPECT_EQ(shells->PrefabCount(), 2u);
  ASSERT_NE(shells->Holder(), nullptr);
  EXPECT_EQ(shells->Holder()->Name(), "pool.Shell");
  EXPECT_TRUE(shells->Holder()->IsPersistent());
  ASSERT_NE(PoolsManager::Find(typeid(Spark)), nullptr);
  EXPECT_EQ(PoolsManager::Find(typeid(Spark))->Holder()->Name(), "pool.Spark");
}

TEST_F(PoolsTest, RetrieveReturnAndReuse) {
  Shell* t = ShellTemplate(7);
  PoolsManager::CreatePools({t});
  auto* pool = PoolsManager::Find(typeid(Shell));

  int seen = 0;
  // The callback gets the element after its fields are copied, which is why it can read kind 7.
  Shell* s = PoolsManager::RetrieveElement<Shell>([&](Shell* e) { seen = e->kind; });
  ASSERT_NE(s, nullptr);
  EXPECT_NE(s, t);
  EXPECT_EQ(seen, 7);
  EXPECT_EQ(s->gameObject()->Name(), "Shell7");  // the template's name, not the copier's
  EXPECT_TRUE(s->gameObject()->activeSelf());
  EXPECT_TRUE(s->gameObject()->IsPersistent());
  // Subscribe follows OnRetrieved, and on the way back Unsubscribe precedes OnReturned, so the
  // element is subscribed only between those two hooks.
  EXPECT_EQ(s->calls, (std::vector<std::string>{"OnRetrieved", "Subscribe"}));
  EXPECT_EQ(PoolsManager::GetActiveElements<Shell>(), (std::vector<Shell*>{s}));

  // Taken away from its parent first, so that the parent check after the return proves the pool
  // moves the element under its holder again.
  s->transform()->SetParent(nullptr);
  s->calls.clear();
  PoolsManager::ReturnElement(s);
  EXPECT_EQ(s->calls, (std::vector<std::string>{"Unsubscribe", "OnReturned"}));
  EXPECT_FALSE(s->gameObject()->activeSelf());
  EXPECT_EQ(s->transform()->Parent(), pool->Holder()->transform());
  EXPECT_EQ(pool->ActiveCount(), 0u);
  EXPECT_EQ(pool->InactiveCount(), 1u);

  // The same pointer alone would not reveal an extra copy made on the side; an unchanged object
  // count does.
  size_t objects = world->ObjectCount();
  Shell* again = PoolsManager::RetrieveElement<Shell>();
  EXPECT_EQ(again, s);
  EXPECT_EQ(world->ObjectCount(), objects);
}

TEST_F(PoolsTest, ReturnAllThenDestroyAll) {
  PoolsManager::CreatePools({ShellTemplate(1)});
  Shell* a = PoolsManager::RetrieveElement<Shell>();
  // The first element is still in use, so the pool has no inactive one to give and must make a
  // second copy.
  Shell* b = PoolsManager::RetrieveElement<Shell>();
  ASSERT_NE(a, b);
  PoolsManager::ReturnElements<Shell>();
  auto* pool = PoolsManager::Find(typeid(Shell));
  EXPECT_EQ(pool->ActiveCount(), 0u);
  EXPECT_EQ(pool->InactiveCount(), 2u);
  EXPECT_FALSE(a->gameObject()->activeSelf());
  EXPECT_FALSE(b->gameObject()->activeSelf());

  // Handles turn false when their object is gone, whereas the raw pointers would dangle. The step
  // leaves a frame for the destruction to take effect.
  kx::Handle<Shell> ha(a), hb(b);
  PoolsManager::DestroyElements<Shell>();
  Step(1);
  EXPECT_FALSE(ha);
  EXPECT_FALSE(hb);
  EXPECT_EQ(pool->InactiveCount(), 0u);
  // A new copy is made once the old ones are gone.
  EXPECT_NE(PoolsManager::RetrieveElement<Shell>(), nullptr);
}

TEST_F(PoolsTest, RetrievingWithoutTemplateOrHolderSaysWhichIsMissing) {
  Shell* t = ShellTemplate(1);
  PoolsManager::CreatePools({t});
  auto* pool = PoolsManager::Find(typeid(Shell));
  world->DestroyImmediate(pool->Holder());
  EXPECT_EQ(PoolsManager::RetrieveElement<Shell>(), nullptr);
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_NE(Errors()[0].find("holder object pool.Shell is gone"), std::string::npos) << Errors()[0];

  // Clearing the log lets the next count of one stand for the second error alone. Creating the
  // pools again supplies a new holder, which leaves the missing template as the single cause.
  kx::Log::Clear();
  PoolsManager::CreatePools({t});
  world->DestroyImmediate(t->gameObject());
  EXPECT_EQ(PoolsManager::RetrieveElement<Shell>(), nullptr);
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_NE(Errors()[0].find("pool.Shell has no template to copy"), std::string::npos) << Errors()[0];
}

TEST_F(PoolsTest, ReturningAnUnpooledTypeIsReported) {
  Spark* spark = Create("Spark")->AddComponent<Spark>();
  // With no Spark pool to take the element back, the return must log one error that names the
  // type.
  PoolsManager::CreatePools();
  PoolsManager::ReturnElement(spark);
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_NE(Errors()[0].find("Spark"), std::string::npos);
}

}  // namespace
}  // namespace Korvex::test
