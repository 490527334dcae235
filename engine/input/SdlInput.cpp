/*
 * Translates SDL2's event queue into InputEvent records stamped with the current frame number.
 * Each Pump first refreshes the screen size and cursor state, then drains the queue, shows every
 * event to the listeners and appends any translation to the output vector. Held keys and pad
 * values are read back from the InputSystem to make up releases on focus loss or controller
 * removal. Impl keeps the SDL handles and finger slots out of the header, and its ok flag turns
 * Pump into a no-op when SDL did not start.
 */
#include "engine/input/SdlInput.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "engine/core/Log.h"

namespace kx {
namespace {

// Letters, digits 1 to 9 and F1 to F12 are contiguous and in the same order in both enums, so an
// offset is enough: SDL_SCANCODE_3 is two past SDL_SCANCODE_1 and becomes Alpha1 + 2 = Alpha3.
// Reordering those KeyCode runs would break the mapping. Keys without a KeyCode give None, which
// Pump drops.
KeyCode FromScancode(SDL_Scancode sc) {
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
    return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (sc - SDL_SCANCODE_A));
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha1) + (sc - SDL_SCANCODE_1));
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12)
    return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (sc - SDL_SCANCODE_F1));
  switch (sc) {
    // SDL places 0 after 9 while KeyCode places Alpha0 before Alpha1, so it cannot join the digit
    // range above.
    case SDL_SCANCODE_0:
      return KeyCode::Alpha0;
    case SDL_SCANCODE_SPACE:
      return KeyCode::Space;
    case SDL_SCANCODE_LSHIFT:
      return KeyCode::LeftShift;
    case SDL_SCANCODE_RSHIFT:
      return KeyCode::RightShift;
    case SDL_SCANCODE_LCTRL:
      return KeyCode::LeftControl;
    case SDL_SCANCODE_RCTRL:
      return KeyCode::RightControl;
    case SDL_SCANCODE_LALT:
      return KeyCode::LeftAlt;
    case SDL_SCANCODE_RALT:
      return KeyCode::RightAlt;
    case SDL_SCANCODE_ESCAPE:
      return KeyCode::Escape;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      return KeyCode::Return;
    case SDL_SCANCODE_TAB:
      return KeyCode::Tab;
    case SDL_SCANCODE_BACKSPACE:
      return KeyCode::Backspace;
    case SDL_SCANCODE_DELETE:
      return KeyCode::Delete;
    case SDL_SCANCODE_UP:
      return KeyCode::UpArrow;
    case SDL_SCANCODE_DOWN:
      return KeyCode::DownArrow;
    case SDL_SCANCODE_LEFT:
      return KeyCode::LeftArrow;
    case SDL_SCANCODE_RIGHT:
      return KeyCode::RightArrow;
    default:
      return KeyCode::None;
  }
}

// Left, right, middle as the game numbers them.
int FromMouseButton(Uint8 b) {
  // SDL counts left, middle, right, so the last two swap places here. Extra side buttons give -1,
  // which Pump drops.
  switch (b) {
    case SDL_BUTTON_LEFT:
      return 0;
    case SDL_BUTTON_RIGHT:
      return 1;
    case SDL_BUTTON_MIDDLE:
      return 2;
    default:
      return -1;
  }
}

std::optional<PadButton> FromPadButton(Uint8 b) {
  switch (b) {
    case SDL_CONTROLLER_BUTTON_A:
      return PadButton::A;
    case SDL_CONTROLLER_BUTTON_B:
      return PadButton::B;
    case SDL_CONTROLLER_BUTTON_X:
      return PadButton::X;
    case SDL_CONTROLLER_BUTTON_Y:
      return PadButton::Y;
    case SDL_CONTROLLER_BUTTON_BACK:
      return PadButton::Back;
    case SDL_CONTROLLER_BUTTON_START:
      return PadButton::Start;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
      return PadButton::LeftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
      return PadButton::RightShoulder;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK:
      return PadButton::LeftStick;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
      return PadButton::RightStick;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return PadButton::DPadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return PadButton::DPadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return PadButton::DPadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return PadButton::DPadRight;
    default:
      return std::nullopt;
  }
}

}  // namespace

struct SdlInput::Impl {
  bool ok = false;
  SDL_Window* window = nullptr;
  std::vector<std::pair<int, Listener>> listeners;
  // Ids only grow, so the id of a removed listener is not handed out again.
  int nextListener = 1;
  std::vector<SDL_GameController*> pads;
  // An entry means something only while the matching fingerUsed flag is true; the old id stays
  // behind after a lift.
  std::array<SDL_FingerID, 16> fingers{};
  std::array<bool, 16> fingerUsed{};
  // The state last sent to SDL, so ApplyCursor calls into it only when the game's wish changes.
  CursorLockMode appliedLock = CursorLockMode::None;
  bool appliedVisible = true;

  // Maps SDL's arbitrary finger ids to small slot numbers, which become the fingerId of touch
  // events. Only a finger-down passes create; a motion or lift of an unknown finger gets -1 and is
  // ignored. With all 16 slots taken, a further finger also gets -1.
  int FingerSlot(SDL_FingerID id, bool create) {
    for (size_t i = 0; i < fingers.size(); ++i)
      if (fingerUsed[i] && fingers[i] == id) return static_cast<int>(i);
    if (!create) return -1;
    for (size_t i = 0; i < fingers.size(); ++i)
      if (!fingerUsed[i]) {
        fingerUsed[i] = true;
        fingers[i] = id;
        return static_cast<int>(i);
      }
    return -1;
  }

  // Without a window from SetWindow, falls back to the one with keyboard focus, then mouse focus.
  // The result can still be null, so callers must check it.
  SDL_Window* TargetWindow() const {
    if (window) return window;
    if (SDL_Window* w = SDL_GetKeyboardFocus()) return w;
    return SDL_GetMouseFocus();
  }

  void ApplyCursor(InputSystem& input) {
    if (input.CursorLock() != appliedLock) {
      appliedLock = input.CursorLock();
      // Locked uses relative mode, where SDL hides the cursor and keeps reporting motion past the
      // window edge. Confined keeps a normal cursor and only grabs the window.
      SDL_SetRelativeMouseMode(appliedLock == CursorLockMode::Locked ? SDL_TRUE : SDL_FALSE);
      if (SDL_Window* w = TargetWindow()) {
        SDL_SetWindowGrab(w, appliedLock == CursorLockMode::Confined ? SDL_TRUE : SDL_FALSE);
        if (appliedLock == CursorLockMode::Locked) {
          int ww = 0, wh = 0;
          SDL_GetWindowSize(w, &ww, &wh);
          SDL_WarpMouseInWindow(w, ww / 2, wh / 2);
        }
      }
    }
    if (input.CursorVisible() != appliedVisible) {
      appliedVisible = input.CursorVisible();
      SDL_ShowCursor(appliedVisible ? SDL_ENABLE : SDL_DISABLE);
    }
  }
};

SdlInput::SdlInput() : impl_(std::make_unique<Impl>()) {
  if (SDL_InitSubSystem(SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0) {
    Log::Warning(std::string("Input: the platform's event system did not start: ") + SDL_GetError());
    return;
  }
  impl_->ok = true;
}

SdlInput::~SdlInput() {
  if (!impl_->ok) return;
  // Controllers must be closed while their subsystem is still running, so this comes before the
  // quit call.
  for (SDL_GameController* p : impl_->pads) SDL_GameControllerClose(p);
  SDL_QuitSubSystem(SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER);
}

void SdlInput::SetWindow(void* sdlWindow) { impl_->window = static_cast<SDL_Window*>(sdlWindow); }

int SdlInput::AddListener(Listener listener) {
  int id = impl_->nextListener++;
  impl_->listeners.emplace_back(id, std::move(listener));
  return id;
}

void SdlInput::RemoveListener(int id) {
  std::erase_if(impl_->listeners, [id](const auto& l) { return l.first == id; });
}

void SdlInput::Pump(InputSystem& input, std::vector<InputEvent>& out) {
  if (!impl_->ok) return;
  Impl& m = *impl_;
  if (m.window) {
    int w = 0, h = 0;
    SDL_GetWindowSize(m.window, &w, &h);
    // A zero size would collapse the coordinate mapping, so the previous screen size is kept in
    // that case.
    if (w > 0 && h > 0) input.SetScreenSize(w, h);
  }
  m.ApplyCursor(input);
  const int64_t frame = input.Frame();
  const float height = static_cast<float>(input.ScreenHeight());
  // Fingers arrive as fractions of the window, so both dimensions are needed to turn them into
  // pixels.
  const float width = static_cast<float>(input.ScreenWidth());
  SDL_Event ev;
  while (SDL_PollEvent(&ev)) {
    // Listeners run before translation and also see the events that the switch ignores.
    for (auto& [id, fn] : m.listeners) fn(&ev);
    switch (ev.type) {
      case SDL_QUIT:
        input.SetQuitRequested(true);
        break;
      case SDL_WINDOWEVENT:
        if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
          input.SetScreenSize(ev.window.data1, ev.window.data2);
        if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
          // The key-up events go to another window: let go of everything so nothing sticks.
          for (int k = 1; k < KeyCodeCount; ++k)
            if (input.GetKey(static_cast<KeyCode>(k)))
              out.push_back(InputEvent::Key(frame, static_cast<KeyCode>(k), false));
        }
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        // Auto-repeat would look like fresh presses; a held key must yield a single KeyDown.
        if (ev.key.repeat) break;
        KeyCode k = FromScancode(ev.key.keysym.scancode);
        if (k != KeyCode::None) out.push_back(InputEvent::Key(frame, k, ev.type == SDL_KEYDOWN));
        break;
      }
      case SDL_MOUSEMOTION:
        // SDL also makes up mouse events from touches. Those are dropped here and in the button
        // and wheel cases, since the finger events already report the same touch.
        if (ev.motion.which == SDL_TOUCH_MOUSEID) break;
        // SDL's y grows downward, so position and motion are both flipped: in a window 720 high, y
        // = 100 becomes 620, and a yrel of 5 becomes -5.
        out.push_back(InputEvent::MouseMove(
            frame, Vec2(static_cast<float>(ev.motion.x), height - static_cast<float>(ev.motion.y)),
            Vec2(static_cast<float>(ev.motion.xrel), -static_cast<float>(ev.motion.yrel))));
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        if (ev.button.which == SDL_TOUCH_MOUSEID) break;
        int b = FromMouseButton(ev.button.button);
        if (b >= 0) out.push_back(InputEvent::MouseButton(frame, b, ev.type == SDL_MOUSEBUTTONDOWN));
        break;
      }
      case SDL_MOUSEWHEEL: {
        if (ev.wheel.which == SDL_TOUCH_MOUSEID) break;
        // Undoes the system's reversed scrolling setting, so a sign means the same wheel direction
        // on each machine.
        float flip = ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
        out.push_back(InputEvent::Wheel(frame, Vec2(ev.wheel.preciseX * flip, ev.wheel.preciseY * flip)));
        break;
      }
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        int slot = m.FingerSlot(ev.tfinger.fingerId, ev.type == SDL_FINGERDOWN);
        if (slot < 0) break;
        Vec2 p(ev.tfinger.x * width, (1.0f - ev.tfinger.y) * height);
        InputEventKind kind = ev.type == SDL_FINGERDOWN ? InputEventKind::TouchBegan
                              : ev.type == SDL_FINGERUP ? InputEventKind::TouchEnded
                                                        : InputEventKind::TouchMoved;
        out.push_back(InputEvent::TouchEvent(frame, kind, slot, p));
        // Frees the slot only after the event has been built with its number.
        if (ev.type == SDL_FINGERUP) m.fingerUsed[static_cast<size_t>(slot)] = false;
        break;
      }
      case SDL_CONTROLLERDEVICEADDED:
        // For an added device, which is a device index; for a removed one it is an instance id.
        // That is why removal compares against the joystick's instance id.
        if (SDL_GameController* p = SDL_GameControllerOpen(ev.cdevice.which)) m.pads.push_back(p);
        break;
      case SDL_CONTROLLERDEVICEREMOVED:
        std::erase_if(m.pads, [&](SDL_GameController* p) {
          bool gone = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(p)) == ev.cdevice.which;
          if (gone) SDL_GameControllerClose(p);
          return gone;
        });
        // A pad pulled out mid-press never sends its releases: let go of it so nothing sticks.
        if (m.pads.empty()) {
          // RightTrigger is left out because it is the analog trigger read as a button; zeroing
          // the axis below releases it.
          for (int b = 0; b < PadButtonCount; ++b)
            if (b != static_cast<int>(PadButton::RightTrigger) &&
                input.GetPadButton(static_cast<PadButton>(b)))
              out.push_back(InputEvent::Pad(frame, static_cast<PadButton>(b), false));
          for (int a = 0; a < PadAxisCount; ++a)
            if (input.GetPadAxis(static_cast<PadAxis>(a)) != 0.0f)
              out.push_back(InputEvent::PadMove(frame, static_cast<PadAxis>(a), 0.0f));
        }
        break;
      case SDL_CONTROLLERAXISMOTION: {
        // The raw range is -32768 to 32767, so the lowest value divides to slightly under -1 and
        // needs the clamp.
        float v = std::clamp(static_cast<float>(ev.caxis.value) / 32767.0f, -1.0f, 1.0f);
        std::optional<PadAxis> a;
        switch (ev.caxis.axis) {
          case SDL_CONTROLLER_AXIS_LEFTX:
            a = PadAxis::LeftX;
            break;
          case SDL_CONTROLLER_AXIS_LEFTY:
            a = PadAxis::LeftY;
            v = -v;
            break;  // up is positive
          case SDL_CONTROLLER_AXIS_RIGHTX:
            a = PadAxis::RightX;
            break;
          case SDL_CONTROLLER_AXIS_RIGHTY:
            a = PadAxis::RightY;
            v = -v;
            break;
          case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
            a = PadAxis::LeftTrigger;
            break;
          case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
            a = PadAxis::RightTrigger;
            break;
          default:
            break;
        }
        if (a) out.push_back(InputEvent::PadMove(frame, *a, v));
        break;
      }
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP:
        if (auto b = FromPadButton(ev.cbutton.button))
          out.push_back(InputEvent::Pad(frame, *b, ev.type == SDL_CONTROLLERBUTTONDOWN));
        break;
      default:
        break;
    }
  }
}

}  // namespace kx
