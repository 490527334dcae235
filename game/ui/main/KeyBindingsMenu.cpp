/*
 * Lets the player pick an action, waits for the next key press and stores it in KeyBindings, then
 * redraws the rows. The waiting action's id is the only mode switch: empty means idle. Refresh
 * rebuilds all texts from the bindings, so each change of state ends with a call to it. The
 * controls list reads the same bindings to write its text.
 */
#include "game/ui/main/KeyBindingsMenu.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "game/input/KeyBindings.h"

namespace Korvex::UI {

namespace {

// Three ids give "A, B and C", two give "A and B". An id without an action appears as itself.
std::string Join(const std::vector<std::string_view>& ids) {
  std::string out;
  for (size_t i = 0; i < ids.size(); ++i) {
    const KeyBindings::Action* a = KeyBindings::Find(ids[i]);
    out += (i == 0 ? "" : (i + 1 == ids.size() ? " and " : ", ")) + std::string(a ? a->label : ids[i]);
  }
  return out;
}

// Position in the action table; an unknown id sorts after the known ones.
size_t Order(std::string_view id) {
  const auto& all = KeyBindings::Actions();
  for (size_t i = 0; i < all.size(); ++i)
    if (all[i].id == id) return i;
  return all.size();
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += (out.empty() ? "" : "\n") + l;
  return out;
}

}  // namespace

void KeyBindingsMenu::StartRebind(const std::string& action) {
  if (!KeyBindings::Find(action)) return;
  waiting_ = action;
  // The click that chose the row must not be taken as the new key.
  waitFrame_ = kx::Time::FrameCount();
  Refresh();
}

void KeyBindingsMenu::ResetToDefaults() {
  waiting_.clear();
  KeyBindings::ResetToDefaults();
  Refresh();
}

void KeyBindingsMenu::Update() {
  // A row chosen in frame 100 can take a key from frame 101 on.
  if (waiting_.empty() || kx::Time::FrameCount() == waitFrame_ || !kx::Input::AnyKeyDown()) return;
  // Tested before the scan below, which would otherwise bind Escape like any other key.
  if (kx::Input::GetKeyDown(kx::KeyCode::Escape)) {
    waiting_.clear();
    Refresh();
    return;
  }
  // Starts at 1 to leave out code 0. If several keys go down in one frame, the lowest code wins.
  for (int i = 1; i < kx::KeyCodeCount; ++i) {
    auto key = static_cast<kx::KeyCode>(i);
    if (!kx::Input::GetKeyDown(key)) continue;
    KeyBindings::Set(waiting_, key);
    waiting_.clear();
    Refresh();
    return;
  }
}

void KeyBindingsMenu::Refresh() {
  std::vector<std::string> notes;
  for (auto& h : rows) {
    KeyBindingRow* row = h.Get();
    if (!row) continue;
    const KeyBindings::Action* a = KeyBindings::Find(row->action);
    if (!a) continue;
    if (kx::Text* t = row->labelText.Get()) t->text = std::string(a->label);
    kx::Text* k = row->keyText.Get();
    if (!k) continue;
    // The waiting row shows the prompt in place of its key and adds no conflict note.
    if (row->action == waiting_) {
      k->text = "press a key";
      k->color = waitingColor;
      continue;
    }
    k->text = KeyBindings::DisplayName(KeyBindings::Get(row->action));
    std::vector<std::string_view> clash = KeyBindings::ConflictsOf(row->action);
    k->color = clash.empty() ? keyColor : conflictColor;
    if (clash.empty()) continue;
    // The row's own id joins the others, and sorting by table order lets rows that clash with one
    // another build the same sentence. The search below then keeps it once.
    clash.push_back(a->id);
    std::sort(clash.begin(), clash.end(),
              [](std::string_view x, std::string_view y) { return Order(x) < Order(y); });
    std::string note =
        Join(clash) + " share " + KeyBindings::DisplayName(KeyBindings::Get(row->action)) + ".";
    if (std::find(notes.begin(), notes.end(), note) == notes.end()) notes.push_back(note);
  }
  if (kx::Text* n = noteText.Get()) {
    if (!waiting_.empty())
      n->text = "Press the new key or mouse button. Esc keeps the old one.";
    else
      n->text = notes.empty() ? "Click an action, then press its new key." : Lines(notes);
  }
}

void ControlsText::Start() {
  kx::Text* t = keyboardText.Get();
  if (!t) return;
  std::string s = "Move: W A S D or the arrow keys\nLook: mouse\n";
  for (const KeyBindings::Action& a : KeyBindings::Actions()) {
    // Slot1 stands for the whole group and writes one line from the Slot1 key to the Slot9 key;
    // the other slots are skipped.
    if (a.id.substr(0, 4) == "Slot" && a.id != "Slot1") continue;
    if (a.id == "Slot1") {
      s += "Gun slots: " + KeyBindings::DisplayName(KeyBindings::Get("Slot1")) + " to " +
           KeyBindings::DisplayName(KeyBindings::Get("Slot9")) + "\n";
      continue;
    }
    s += std::string(a.label) + ": " + KeyBindings::DisplayName(KeyBindings::Get(a.id)) + "\n";
  }
  // The first-person score and drone levels and the runner take Jump, Run and Fire from here; their
  // other keys are fixed.
  s += "\nJump, Run and Fire hold in every level; the first-person levels show their other keys at the "
       "foot of the screen.";
  // Built once, from the bindings at the time of Start.
  t->text = s;
}

}  // namespace Korvex::UI
