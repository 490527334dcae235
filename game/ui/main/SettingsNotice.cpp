/*
 * Asks the preferences store once, at start, whether loading met a problem, then either clears and
 * hides the label or fills it with a message and shows it.
 */
#include "game/ui/main/SettingsNotice.h"

#include <string>

#include "engine/prefs/Prefs.h"
#include "engine/scene/GameObject.h"

namespace Korvex::UI {

namespace {

// `keptAs` is empty when the old file could not be moved aside.
std::string NoticeText(const std::string& keptAs) {
  std::string s = "Your settings could not be read; the game started with the defaults.\n";
  if (keptAs.empty()) return s + "The old file stays as it was, so changes last until you quit.";
  return s + "The old file is kept as " + keptAs + ", beside the new one.";
}

}  // namespace

void SettingsNotice::Start() {
  kx::Text* t = notice.Get();
  if (!t) return;
  const kx::PrefsStore& store = kx::Prefs::Store();
  if (store.LoadProblem().empty()) {
    t->text.clear();
    t->gameObject()->SetActive(false);
    return;
  }
  // Only the file name goes into the message, not its folder. An empty path gives an empty name,
  // which selects the wording for a file left in place.
  t->text = NoticeText(store.DamagedCopy().filename().string());
  t->gameObject()->SetActive(true);
}

}  // namespace Korvex::UI
