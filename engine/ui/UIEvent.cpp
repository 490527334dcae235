/*
 * Logs why a content-bound UI call failed, telling a target that is gone from a living one that
 * did not accept the operation, named with its type and owner.
 */
#include "engine/ui/UIEvent.h"

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"

namespace kx::detail {

void ReportBrokenCall(const Component* target, const std::string& operation) {
  if (!target) {
    Log::Error("UI callback '" + operation + "': its target object no longer exists");
    return;
  }
  std::string owner = target->gameObject() ? target->gameObject()->Name() : std::string("?");
  Log::Error("UI callback: " + std::string(target->TypeName()) + " on '" + owner + "' has no operation '" +
             operation + "'");
}

}  // namespace kx::detail
