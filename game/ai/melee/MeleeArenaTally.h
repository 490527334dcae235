#pragma once
// The arena's on-screen tally: the blows that reached the object it sits on (it answers
// "ReceiveDamage" beside whatever else does) and how many of the listed quarry still stand.
// The text is rebuilt only when a figure changes; it flashes red for a moment after each blow.
#include <string>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/math/Math.h"
#include "engine/scene/Component.h"

namespace kx {
class GameObject;
class Text;
}  // namespace kx

namespace Orvane {

class MeleeArenaTally : public kx::Component {
 public:
  kx::Handle<kx::Text> tallyText;
  std::vector<kx::Handle<kx::GameObject>> quarry;  // set in the level data
  float flashSeconds = 0.35f;

  int Blows() const { return blows_; }
  float DamageTaken() const { return damageTaken_; }
  // Listed quarry that are still in the scene: a fallen one is removed by its death animation.
  int Standing() const;

  static std::string TallyText(int blows, float damage, int standing, int listed);

  void Start() override;
  void Update() override;
  void ReceiveDamage(float damage);

 private:
  void Refresh();

  int blows_ = 0;
  float damageTaken_ = 0.0f;
  int shownBlows_ = -1;
  int shownStanding_ = -1;
  float flashLeft_ = 0.0f;
  kx::Color restColor_ = kx::Color::White();
};

}  // namespace Orvane
