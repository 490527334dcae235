/*
 * Turns queued and live events into the input state of one frame: held, pressed and released
 * flags, axes, touches and pointers. BeginFrame must run once per frame before any query. It
 * clears the one-frame flags, applies queued events and then live ones, and finally derives the
 * smoothed axes and the pointer list. Applied events can go to a history and to a file, stamped
 * with the frame in which they took effect, so that a replay meets them in the same frame. Queries
 * by name translate the name first and report an unknown one once.
 */
#include "engine/input/InputSystem.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/TextFile.h"

namespace kx {
namespace {

// Lands exactly on the target when it is within one step, so the value never overshoots or swings
// around it.
float MoveTowards(float v, float target, float maxStep) {
  if (std::fabs(target - v) <= maxStep) return target;
  return v + (target > v ? maxStep : -maxStep);
}

constexpr size_t Slot(KeyCode k) { return static_cast<size_t>(k); }
constexpr size_t Slot(PadButton b) { return static_cast<size_t>(b); }
constexpr size_t Slot(PadAxis a) { return static_cast<size_t>(a); }

}  // namespace

InputSystem::InputSystem(InputSettings settings) : settings_(settings) {
  touches_.reserve(16);
  // One more than the touches, for the mouse pointer that is always in the list.
  pointers_.reserve(17);
  live_.reserve(64);
}

InputSystem::~InputSystem() { StopRecording(); }

// Frame numbering starts again at 0, so recordings fed afterwards line up. Settings, screen size,
// the live source and an open recording are not touched.
void InputSystem::Reset() {
  held_ = {};
  down_ = {};
  up_ = {};
  padHeld_ = {};
  padDown_ = {};
  padUp_ = {};
  padAxis_ = {};
  anyKeyDown_ = false;
  lastDevice_ = InputDevice::None;
  mousePosition_ = mouseDelta_ = scroll_ = Vec2();
  horizontal_ = vertical_ = 0.0f;
  touches_.clear();
  pointers_.clear();
  feed_.clear();
  feedNext_ = 0;
  history_.clear();
  frame_ = 0;
  lock_ = CursorLockMode::None;
  cursorVisible_ = true;
  quitRequested_ = false;
}

void InputSystem::SetScreenSize(int width, int height) {
  screenWidth_ = std::max(1, width);
  screenHeight_ = std::max(1, height);
}

// Keeps the queue sorted by frame. An event goes behind those of the same frame, so their order of
// arrival holds: with 3, 5, 5 waiting, a new 4 lands after the 3. The search begins at feedNext_,
// so nothing is placed among events already played.
void InputSystem::Feed(const InputEvent& e) {
  if (feed_.empty() || feed_.back().frame <= e.frame) {
    feed_.push_back(e);
    return;
  }
  auto first = feed_.begin() + static_cast<std::ptrdiff_t>(feedNext_);
  auto at = std::upper_bound(first, feed_.end(), e.frame,
                             [](int64_t f, const InputEvent& x) { return f < x.frame; });
  feed_.insert(at, e);
}

void InputSystem::Feed(const std::vector<InputEvent>& events) {
  for (const InputEvent& e : events) Feed(e);
}

// Returns an empty string on success, otherwise the reason. Events are fed after the whole text
// has parsed, so a bad recording adds nothing. They join what is already queued.
std::string InputSystem::LoadReplay(const std::string& path) {
  std::string text, why;
  if (!ReadRegularFile(path, text, why, kMaxRecordingBytes)) return "input recording: " + why;
  RecordingParse parsed = ParseRecording(text);
  if (!parsed.ok()) return "input recording '" + path + "', " + parsed.error;
  Feed(parsed.events);
  return {};
}

std::string InputSystem::StartRecording(const std::string& path) {
  StopRecording();
  auto file = std::make_unique<std::ofstream>(path, std::ios::binary | std::ios::trunc);
  if (!*file) return "cannot write the input recording '" + path + "'";
  *file << "# korvex input recording: frame kind arguments\n";
  // The stream becomes the active recording after it has opened, so a failure here leaves
  // recording off.
  recordFile_ = std::move(file);
  recordPath_ = path;
  recordError_.clear();
  return {};
}

void InputSystem::CheckRecordFile() {
  // A stream stays failed once it has failed. The test on recordError_ keeps the same failure from
  // being logged again each frame.
  if (!recordFile_ || !recordError_.empty() || *recordFile_) return;
  recordError_ =
      "cannot write the input recording '" + recordPath_ + "' (the disk may be full); it is incomplete";
  Log::Error(recordError_);
}

std::string InputSystem::StopRecording() {
  if (!recordFile_) return {};
  // Checked after the flush and again after the close, as either may be the first to meet a full
  // disk. The stored error is returned and cleared together.
  recordFile_->flush();
  CheckRecordFile();
  recordFile_->close();
  CheckRecordFile();
  recordFile_.reset();
  return std::exchange(recordError_, {});
}

void InputSystem::Record(const InputEvent& e) {
  if (keepHistory_) history_.push_back(e);
  if (recordFile_) *recordFile_ << FormatInputEvent(e) << '\n';
}

// Unscaled time, so the axes keep moving while the game's time scale is 0.
void InputSystem::BeginFrame(World& world) { BeginFrame(world.time().unscaledDeltaTime); }

void InputSystem::BeginFrame(float dt) {
  ++frame_;
  ClearFrameFlags();
  // The comparison also takes events whose frame has already passed, so a late one is applied now
  // rather than lost. The copy is restamped with the current frame, which is what gets recorded.
  while (feedNext_ < feed_.size() && feed_[feedNext_].frame <= frame_) {
    InputEvent e = feed_[feedNext_++];
    e.frame = frame_;
    Apply(e);
    Record(e);
  }
  if (source_) {
    live_.clear();
    // The source is pumped even when live input is not accepted. Its events are then dropped and
    // do not pile up for later.
    source_->Pump(*this, live_);
    if (acceptLive_) {
      for (InputEvent& e : live_) {
        e.frame = frame_;
        Apply(e);
        Record(e);
      }
    }
  }
  if (recordFile_) {
    // Flushing each frame hands the lines to the system, so a crash of the program costs little of
    // the recording.
    recordFile_->flush();
    CheckRecordFile();
  }
  // Kept for GetAxisRaw, which scales the look sticks by it.
  lastDt_ = dt;
  UpdateAxes(dt);
  BuildPointers();
}

void InputSystem::ClearFrameFlags() {
  down_ = {};
  up_ = {};
  padDown_ = {};
  padUp_ = {};
  anyKeyDown_ = false;
  mouseDelta_ = Vec2();
  scroll_ = Vec2();
  // An ended or cancelled touch stays visible for the frame in which it ended and is removed at
  // the start of the next.
  std::erase_if(touches_, [](const Touch& t) {
    return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
  });
  // A finger that sends no event this frame stays Stationary; later events overwrite the phase.
  for (Touch& t : touches_) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = Vec2();
    t.began = false;
  }
}

// Flags change on real transitions: a repeated key down while the key is held sets nothing. A
// press and release within one frame leave both down and up set, with held false. Events are
// applied in order, as the result depends on it.
void InputSystem::Apply(const InputEvent& e) {
  switch (e.kind) {
    case InputEventKind::KeyDown:
    case InputEventKind::KeyUp:
    case InputEventKind::MouseButtonDown:
    case InputEventKind::MouseButtonUp: {
      bool mouse = e.kind == InputEventKind::MouseButtonDown || e.kind == InputEventKind::MouseButtonUp;
      bool pressed = e.kind == InputEventKind::KeyDown || e.kind == InputEventKind::MouseButtonDown;
      // Mouse buttons share the key arrays through their key codes, so one path serves both. Codes
      // without a slot give a negative index and are ignored.
      int i = Index(mouse ? MouseKey(e.button) : e.key);
      if (i < 0) return;
      auto s = static_cast<size_t>(i);
      if (pressed && !held_[s]) {
        held_[s] = true;
        down_[s] = true;
        anyKeyDown_ = true;
        lastDevice_ = InputDevice::KeyboardMouse;
      } else if (!pressed && held_[s]) {
        held_[s] = false;
        up_[s] = true;
      }
      return;
    }
    case InputEventKind::MouseMove:
      // Deltas add up over the frame. While the cursor is locked the position is pinned to the
      // middle of the screen, (960, 540) at 1920 by 1080, and the delta alone tells of motion.
      mouseDelta_ += e.delta;
      mousePosition_ = lock_ == CursorLockMode::Locked ? Vec2(static_cast<float>(screenWidth_) * 0.5f,
                                                              static_cast<float>(screenHeight_) * 0.5f)
                                                       : e.position;
      return;
    case InputEventKind::Wheel:
      // Wheel events carry their scroll amount in the position field.
      scroll_ += e.position;
      return;
    case InputEventKind::TouchBegan: {
      auto it = std::find_if(touches_.begin(), touches_.end(),
                             [&](const Touch& t) { return t.fingerId == e.button; });
      Touch t{e.button, e.position, Vec2(), TouchPhase::Began, true};
      lastDevice_ = InputDevice::Touch;
      // A finger id that is already listed is replaced, so an id appears once in the list.
      if (it != touches_.end())
        *it = t;
      else
        touches_.push_back(t);
      return;
    }
    case InputEventKind::TouchMoved:
    case InputEventKind::TouchEnded:
    case InputEventKind::TouchCanceled: {
      auto it = std::find_if(touches_.begin(), touches_.end(),
                             [&](const Touch& t) { return t.fingerId == e.button; });
      if (it == touches_.end()) return;
      // Measured from the last known position, so moves add up: from 10 to 14 and then 20 gives 4
      // + 6 = 10.
      it->deltaPosition += e.position - it->position;
      it->position = e.position;
      // A move in the frame of the touch's start keeps the phase Began, so the start is not
      // hidden. An end does replace it, but the began flag stays set and BuildPointers still
      // reports the press.
      if (e.kind == InputEventKind::TouchEnded)
        it->phase = TouchPhase::Ended;
      else if (e.kind == InputEventKind::TouchCanceled)
        it->phase = TouchPhase::Canceled;
      else if (it->phase != TouchPhase::Began)
        it->phase = TouchPhase::Moved;
      return;
    }
    case InputEventKind::PadButtonDown:
    case InputEventKind::PadButtonUp: {
      if (e.button < 0 || e.button >= PadButtonCount) return;
      auto s = static_cast<size_t>(e.button);
      bool pressed = e.kind == InputEventKind::PadButtonDown;
      if (pressed && !padHeld_[s]) {
        padHeld_[s] = padDown_[s] = true;
        anyKeyDown_ = true;
        lastDevice_ = InputDevice::Pad;
      } else if (!pressed && padHeld_[s]) {
        padHeld_[s] = false;
        padUp_[s] = true;
      }
      return;
    }
    case InputEventKind::PadAxisMove: {
      if (e.button < 0 || e.button >= PadAxisCount) return;
      padAxis_[static_cast<size_t>(e.button)] = e.value;
      // Noise inside the dead zone is stored but does not make the pad the last used device.
      if (std::fabs(e.value) >= settings_.stickDeadZone) lastDevice_ = InputDevice::Pad;
      if (e.button == static_cast<int>(PadAxis::RightTrigger)) {
        // The trigger doubles as a button, crossing the threshold like a press.
        bool over = e.value >= settings_.triggerThreshold;
        InputEvent b = InputEvent::Pad(e.frame, PadButton::RightTrigger, over);
        // Compared with the held flag, so just a crossing counts. The inner call takes the button
        // branch and recurses no further. The made-up event is not recorded, since replaying the
        // axis event creates it again.
        if (over != padHeld_[Slot(PadButton::RightTrigger)]) Apply(b);
      }
      return;
    }
  }
}

// Opposite keys cancel to 0, and holding both keys of one direction still gives 1.
float InputSystem::RawKeyAxis(KeyCode pos, KeyCode neg, KeyCode altPos, KeyCode altNeg) const {
  float v = 0.0f;
  if (held_[Slot(pos)] || held_[Slot(altPos)]) v += 1.0f;
  if (held_[Slot(neg)] || held_[Slot(altNeg)]) v -= 1.0f;
  return v;
}

float InputSystem::StickValue(PadAxis a) const {
  float v = padAxis_[Slot(a)];
  // Values beyond the dead zone pass unscaled, so with a zone of 0.2 the output jumps from 0 to
  // 0.2.
  return std::fabs(v) < settings_.stickDeadZone ? 0.0f : v;
}

void InputSystem::UpdateAxes(float dt) {
  auto smooth = [&](float& v, float target) {
    if (target != 0.0f) {
      if (v != 0.0f && (v > 0.0f) != (target > 0.0f)) v = 0.0f;  // snap through zero
      // With a sensitivity of 3 and a frame of 0.02 s the axis moves 0.06 per frame towards the
      // key's direction. After a reversal it starts from 0, not from the old side. With no key
      // held, axisGravity sets the pace back to 0.
      v = MoveTowards(v, target, settings_.axisSensitivity * dt);
    } else {
      v = MoveTowards(v, 0.0f, settings_.axisGravity * dt);
    }
  };
  smooth(horizontal_, RawKeyAxis(KeyCode::D, KeyCode::A, KeyCode::RightArrow, KeyCode::LeftArrow));
  smooth(vertical_, RawKeyAxis(KeyCode::W, KeyCode::S, KeyCode::UpArrow, KeyCode::DownArrow));
}

// Runs after the events so that mouse and touches reflect this frame. The mouse is first with id
// 0, and fingers take their id plus 1, so finger 0 does not collide with it.
void InputSystem::BuildPointers() {
  pointers_.clear();
  PointerState mouse;
  mouse.id = 0;
  mouse.position = mousePosition_;
  mouse.delta = mouseDelta_;
  mouse.held = held_[Slot(KeyCode::Mouse0)];
  mouse.pressed = down_[Slot(KeyCode::Mouse0)];
  mouse.released = up_[Slot(KeyCode::Mouse0)];
  pointers_.push_back(mouse);
  for (const Touch& t : touches_) {
    PointerState p;
    p.id = t.fingerId + 1;
    p.position = t.position;
    p.delta = t.deltaPosition;
    bool gone = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    p.held = !gone;
    p.pressed = t.began;
    p.released = gone;
    pointers_.push_back(p);
  }
}

// Queries tend to repeat every frame, so a name is logged once per kind. The kind is part of the
// key, so the same word can be reported both as an axis and as a button.
void InputSystem::ReportUnknown(std::string_view what, std::string_view name) const {
  std::string key = std::string(what) + ':' + std::string(name);
  if (std::find(reported_.begin(), reported_.end(), key) != reported_.end()) return;
  reported_.push_back(key);
  Log::Error("Input: unknown " + std::string(what) + " '" + std::string(name) + "'");
}

KeyCode InputSystem::NamedKey(std::string_view name) const {
  KeyCode k = KeyCodeFromName(name);
  if (k == KeyCode::None) ReportUnknown("key name", name);
  return k;
}

bool InputSystem::GetKey(std::string_view name) const { return GetKey(NamedKey(name)); }
bool InputSystem::GetKeyDown(std::string_view name) const { return GetKeyDown(NamedKey(name)); }
bool InputSystem::GetKeyUp(std::string_view name) const { return GetKeyUp(NamedKey(name)); }

bool InputSystem::AnyKey() const {
  // Looks at held pad buttons as well as keys and mouse buttons, which share held_.
  return std::find(held_.begin(), held_.end(), true) != held_.end() ||
         std::find(padHeld_.begin(), padHeld_.end(), true) != padHeld_.end();
}

InputSystem::AxisId InputSystem::FindAxis(std::string_view name) const {
  if (name == "Horizontal") return AxisId::Horizontal;
  if (name == "Vertical") return AxisId::Vertical;
  if (name == "Mouse X") return AxisId::MouseX;
  if (name == "Mouse Y") return AxisId::MouseY;
  if (name == "Mouse ScrollWheel") return AxisId::Scroll;
  ReportUnknown("axis", name);
  return AxisId::Unknown;
}

InputSystem::ButtonId InputSystem::FindButton(std::string_view name) const {
  if (name == "Fire1" || name == "Fire") return ButtonId::Fire1;
  if (name == "Jump") return ButtonId::Jump;
  if (name == "Run") return ButtonId::Run;
  ReportUnknown("button", name);
  return ButtonId::Unknown;
}

float InputSystem::GetAxis(std::string_view name) const {
  AxisId a = FindAxis(name);
  if (a == AxisId::Horizontal || a == AxisId::Vertical) {
    // A deflected stick wins over the keyboard; sticks are already analog.
    float stick = StickValue(a == AxisId::Horizontal ? PadAxis::LeftX : PadAxis::LeftY);
    if (stick != 0.0f) return stick;
    return a == AxisId::Horizontal ? horizontal_ : vertical_;
  }
  // Mouse and scroll axes are not smoothed. An unknown name is looked up a second time there, but
  // the report is not repeated.
  return GetAxisRaw(name);
}

float InputSystem::GetAxisRaw(std::string_view name) const {
  switch (FindAxis(name)) {
    case AxisId::Horizontal: {
      float stick = StickValue(PadAxis::LeftX);
      return stick != 0.0f ? stick
                           : RawKeyAxis(KeyCode::D, KeyCode::A, KeyCode::RightArrow, KeyCode::LeftArrow);
    }
    case AxisId::Vertical: {
      float stick = StickValue(PadAxis::LeftY);
      return stick != 0.0f ? stick : RawKeyAxis(KeyCode::W, KeyCode::S, KeyCode::UpArrow, KeyCode::DownArrow);
    }
    case AxisId::MouseX:
      // Mouse motion is already an amount per frame, while a stick is a rate and needs the frame
      // time: 0.5 at a rate of 100 over 0.02 s adds 1. Both sources add up.
      return mouseDelta_.x * settings_.mouseSensitivity +
             StickValue(PadAxis::RightX) * settings_.stickLookRate * lastDt_;
    case AxisId::MouseY:
      return mouseDelta_.y * settings_.mouseSensitivity +
             StickValue(PadAxis::RightY) * settings_.stickLookRate * lastDt_;
    case AxisId::Scroll:
      return scroll_.y * settings_.mouseSensitivity;
    case AxisId::Unknown:
      break;
  }
  return 0.0f;
}

// A virtual button in one set of key and pad flags: held, pressed this frame or released this frame.
bool InputSystem::ButtonIn(std::string_view name, const std::array<bool, KeyCodeCount>& keys,
                           const std::array<bool, PadButtonCount>& pad) const {
  // The caller picks the flag arrays, so held, pressed and released share one mapping of names to
  // keys. An unknown name answers false.
  switch (FindButton(name)) {
    case ButtonId::Fire1:
      return keys[Slot(settings_.fireKey)] || keys[Slot(KeyCode::LeftControl)] ||
             pad[Slot(PadButton::RightTrigger)];
    case ButtonId::Jump:
      return keys[Slot(settings_.jumpKey)] || pad[Slot(PadButton::A)];
    case ButtonId::Run:
      return keys[Slot(settings_.runKey)];
    case ButtonId::Unknown:
      break;
  }
  return false;
}

bool InputSystem::GetButton(std::string_view name) const { return ButtonIn(name, held_, padHeld_); }
bool InputSystem::GetButtonDown(std::string_view name) const { return ButtonIn(name, down_, padDown_); }
bool InputSystem::GetButtonUp(std::string_view name) const { return ButtonIn(name, up_, padUp_); }

Touch InputSystem::GetTouch(int i) const {
  // An index out of range gives a default Touch instead of reading past the list.
  if (i < 0 || i >= TouchCount()) return Touch{};
  return touches_[static_cast<size_t>(i)];
}

}  // namespace kx
