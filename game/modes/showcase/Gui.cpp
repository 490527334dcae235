/*
 * Draws an immediate-mode picker that swaps the material on a set of models. OnGUI draws the
 * controls and handles their clicks in the same pass; a click goes through Select, which stores
 * the index and has Apply set the material on each live model. Start applies nothing, so the
 * models keep their own material until a selection.
 */
#include "game/modes/showcase/Gui.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/platform/Screen.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Gui.h"

void Gui::Start() {
  if (mats.empty()) {
    kx::Log::Error("Gui: no mats on '" + gameObject()->Name() + "', the sky picker is off.");
    reported_ = true;
  }
}

void Gui::Select(int index) {
  if (mats.empty()) return;
  currentSky = index;
  Apply();
}

void Gui::Apply() {
  // An index out of range changes no model; OnGUI sets it back to 0 before using it.
  if (currentSky < 0 || currentSky >= static_cast<int>(mats.size())) return;
  for (auto& h : models)
    if (kx::GameObject* g = h.Get())
      if (auto* r = g->GetComponent<kx::MeshRenderer>()) r->material = mats[static_cast<size_t>(currentSky)];
}

void Gui::OnGUI() {
  if (mats.empty()) return;
  const int n = static_cast<int>(mats.size());
  if (currentSky < 0 || currentSky >= n) currentSky = 0;
  const float w = static_cast<float>(kx::Screen::width());
  const float h = static_cast<float>(kx::Screen::height());
  kx::Gui::SetColor(kx::Color::White());
  const kx::MaterialPtr& sky = mats[static_cast<size_t>(currentSky)];
  kx::Gui::Label({w / 2 - 75, 10, 200, 30}, "Skysphere : " + (sky ? sky->name : std::string("none")));
  toggle = kx::Gui::Toggle({w / 2 - 50, h - 30, 200, 30}, toggle, "Toogle buttons");
  if (toggle) {
    kx::Gui::SetColor({1.0f, 0.75f, 0.5f, 1.0f});
    const int half = n / 2;
    // With 5 mats half is 2: buttons 0 and 1 go left at y 10 and 40, and 2, 3 and 4 go right at
    // 10, 40 and 70.
    for (int i = 0; i < n; ++i) {
      const bool left = i < half;
      const float x = left ? 10.0f : w - 120.0f;
      const float y = 10.0f + 30.0f * static_cast<float>(left ? i : i - half);
      const kx::MaterialPtr& m = mats[static_cast<size_t>(i)];
      if (kx::Gui::Button({x, y, 110, 20}, m ? m->name : std::string("none"))) Select(i);
    }
  } else {
    // Both ends wrap: with 4 mats, Prev from 0 gives 3 and Next from 3 gives 0.
    if (kx::Gui::Button({5, 5, 50, 30}, "Prev")) Select(currentSky == 0 ? n - 1 : currentSky - 1);
    if (kx::Gui::Button({w - 55, 5, 50, 30}, "Next")) Select(currentSky + 1 >= n ? 0 : currentSky + 1);
  }
}
