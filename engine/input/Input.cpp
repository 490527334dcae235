/*
 * Forwards global input and cursor calls to the input service of the current world. Each call
 * looks the service up afresh and keeps no pointer, so a change of world takes effect with the
 * next call. When the lookup fails, queries return a neutral value and setters do nothing, which
 * lets components run without input.
 */
#include "engine/input/Input.h"

namespace kx {

namespace Input {

// Null when there is no current world, or when that world yields no such service. Callers must
// test the result before using it.
InputSystem* System() {
  World* w = World::Current();
  return w ? w->Service<InputSystem>() : nullptr;
}

InputDevice LastDevice() {
  InputSystem* s = System();
  return s ? s->LastDevice() : InputDevice::None;
}

bool GetKey(KeyCode key) {
  InputSystem* s = System();
  return s && s->GetKey(key);
}
bool GetKeyDown(KeyCode key) {
  InputSystem* s = System();
  return s && s->GetKeyDown(key);
}
bool GetKeyUp(KeyCode key) {
  InputSystem* s = System();
  return s && s->GetKeyUp(key);
}
bool GetKey(std::string_view name) {
  InputSystem* s = System();
  return s && s->GetKey(name);
}
bool GetKeyDown(std::string_view name) {
  InputSystem* s = System();
  return s && s->GetKeyDown(name);
}
bool GetKeyUp(std::string_view name) {
  InputSystem* s = System();
  return s && s->GetKeyUp(name);
}
bool AnyKey() {
  InputSystem* s = System();
  return s && s->AnyKey();
}
bool AnyKeyDown() {
  InputSystem* s = System();
  return s && s->AnyKeyDown();
}

bool GetMouseButton(int b) {
  InputSystem* s = System();
  return s && s->GetMouseButton(b);
}
bool GetMouseButtonDown(int b) {
  InputSystem* s = System();
  return s && s->GetMouseButtonDown(b);
}
bool GetMouseButtonUp(int b) {
  InputSystem* s = System();
  return s && s->GetMouseButtonUp(b);
}
// Without a service this is the origin, which cannot be told apart from a real pointer in the
// corner.
Vec2 MousePosition() {
  InputSystem* s = System();
  return s ? s->MousePosition() : Vec2();
}
Vec2 MouseScrollDelta() {
  InputSystem* s = System();
  return s ? s->MouseScrollDelta() : Vec2();
}

float GetAxis(std::string_view name) {
  InputSystem* s = System();
  return s ? s->GetAxis(name) : 0.0f;
}
float GetAxisRaw(std::string_view name) {
  InputSystem* s = System();
  return s ? s->GetAxisRaw(name) : 0.0f;
}
bool GetButton(std::string_view name) {
  InputSystem* s = System();
  return s && s->GetButton(name);
}
bool GetButtonDown(std::string_view name) {
  InputSystem* s = System();
  return s && s->GetButtonDown(name);
}
bool GetButtonUp(std::string_view name) {
  InputSystem* s = System();
  return s && s->GetButtonUp(name);
}

int TouchCount() {
  InputSystem* s = System();
  return s ? s->TouchCount() : 0;
}
Touch GetTouch(int index) {
  InputSystem* s = System();
  // The fallback is a default Touch. TouchCount is 0 in that case, so a loop over the count never
  // gets here.
  return s ? s->GetTouch(index) : Touch{};
}

}  // namespace Input

namespace Cursor {
CursorLockMode LockState() {
  InputSystem* s = Input::System();
  return s ? s->CursorLock() : CursorLockMode::None;
}
// Without a service the request is dropped, not stored for a later world.
void SetLockState(CursorLockMode mode) {
  if (InputSystem* s = Input::System()) s->SetCursorLock(mode);
}
bool Visible() {
  InputSystem* s = Input::System();
  // Visible is the neutral answer here, matching the unlocked state that LockState reports.
  return !s || s->CursorVisible();
}
void SetVisible(bool visible) {
  if (InputSystem* s = Input::System()) s->SetCursorVisible(visible);
}
}  // namespace Cursor

}  // namespace kx
