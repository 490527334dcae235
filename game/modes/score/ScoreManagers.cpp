/*
 * Counts a level's points and keeps its best score in Prefs. Triggers and targets call ScorePoint,
 * which looks the manager up through FindScoreManager and calls IncreaseScore; that updates the
 * labels, stores a new best and may end the level. ScoreRules, fixed at construction, supplies the
 * prefix, key and win threshold.
 */
#include "game/modes/score/ScoreManagers.h"

#include "engine/core/Log.h"
#include "engine/platform/Advertisement.h"
#include "engine/prefs/Prefs.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Graphics.h"
#include "game/modes/score/LevelLoad.h"

void HighScoreManagerBase::ShowScore() {
  if (kx::Text* t = scoreText.Get()) t->text = rules_.prefix + std::to_string(score);
}

void HighScoreManagerBase::Start() {
  ShowScore();
  if (kx::Text* t = bestText.Get()) t->text = std::to_string(kx::Prefs::GetInt(rules_.key, 0));
}

void HighScoreManagerBase::IncreaseScore() {
  ++score;
  ShowScore();
  // The comparison is strict, so equalling the best writes nothing. HighScoreManager and
  // ToonCityHighScoreManager use the same key and therefore share one best.
  if (kx::Prefs::GetInt(rules_.key, 0) < score) {
    kx::Prefs::SetInt(rules_.key, score);
    if (kx::Text* t = bestText.Get()) t->text = std::to_string(score);
  }
  // The win is asked for once: later points before the scene changes show no second advertisement.
  if (rules_.winAt > 0 && score >= rules_.winAt && !winRequested_) {
    // With winAt 35, point 35 enters here and point 36 is stopped by the flag.
    winRequested_ = true;
    kx::Advertisement::Initialize(storeid, testmode);
    kx::Advertisement::Show();
    LoadLevel(rules_.winScene);
  }
}

void ReportMissingManager(const kx::Component& caller, std::string_view manager) {
  kx::Log::Error(std::string(caller.TypeName()) + ": no " + std::string(manager) + " in the scene for '" +
                 caller.gameObject()->Name() + "'; the point is not scored.");
}

template <class T>
T* FindScoreManager(const kx::Component& caller) {
  kx::World* w = caller.world();
  T* m = w ? w->FindObjectOfType<T>() : nullptr;
  if (!m) ReportMissingManager(caller, T::kName);
  return m;
}

// The template's body is in this source file, so each manager type needs its instantiation here;
// using a new one without it fails to link.
template HighScoreManager* FindScoreManager<HighScoreManager>(const kx::Component&);
template ToonCityHighScoreManager* FindScoreManager<ToonCityHighScoreManager>(const kx::Component&);
template WhiteCityHighScoreManager* FindScoreManager<WhiteCityHighScoreManager>(const kx::Component&);
template DDHSM* FindScoreManager<DDHSM>(const kx::Component&);
template OPWHighScoreManager* FindScoreManager<OPWHighScoreManager>(const kx::Component&);
template OPW2HighScoreManager* FindScoreManager<OPW2HighScoreManager>(const kx::Component&);
template G2HighScoreManager* FindScoreManager<G2HighScoreManager>(const kx::Component&);
