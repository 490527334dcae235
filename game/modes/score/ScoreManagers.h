#pragma once
// The score levels' high-score managers: one per level, showing the running score and the level's
// best, storing a new best at once under the level's key. Two of them end the level in a win scene
// after an advertisement once the score reaches their threshold.
#include <string>
#include <string_view>

#include "engine/core/Handle.h"
#include "engine/scene/Component.h"

namespace kx {
class Text;
}

// What tells the seven managers apart.
struct ScoreRules {
  const char* prefix;    // before the running score; always ends with one space
  const char* key;       // stored-settings key of the best score
  int winAt;             // points that win the level, 0 for none
  const char* winScene;  // loaded after the advertisement on a win
};

class HighScoreManagerBase : public kx::Component {
 public:
  kx::Handle<kx::Text> scoreText;
  // The best-score label, known to content under each manager's own field name.
  kx::Handle<kx::Text> bestText;
  int score = 0;
  // The game's identifier at the advertising service, and whether it runs in test mode.
  std::string storeid = "5120487";
  bool testmode = true;

  void Start() override;
  // The only way points are added.
  void IncreaseScore();

  const ScoreRules& Rules() const { return rules_; }
  // Whether the win has been asked for (it is asked for once per level).
  bool WinRequested() const { return winRequested_; }

 protected:
  explicit HighScoreManagerBase(ScoreRules rules) : rules_(rules) {}

 private:
  void ShowScore();
  ScoreRules rules_;
  bool winRequested_ = false;
};

#define KX_SCORE_MANAGER(Name, Prefix, Key, WinAt, WinScene)         \
  class Name : public HighScoreManagerBase {                         \
   public:                                                           \
    static constexpr const char* kName = #Name;                      \
    Name() : HighScoreManagerBase({Prefix, Key, WinAt, WinScene}) {} \
    std::string_view TypeName() const override { return kName; }     \
  };

KX_SCORE_MANAGER(HighScoreManager, "    Score: ", "High Score", 0, nullptr)
KX_SCORE_MANAGER(ToonCityHighScoreManager, "  Score: ", "High Score", 0, nullptr)
KX_SCORE_MANAGER(WhiteCityHighScoreManager, "    Score: ", "High Score:  ", 0, nullptr)
KX_SCORE_MANAGER(DDHSM, "    Score : ", "High Score :", 0, nullptr)
KX_SCORE_MANAGER(OPWHighScoreManager, "Score: ", "High Score:", 0, nullptr)
KX_SCORE_MANAGER(OPW2HighScoreManager, "Score: ", "High Score:::", 35, "OPWWin")
KX_SCORE_MANAGER(G2HighScoreManager, "Score: ", "High Score::", 70, "GameplayWinner")

#undef KX_SCORE_MANAGER

// The first active manager of type T in the loaded scene. Without one, logs an error naming the
// caller and the missing manager, so a level built without its manager says so instead of failing.
template <class T>
T* FindScoreManager(const kx::Component& caller);
void ReportMissingManager(const kx::Component& caller, std::string_view manager);

// Adds a point to the level's T, if there is one.
template <class T>
void ScorePoint(const kx::Component& caller) {
  if (T* m = FindScoreManager<T>(caller)) m->IncreaseScore();
}
