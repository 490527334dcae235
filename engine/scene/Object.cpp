/*
 * Gives each object a number and a life token, and holds the one invoker that named operations go
 * through.
 */
#include <string>

#include "engine/core/Handle.h"
#include "engine/core/Log.h"
#include "engine/scene/Component.h"
#include "engine/scene/Operations.h"

namespace kx {

namespace {
int nextInstanceId = 1;
OperationInvoker invoker = nullptr;
}  // namespace

Object::Object() : token_(new LifeToken), id_(nextInstanceId++) {}

Object::~Object() {
  // Marked dead before the release, so remaining holders of the token can tell the object is gone.
  token_->alive = false;
  token_->Release();
}

void SetOperationInvoker(OperationInvoker inv) { invoker = inv; }

bool InvokeOperation(Component* target, std::string_view operation, const OperationArg& arg) {
  // With no invoker installed, every operation counts as not received.
  if (!target || !invoker) return false;
  return invoker(target, operation, arg);
}

}  // namespace kx
