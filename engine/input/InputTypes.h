#pragma once
// Keys, touches, pointers and the input event record shared by the live backend and replays.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Math.h"

namespace kx {

// The keys the game reads. Mouse buttons are keys too, so bindings can name either.
enum class KeyCode : uint8_t {
  None,
  A,
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,
  Alpha0,
  Alpha1,
  Alpha2,
  Alpha3,
  Alpha4,
  Alpha5,
  Alpha6,
  Alpha7,
  Alpha8,
  Alpha9,
  Space,
  LeftShift,
  RightShift,
  LeftControl,
  RightControl,
  LeftAlt,
  RightAlt,
  Escape,
  Return,
  Tab,
  Backspace,
  Delete,
  UpArrow,
  DownArrow,
  LeftArrow,
  RightArrow,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  Mouse0,
  Mouse1,
  Mouse2,
  Count
};
inline constexpr int KeyCodeCount = static_cast<int>(KeyCode::Count);

// "LeftShift", "Alpha1", "Mouse0": the identifier, as recordings write it.
std::string_view KeyCodeName(KeyCode key);
// Accepts the identifier (any case) or the lower-case key name ("escape", "left shift", "1", "mouse 0").
KeyCode KeyCodeFromName(std::string_view name);

// Game-controller buttons; RightTrigger is the analog trigger read as a button.
enum class PadButton : uint8_t {
  A,
  B,
  X,
  Y,
  Back,
  Start,
  LeftShoulder,
  RightShoulder,
  LeftStick,
  RightStick,
  DPadUp,
  DPadDown,
  DPadLeft,
  DPadRight,
  RightTrigger,
  Count
};
inline constexpr int PadButtonCount = static_cast<int>(PadButton::Count);
enum class PadAxis : uint8_t { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };
inline constexpr int PadAxisCount = static_cast<int>(PadAxis::Count);
std::string_view PadButtonName(PadButton b);
std::string_view PadAxisName(PadAxis a);
std::optional<PadButton> PadButtonFromName(std::string_view name);
std::optional<PadAxis> PadAxisFromName(std::string_view name);

enum class TouchPhase : uint8_t { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vec2 position;       // pixels, origin bottom-left
  Vec2 deltaPosition;  // since the previous frame
  TouchPhase phase = TouchPhase::Began;
  bool began = false;  // went down this frame, also when it already lifted again (a quick tap)
};

// One pointer for the UI: the mouse is id 0, each touch is fingerId + 1.
struct PointerState {
  int id = 0;
  Vec2 position;
  Vec2 delta;
  bool held = false;
  bool pressed = false;   // went down this frame
  bool released = false;  // went up this frame
};

enum class InputEventKind : uint8_t {
  KeyDown,
  KeyUp,
  MouseButtonDown,
  MouseButtonUp,
  MouseMove,  // absolute position (pixels, bottom-left origin) and the motion that led there
  Wheel,
  TouchBegan,
  TouchMoved,
  TouchEnded,
  TouchCanceled,
  PadButtonDown,
  PadButtonUp,
  PadAxisMove,  // value in -1..1 (triggers 0..1)
};

// One input happening, applied at the start of frame `frame` (the first frame is 1).
struct InputEvent {
  int64_t frame = 0;
  InputEventKind kind = InputEventKind::KeyDown;
  KeyCode key = KeyCode::None;  // KeyDown/KeyUp
  int button = 0;               // mouse button 0..2, finger id, PadButton or PadAxis index
  Vec2 position;                // mouse or touch position; Wheel: scroll amount
  Vec2 delta;                   // MouseMove motion
  float value = 0.0f;           // PadAxisMove

  bool operator==(const InputEvent&) const = default;

  static InputEvent Key(int64_t frame, KeyCode key, bool down);
  static InputEvent MouseButton(int64_t frame, int button, bool down);
  static InputEvent MouseMove(int64_t frame, Vec2 position, Vec2 delta);
  static InputEvent Wheel(int64_t frame, Vec2 amount);
  static InputEvent TouchEvent(int64_t frame, InputEventKind kind, int fingerId, Vec2 position);
  static InputEvent Pad(int64_t frame, PadButton b, bool down);
  static InputEvent PadMove(int64_t frame, PadAxis a, float value);
};

// The text form of a recording: one event per line, '#' starts a comment line.
//   12 key_down W            12 key_up LeftShift
//   30 mouse_down 0          31 mouse_up 0
//   12 mouse_move 640 360 5 -3   (x y dx dy)
//   13 wheel 0 1
//   44 touch_began 1 100 200     touch_moved / touch_ended / touch_canceled: id x y
//   50 pad_down a   51 pad_up a  52 pad_axis leftx -0.5
std::string FormatInputEvent(const InputEvent& e);
std::string FormatRecording(const std::vector<InputEvent>& events);

struct RecordingParse {
  std::vector<InputEvent> events;
  std::string error;  // empty when the whole text was read; else "line N: ..."
  bool ok() const { return error.empty(); }
};
// No line of a recording is longer than this.
constexpr size_t kMaxRecordingLine = 4096;
RecordingParse ParseRecording(std::string_view text);

}  // namespace kx
