/*
 * Converts input events to and from the one-line text form used by recordings, and maps keys,
 * controller buttons and axes to and from their names. The name tables serve both directions, so a
 * word written by FormatInputEvent is found again through the same entry in ParseRecording. The
 * InputEvent factories reuse `button` and `position` for several kinds, and the formatter and the
 * parser must agree with them on which field holds what. No state is kept between calls. Parsing
 * stops at the first bad line and hands back an error with no events.
 */
#include "engine/input/InputTypes.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace kx {
namespace {

// Recordings are written with `id`, while lookups accept either spelling.
struct KeyName {
  std::string_view id;
  std::string_view name;  // the lower-case name scripts use
};

// Indexed by the numeric KeyCode, so the rows must stay in enum order. A surplus row fails to
// compile, but a missing one silently leaves empty names at the end of the array.
constexpr std::array<KeyName, KeyCodeCount> kKeyNames = {{
    {"None", "none"},
    {"A", "a"},
    {"B", "b"},
    {"C", "c"},
    {"D", "d"},
    {"E", "e"},
    {"F", "f"},
    {"G", "g"},
    {"H", "h"},
    {"I", "i"},
    {"J", "j"},
    {"K", "k"},
    {"L", "l"},
    {"M", "m"},
    {"N", "n"},
    {"O", "o"},
    {"P", "p"},
    {"Q", "q"},
    {"R", "r"},
    {"S", "s"},
    {"T", "t"},
    {"U", "u"},
    {"V", "v"},
    {"W", "w"},
    {"X", "x"},
    {"Y", "y"},
    {"Z", "z"},
    {"Alpha0", "0"},
    {"Alpha1", "1"},
    {"Alpha2", "2"},
    {"Alpha3", "3"},
    {"Alpha4", "4"},
    {"Alpha5", "5"},
    {"Alpha6", "6"},
    {"Alpha7", "7"},
    {"Alpha8", "8"},
    {"Alpha9", "9"},
    {"Space", "space"},
    {"LeftShift", "left shift"},
    {"RightShift", "right shift"},
    {"LeftControl", "left ctrl"},
    {"RightControl", "right ctrl"},
    {"LeftAlt", "left alt"},
    {"RightAlt", "right alt"},
    {"Escape", "escape"},
    {"Return", "return"},
    {"Tab", "tab"},
    {"Backspace", "backspace"},
    {"Delete", "delete"},
    {"UpArrow", "up"},
    {"DownArrow", "down"},
    {"LeftArrow", "left"},
    {"RightArrow", "right"},
    {"F1", "f1"},
    {"F2", "f2"},
    {"F3", "f3"},
    {"F4", "f4"},
    {"F5", "f5"},
    {"F6", "f6"},
    {"F7", "f7"},
    {"F8", "f8"},
    {"F9", "f9"},
    {"F10", "f10"},
    {"F11", "f11"},
    {"F12", "f12"},
    {"Mouse0", "mouse 0"},
    {"Mouse1", "mouse 1"},
    {"Mouse2", "mouse 2"},
}};

// The position in the list is the PadButton value. Reordering these words would change which
// button an existing recording presses.
constexpr std::array<std::string_view, PadButtonCount> kPadButtonNames = {
    "a",         "b",          "x",    "y",      "back",   "start",   "leftshoulder", "rightshoulder",
    "leftstick", "rightstick", "dpup", "dpdown", "dpleft", "dpright", "righttrigger"};
constexpr std::array<std::string_view, PadAxisCount> kPadAxisNames = {
    "leftx", "lefty", "rightx", "righty", "lefttrigger", "righttrigger"};

// Folds only ASCII letters, independent of the locale; other bytes must match exactly. "LeftShift"
// equals "leftshift" but not "left shift", as the lengths 9 and 10 differ, which is why the key
// table carries both spellings.
bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Shortest text that reads back as the same float.
std::string FormatFloat(float v) {
  char buf[32];
  // to_chars ignores the locale, so the decimal point is '.' on every machine. It writes no
  // terminating zero, hence the string is built from the range up to `end`.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

struct EventKindName {
  InputEventKind kind;
  std::string_view name;
};
// Searched by value, so the row order is free. A new event kind needs a row here, a larger array
// size, and a case in the switches of both FormatInputEvent and ParseRecording.
constexpr std::array<EventKindName, 13> kEventNames = {{
    {InputEventKind::KeyDown, "key_down"},
    {InputEventKind::KeyUp, "key_up"},
    {InputEventKind::MouseButtonDown, "mouse_down"},
    {InputEventKind::MouseButtonUp, "mouse_up"},
    {InputEventKind::MouseMove, "mouse_move"},
    {InputEventKind::Wheel, "wheel"},
    {InputEventKind::TouchBegan, "touch_began"},
    {InputEventKind::TouchMoved, "touch_moved"},
    {InputEventKind::TouchEnded, "touch_ended"},
    {InputEventKind::TouchCanceled, "touch_canceled"},
    {InputEventKind::PadButtonDown, "pad_down"},
    {InputEventKind::PadButtonUp, "pad_up"},
    {InputEventKind::PadAxisMove, "pad_axis"},
}};

std::string_view EventKindToName(InputEventKind k) {
  for (const auto& e : kEventNames)
    if (e.kind == k) return e.name;
  // Matches no row of the table, so a line written with it is refused on reading as an unknown
  // kind.
  return "?";
}

// The words are views into `line`, so they are valid only as long as its text. Treating '\r' as a
// blank lets files with Windows line endings parse the same way.
std::vector<std::string_view> SplitWords(std::string_view line) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    // Trailing blanks leave `start` at the end of the line, and this test keeps that from adding
    // an empty word. ParseRecording relies on it when it reads the first character of w[0].
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

bool ParseInt(std::string_view s, int64_t& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  // The whole word must be used up: "12a" yields 12 but stops at the 'a' and fails. An empty word
  // and a number too large for 64 bits fail through `ec`.
  return ec == std::errc() && p == s.data() + s.size();
}

bool ParseFloat(std::string_view s, float& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  // from_chars also accepts "inf" and "nan", so finiteness is checked separately to keep such
  // values out of the input state.
  return ec == std::errc() && p == s.data() + s.size() && std::isfinite(out);
}

}  // namespace

std::string_view KeyCodeName(KeyCode key) {
  int i = static_cast<int>(key);
  return i >= 0 && i < KeyCodeCount ? kKeyNames[static_cast<size_t>(i)].id : "None";
}

KeyCode KeyCodeFromName(std::string_view name) {
  // Starts at 1 to skip the None row, because None is the result for "not found". A caller
  // therefore cannot tell the text "none" from an unknown name.
  for (int i = 1; i < KeyCodeCount; ++i) {
    const KeyName& k = kKeyNames[static_cast<size_t>(i)];
    if (EqualsNoCase(name, k.id) || EqualsNoCase(name, k.name)) return static_cast<KeyCode>(i);
  }
  // An extra spelling accepted on input only; recordings write this key as "Return".
  if (EqualsNoCase(name, "enter")) return KeyCode::Return;
  return KeyCode::None;
}

std::string_view PadButtonName(PadButton b) {
  int i = static_cast<int>(b);
  return i >= 0 && i < PadButtonCount ? kPadButtonNames[static_cast<size_t>(i)] : "?";
}
std::string_view PadAxisName(PadAxis a) {
  int i = static_cast<int>(a);
  return i >= 0 && i < PadAxisCount ? kPadAxisNames[static_cast<size_t>(i)] : "?";
}
// Returns an optional because index 0 is a real button ("a") and the list has no value meaning
// "none".
std::optional<PadButton> PadButtonFromName(std::string_view name) {
  for (int i = 0; i < PadButtonCount; ++i)
    if (EqualsNoCase(name, kPadButtonNames[static_cast<size_t>(i)])) return static_cast<PadButton>(i);
  return std::nullopt;
}
std::optional<PadAxis> PadAxisFromName(std::string_view name) {
  for (int i = 0; i < PadAxisCount; ++i)
    if (EqualsNoCase(name, kPadAxisNames[static_cast<size_t>(i)])) return static_cast<PadAxis>(i);
  return std::nullopt;
}

InputEvent InputEvent::Key(int64_t frame, KeyCode key, bool down) {
  InputEvent e;
  e.frame = frame;
  e.kind = down ? InputEventKind::KeyDown : InputEventKind::KeyUp;
  e.key = key;
  return e;
}
InputEvent InputEvent::MouseButton(int64_t frame, int button, bool down) {
  InputEvent e;
  e.frame = frame;
  e.kind = down ? InputEventKind::MouseButtonDown : InputEventKind::MouseButtonUp;
  e.button = button;
  return e;
}
InputEvent InputEvent::MouseMove(int64_t frame, Vec2 position, Vec2 delta) {
  InputEvent e;
  e.frame = frame;
  e.kind = InputEventKind::MouseMove;
  e.position = position;
  e.delta = delta;
  return e;
}
InputEvent InputEvent::Wheel(int64_t frame, Vec2 amount) {
  InputEvent e;
  e.frame = frame;
  e.kind = InputEventKind::Wheel;
  // The scroll amount travels in `position`, not `delta`; code that reads a Wheel event must take
  // it from there.
  e.position = amount;
  return e;
}
// `kind` is stored unchecked and must be one of the four touch kinds. The finger id shares the
// `button` field with mouse and controller buttons.
InputEvent InputEvent::TouchEvent(int64_t frame, InputEventKind kind, int fingerId, Vec2 position) {
  InputEvent e;
  e.frame = frame;
  e.kind = kind;
  e.button = fingerId;
  e.position = position;
  return e;
}
InputEvent InputEvent::Pad(int64_t frame, PadButton b, bool down) {
  InputEvent e;
  e.frame = frame;
  e.kind = down ? InputEventKind::PadButtonDown : InputEventKind::PadButtonUp;
  e.button = static_cast<int>(b);
  return e;
}
InputEvent InputEvent::PadMove(int64_t frame, PadAxis a, float value) {
  InputEvent e;
  e.frame = frame;
  e.kind = InputEventKind::PadAxisMove;
  // The axis index also goes into `button`, so its meaning depends on `kind`.
  e.button = static_cast<int>(a);
  e.value = value;
  return e;
}

// Produces one line without a newline. A LeftShift press in frame 12 becomes "12 key_down
// LeftShift". The argument order in each case must match what ParseRecording reads for that kind.
std::string FormatInputEvent(const InputEvent& e) {
  std::string s = std::to_string(e.frame);
  s += ' ';
  s += EventKindToName(e.kind);
  s += ' ';
  switch (e.kind) {
    case InputEventKind::KeyDown:
    case InputEventKind::KeyUp:
      s += KeyCodeName(e.key);
      break;
    case InputEventKind::MouseButtonDown:
    case InputEventKind::MouseButtonUp:
      s += std::to_string(e.button);
      break;
    case InputEventKind::MouseMove:
      s += FormatFloat(e.position.x) + ' ' + FormatFloat(e.position.y) + ' ' + FormatFloat(e.delta.x) + ' ' +
           FormatFloat(e.delta.y);
      break;
    case InputEventKind::Wheel:
      s += FormatFloat(e.position.x) + ' ' + FormatFloat(e.position.y);
      break;
    case InputEventKind::TouchBegan:
    case InputEventKind::TouchMoved:
    case InputEventKind::TouchEnded:
    case InputEventKind::TouchCanceled:
      s += std::to_string(e.button) + ' ' + FormatFloat(e.position.x) + ' ' + FormatFloat(e.position.y);
      break;
    case InputEventKind::PadButtonDown:
    case InputEventKind::PadButtonUp:
      s += PadButtonName(static_cast<PadButton>(e.button));
      break;
    case InputEventKind::PadAxisMove:
      // PadAxisName returns a view, which cannot be joined with '+', so it is turned into a string
      // first.
      s += std::string(PadAxisName(static_cast<PadAxis>(e.button))) + ' ' + FormatFloat(e.value);
      break;
  }
  return s;
}

std::string FormatRecording(const std::vector<InputEvent>& events) {
  // The leading '#' makes the parser skip this line. An empty event list still gives a file with
  // this header.
  std::string out = "# korvex input recording: frame kind arguments\n";
  for (const InputEvent& e : events) {
    out += FormatInputEvent(e);
    out += '\n';
  }
  return out;
}

// Returns the events in file order, or an error naming the line. Blank lines and '#' lines are
// skipped but still counted, so the reported number matches a text editor. Empty text gives no
// events and no error.
RecordingParse ParseRecording(std::string_view text) {
  RecordingParse result;
  int lineNo = 0;
  int64_t lastFrame = 0;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++lineNo;
    // Checked before the line is split or passed to `fail`, which quotes the whole line, so an
    // oversized line is never copied into the message.
    if (line.size() > kMaxRecordingLine) {
      result.error = "line " + std::to_string(lineNo) + ": longer than " + std::to_string(kMaxRecordingLine) +
                     " characters; this is not an input recording";
      result.events.clear();
      return result;
    }
    auto fail = [&](const std::string& why) {
      result.error = "line " + std::to_string(lineNo) + ": " + why + " in \"" + std::string(line) + "\"";
      // Drops the events already read, so a caller never plays part of a broken recording.
      result.events.clear();
      return result;
    };
    std::vector<std::string_view> w = SplitWords(line);
    if (w.empty() || w[0][0] == '#') {
      if (end == text.size()) break;
      continue;
    }
    InputEvent e;
    if (!ParseInt(w[0], e.frame) || e.frame < 0) return fail("the frame number is not a whole number >= 0");
    // Equal frames are allowed, since several events can share one: 5, 5, 7 passes, while 5, 4 is
    // refused. This keeps the result sorted by frame.
    if (e.frame < lastFrame)
      return fail("frame " + std::to_string(e.frame) + " comes after frame " + std::to_string(lastFrame));
    lastFrame = e.frame;
    if (w.size() < 2) return fail("the event kind is missing");
    bool known = false;
    // Event kinds are compared exactly, unlike key and controller names, so "Key_Down" is unknown.
    for (const auto& k : kEventNames)
      if (w[1] == k.name) {
        e.kind = k.kind;
        known = true;
      }
    if (!known) return fail("unknown event kind '" + std::string(w[1]) + "'");
    // The frame and the kind take the first two words, so mouse_move with 4 arguments needs 6
    // words. Each case must pass this test before it reads w[2] or beyond.
    auto args = [&](size_t n) { return w.size() == n + 2; };
    auto argCountError = [&](size_t n) {
      return fail(std::string(w[1]) + " takes " + std::to_string(n) + " argument" + (n == 1 ? "" : "s") +
                  ", got " + std::to_string(w.size() - 2));
    };
    // `i` counts arguments from 0, so floatArg(1, ...) reads w[3].
    auto floatArg = [&](size_t i, float& out) { return ParseFloat(w[i + 2], out); };
    switch (e.kind) {
      case InputEventKind::KeyDown:
      case InputEventKind::KeyUp:
        if (!args(1)) return argCountError(1);
        e.key = KeyCodeFromName(w[2]);
        // A written "None" is refused too, as its lookup gives the same result as an unknown key.
        if (e.key == KeyCode::None) return fail("unknown key '" + std::string(w[2]) + "'");
        break;
      case InputEventKind::MouseButtonDown:
      case InputEventKind::MouseButtonUp: {
        if (!args(1)) return argCountError(1);
        int64_t b = 0;
        // Parsed as 64 bits and range-checked before narrowing, so a huge number cannot wrap
        // around into a valid button.
        if (!ParseInt(w[2], b) || b < 0 || b > 2) return fail("the mouse button must be 0, 1 or 2");
        e.button = static_cast<int>(b);
        break;
      }
      case InputEventKind::MouseMove:
        if (!args(4)) return argCountError(4);
        if (!floatArg(0, e.position.x) || !floatArg(1, e.position.y) || !floatArg(2, e.delta.x) ||
            !floatArg(3, e.delta.y))
          return fail("mouse_move needs four numbers: x y dx dy");
        break;
      case InputEventKind::Wheel:
        if (!args(2)) return argCountError(2);
        if (!floatArg(0, e.position.x) || !floatArg(1, e.position.y)) return fail("wheel needs two numbers");
        break;
      case InputEventKind::TouchBegan:
      case InputEventKind::TouchMoved:
      case InputEventKind::TouchEnded:
      case InputEventKind::TouchCanceled: {
        if (!args(3)) return argCountError(3);
        int64_t id = 0;
        if (!ParseInt(w[2], id) || id < 0 || id > 1000)
          return fail("the finger id must be a whole number 0..1000");
        e.button = static_cast<int>(id);
        // Argument 0 is the finger id, so the coordinates start at argument 1.
        if (!floatArg(1, e.position.x) || !floatArg(2, e.position.y))
          return fail("the touch position is not two numbers");
        break;
      }
      case InputEventKind::PadButtonDown:
      case InputEventKind::PadButtonUp: {
        if (!args(1)) return argCountError(1);
        auto b = PadButtonFromName(w[2]);
        if (!b) return fail("unknown controller button '" + std::string(w[2]) + "'");
        e.button = static_cast<int>(*b);
        break;
      }
      case InputEventKind::PadAxisMove: {
        if (!args(2)) return argCountError(2);
        auto a = PadAxisFromName(w[2]);
        if (!a) return fail("unknown controller axis '" + std::string(w[2]) + "'");
        e.button = static_cast<int>(*a);
        // Both ends of the range are valid. NaN would pass these comparisons, but ParseFloat has
        // already refused it.
        if (!floatArg(1, e.value) || e.value < -1.0f || e.value > 1.0f)
          return fail("the axis value must be a number in -1..1");
        break;
      }
    }
    // Reached only when every argument of the line has been checked.
    result.events.push_back(e);
    if (end == text.size()) break;
  }
  return result;
}

}  // namespace kx
