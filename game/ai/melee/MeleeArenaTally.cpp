/*
 * Counts blows as they arrive and leaves the wording to Update, which compares the current figures
 * with those last shown. The colour works apart from the text: ReceiveDamage turns it red at once,
 * and Update restores the colour saved by Start when the time runs out.
 */
#include "game/ai/melee/MeleeArenaTally.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Graphics.h"
#include "game/ai/melee/CharacterStats.h"

namespace Orvane {

namespace {
constexpr kx::Color kStruckColor{1.0f, 0.25f, 0.2f, 1.0f};
}  // namespace

int MeleeArenaTally::Standing() const {
  int n = 0;
  for (const kx::Handle<kx::GameObject>& h : quarry) n += h.Get() != nullptr;
  return n;
}

// Two blows of 15.75 with 3 of 4 standing give "Blows on you: 2 (31.5 damage)" and, on a second
// line, "Villagers standing: 3 of 4".
std::string MeleeArenaTally::TallyText(int blows, float damage, int standing, int listed) {
  std::string text = "Blows on you: " + std::to_string(blows);
  if (blows > 0) text += " (" + FloatText(damage) + " damage)";
  if (listed > 0)
    text += "\nVillagers standing: " + std::to_string(standing) + " of " + std::to_string(listed);
  return text;
}

void MeleeArenaTally::Start() {
  if (kx::Text* t = tallyText.Get()) restColor_ = t->color;
  Refresh();
}

void MeleeArenaTally::Update() {
  if (flashLeft_ > 0.0f) {
    flashLeft_ -= world() ? world()->time().deltaTime : 0.0f;
    if (flashLeft_ <= 0.0f)
      if (kx::Text* t = tallyText.Get()) t->color = restColor_;
  }
  if (blows_ != shownBlows_ || Standing() != shownStanding_) Refresh();
}

void MeleeArenaTally::ReceiveDamage(float damage) {
  ++blows_;
  damageTaken_ += damage;
  // Set and not added, so a blow during a flash restarts the time instead of piling it up.
  flashLeft_ = flashSeconds;
  if (kx::Text* t = tallyText.Get()) t->color = kStruckColor;
}

void MeleeArenaTally::Refresh() {
  shownBlows_ = blows_;
  shownStanding_ = Standing();
  if (kx::Text* t = tallyText.Get())
    t->SetText(TallyText(blows_, damageTaken_, shownStanding_, static_cast<int>(quarry.size())));
}

}  // namespace Orvane
