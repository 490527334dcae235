#pragma once
// The game's global view of input: reads the current world's InputSystem service.
// With no world or no service every query answers neutral (nothing held, zero axes).
#include <string_view>

#include "engine/input/InputSystem.h"

namespace kx {

namespace Input {
InputSystem* System();

bool GetKey(KeyCode key);
bool GetKeyDown(KeyCode key);
bool GetKeyUp(KeyCode key);
bool GetKey(std::string_view name);
bool GetKeyDown(std::string_view name);
bool GetKeyUp(std::string_view name);
bool AnyKey();
bool AnyKeyDown();

bool GetMouseButton(int button);
bool GetMouseButtonDown(int button);
bool GetMouseButtonUp(int button);
Vec2 MousePosition();  // pixels, origin bottom-left
Vec2 MouseScrollDelta();

float GetAxis(std::string_view name);
float GetAxisRaw(std::string_view name);
bool GetButton(std::string_view name);
bool GetButtonDown(std::string_view name);
bool GetButtonUp(std::string_view name);

InputDevice LastDevice();

int TouchCount();
Touch GetTouch(int index);
}  // namespace Input

namespace Cursor {
CursorLockMode LockState();
void SetLockState(CursorLockMode mode);
bool Visible();
void SetVisible(bool visible);
}  // namespace Cursor

}  // namespace kx
