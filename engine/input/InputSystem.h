#pragma once
// Input state for one frame: keys, mouse, axes, named buttons, touches, controller and cursor.
//
// Events reach the state only at the start of a frame (BeginFrame), from two front ends: the
// scripted feed (tests, replays, headless runs) and an optional live source (the SDL backend).
// Everything applied is what a recording writes, so a replay reproduces the run.
#include <array>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/InputTypes.h"
#include "engine/scene/World.h"

namespace kx {

enum class CursorLockMode { None, Locked, Confined };

// Which kind of device the player used last.
enum class InputDevice : uint8_t { None, KeyboardMouse, Touch, Pad };

class InputSystem;

// A live producer of events (the SDL backend). Pump appends this frame's events to `out`.
class InputSource {
 public:
  virtual ~InputSource() = default;
  virtual void Pump(InputSystem& input, std::vector<InputEvent>& out) = 0;
};

// Tuning of the keyboard axes and the controller look.
struct InputSettings {
  float axisSensitivity = 3.0f;  // units per second toward the pressed direction
  float axisGravity = 3.0f;      // units per second back to zero
  float mouseSensitivity = 0.1f;
  float stickDeadZone = 0.19f;
  float stickLookRate = 60.0f;  // "Mouse X/Y" per second at full right-stick deflection
  float triggerThreshold = 0.5f;
  // The keyboard keys behind the virtual buttons: "Jump", "Run" and "Fire1" (which also answers
  // to Left Ctrl and the right trigger). A game with its own key bindings sets them.
  KeyCode jumpKey = KeyCode::Space;
  KeyCode runKey = KeyCode::LeftShift;
  KeyCode fireKey = KeyCode::Mouse0;
};

class InputSystem : public Subsystem {
 public:
  explicit InputSystem(InputSettings settings = {});
  ~InputSystem() override;

  void BeginFrame(World& world) override;
  // The same frame start without a world (dt in unscaled seconds).
  void BeginFrame(float dt);

  // The frame being played: 1 during the first frame.
  int64_t Frame() const { return frame_; }

  // Scripted feed. Events of past frames still due are applied at the next frame start.
  void Feed(const InputEvent& e);
  void Feed(const std::vector<InputEvent>& events);
  // Reads a recording file into the feed; returns an error naming the file and line, or "".
  std::string LoadReplay(const std::string& path);

  // Appends every applied event to `path` as it happens; returns an error, or "".
  std::string StartRecording(const std::string& path);
  // Finishes the file; returns why some of it could not be written (a full disk), or "".
  std::string StopRecording();
  // Recordings and their lines are bounded, so that a wrong file cannot eat all memory.
  static constexpr size_t kMaxRecordingBytes = 256u * 1024u * 1024u;
  // Applied events kept in memory while keepHistory is set (tests, and the file writer).
  void SetKeepHistory(bool keep) { keepHistory_ = keep; }
  const std::vector<InputEvent>& History() const { return history_; }

  // The live source is not owned. With acceptLive false (a replay) its events are dropped.
  void SetSource(InputSource* source) { source_ = source; }
  void SetAcceptLiveInput(bool accept) { acceptLive_ = accept; }

  // Window size in pixels: used for the locked-cursor centre and touch coordinates.
  void SetScreenSize(int width, int height);
  int ScreenWidth() const { return screenWidth_; }
  int ScreenHeight() const { return screenHeight_; }

  // Keys (mouse buttons are Mouse0..Mouse2).
  bool GetKey(KeyCode k) const { return Index(k) >= 0 && held_[Index(k)]; }
  bool GetKeyDown(KeyCode k) const { return Index(k) >= 0 && down_[Index(k)]; }
  bool GetKeyUp(KeyCode k) const { return Index(k) >= 0 && up_[Index(k)]; }
  // By name ("escape", "space", "a", "1", "left shift"); an unknown name is logged once.
  bool GetKey(std::string_view name) const;
  bool GetKeyDown(std::string_view name) const;
  bool GetKeyUp(std::string_view name) const;
  bool AnyKey() const;
  bool AnyKeyDown() const { return anyKeyDown_; }

  bool GetMouseButton(int button) const { return GetKey(MouseKey(button)); }
  bool GetMouseButtonDown(int button) const { return GetKeyDown(MouseKey(button)); }
  bool GetMouseButtonUp(int button) const { return GetKeyUp(MouseKey(button)); }
  Vec2 MousePosition() const { return mousePosition_; }
  Vec2 MouseDelta() const { return mouseDelta_; }
  Vec2 MouseScrollDelta() const { return scroll_; }

  // "Horizontal", "Vertical" (smoothed), "Mouse X", "Mouse Y", "Mouse ScrollWheel".
  float GetAxis(std::string_view name) const;
  float GetAxisRaw(std::string_view name) const;
  // "Fire1", "Fire", "Jump".
  bool GetButton(std::string_view name) const;
  bool GetButtonDown(std::string_view name) const;
  bool GetButtonUp(std::string_view name) const;

  int TouchCount() const { return static_cast<int>(touches_.size()); }
  // A neutral touch when i is out of range.
  Touch GetTouch(int i) const;
  const std::vector<Touch>& Touches() const { return touches_; }
  const std::vector<PointerState>& Pointers() const { return pointers_; }

  bool GetPadButton(PadButton b) const { return padHeld_[static_cast<size_t>(b)]; }
  bool GetPadButtonDown(PadButton b) const { return padDown_[static_cast<size_t>(b)]; }
  bool GetPadButtonUp(PadButton b) const { return padUp_[static_cast<size_t>(b)]; }
  float GetPadAxis(PadAxis a) const { return padAxis_[static_cast<size_t>(a)]; }

  // The device of the latest deliberate input: a key or mouse button pressed, a finger put down, a
  // pad button pressed or a stick or trigger pushed past the dead zone. Mouse moves and a stick
  // resting inside its dead zone do not count, so neither drift nor a nudged mouse switches devices.
  InputDevice LastDevice() const { return lastDevice_; }

  CursorLockMode CursorLock() const { return lock_; }
  void SetCursorLock(CursorLockMode m) { lock_ = m; }
  bool CursorVisible() const { return cursorVisible_; }
  void SetCursorVisible(bool v) { cursorVisible_ = v; }

  // Set by the live source when the platform asks the game to quit.
  bool QuitRequested() const { return quitRequested_; }
  void SetQuitRequested(bool q) { quitRequested_ = q; }

  const InputSettings& Settings() const { return settings_; }
  void SetSettings(const InputSettings& settings) { settings_ = settings; }

  // Clears all state and the feed (a new run in the same system).
  void Reset();

 private:
  enum class AxisId { Horizontal, Vertical, MouseX, MouseY, Scroll, Unknown };
  enum class ButtonId { Fire1, Jump, Run, Unknown };
  static int Index(KeyCode k) {
    int i = static_cast<int>(k);
    return i > 0 && i < KeyCodeCount ? i : -1;
  }
  static KeyCode MouseKey(int button) {
    return button >= 0 && button <= 2 ? static_cast<KeyCode>(static_cast<int>(KeyCode::Mouse0) + button)
                                      : KeyCode::None;
  }
  AxisId FindAxis(std::string_view name) const;
  ButtonId FindButton(std::string_view name) const;
  bool ButtonIn(std::string_view name, const std::array<bool, KeyCodeCount>& keys,
                const std::array<bool, PadButtonCount>& pad) const;
  void ReportUnknown(std::string_view what, std::string_view name) const;
  KeyCode NamedKey(std::string_view name) const;

  void ClearFrameFlags();
  void Apply(const InputEvent& e);
  void UpdateAxes(float dt);
  void BuildPointers();
  float RawKeyAxis(KeyCode pos, KeyCode neg, KeyCode altPos, KeyCode altNeg) const;
  float StickValue(PadAxis a) const;
  void Record(const InputEvent& e);

  InputSettings settings_;
  int64_t frame_ = 0;
  float lastDt_ = 0.0f;
  std::array<bool, KeyCodeCount> held_{}, down_{}, up_{};
  std::array<bool, PadButtonCount> padHeld_{}, padDown_{}, padUp_{};
  std::array<float, PadAxisCount> padAxis_{};
  bool anyKeyDown_ = false;
  InputDevice lastDevice_ = InputDevice::None;
  Vec2 mousePosition_;
  Vec2 mouseDelta_;
  Vec2 scroll_;
  float horizontal_ = 0.0f, vertical_ = 0.0f;
  std::vector<Touch> touches_;
  std::vector<PointerState> pointers_;
  bool mousePressed_ = false, mouseReleased_ = false;

  std::vector<InputEvent> feed_;  // sorted by frame
  size_t feedNext_ = 0;
  std::vector<InputEvent> live_;
  InputSource* source_ = nullptr;
  bool acceptLive_ = true;

  bool keepHistory_ = false;
  std::vector<InputEvent> history_;
  std::unique_ptr<std::ofstream> recordFile_;
  std::string recordPath_;
  std::string recordError_;
  void CheckRecordFile();

  int screenWidth_ = 1280, screenHeight_ = 720;
  CursorLockMode lock_ = CursorLockMode::None;
  bool cursorVisible_ = true;
  bool quitRequested_ = false;
  mutable std::vector<std::string> reported_;
};

}  // namespace kx
