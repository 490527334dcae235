/*
 * Checks that registered core types can be used by name: finding types, fields and operations,
 * invoking an operation on a live component and creating a component from its type entry. The
 * registry belongs to the fixture, so RegisterCoreTypes must fill it before any lookup.
 */
#include <gtest/gtest.h>

#include "engine/content/Registry.h"
#include "engine/scene/Operations.h"
#include "game/core/ApplicationManager.h"
#include "game/core/Base.h"
#include "game/core/Registration.h"
#include "tests/game/core/CoreFixture.h"

namespace Korvex::test {
namespace {

class RegistrationTest : public CoreFixture {
 protected:
  kx::content::Registry registry;
};

TEST_F(RegistrationTest, CoreTypesAreKnownWithTheirFieldsAndOperations) {
  Nimbra::Core::RegisterCoreTypes(registry);
  EXPECT_TRUE(registry.Verify().empty());
  const auto* manager = registry.Find("Nimbra.Core.ApplicationManager");
  ASSERT_NE(manager, nullptr);
  EXPECT_NE(registry.FindField(*manager, "isNeedToChangeTimeScale"), nullptr);
  const auto* pooled = registry.Find("Nimbra.Pool.PoolableElement");
  ASSERT_NE(pooled, nullptr);
  EXPECT_NE(registry.FindOperation(*pooled, "Deactivate"), nullptr);  // inherited from the base

  auto* base = Create("Button")->AddComponent<Nimbra::Core::Base>();
  // The return value tells whether the operation was found, so it is checked along with the effect
  // on the object; an unknown name gives false.
  EXPECT_TRUE(registry.Invoke(base, "Deactivate", {}));
  EXPECT_FALSE(base->gameObject()->activeSelf());
  EXPECT_TRUE(registry.Invoke(base, "Activate", {}));
  EXPECT_TRUE(base->gameObject()->activeSelf());
  EXPECT_FALSE(registry.Invoke(base, "NoSuchOperation", {}));

  auto made = registry.Create(*manager);
  ASSERT_NE(made, nullptr);
  // The cast shows that the entry builds the concrete type and not just some base object.
  EXPECT_NE(dynamic_cast<Nimbra::Core::ApplicationManager*>(made.get()), nullptr);
}

}  // namespace
}  // namespace Korvex::test
