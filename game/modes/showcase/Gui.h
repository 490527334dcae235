#pragma once
// The sky picker: an immediate-mode panel that shows the chosen sky material and switches the material
// of the sky objects, by Prev/Next or from the full list.
#include <string_view>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/render/Material.h"
#include "engine/scene/Component.h"

class Gui : public kx::Component {
 public:
  std::string_view TypeName() const override { return "Gui"; }

  std::vector<kx::MaterialPtr> mats;
  std::vector<kx::Handle<kx::GameObject>> models;
  bool toggle = false;
  int currentSky = 0;

  void Start() override;
  void OnGUI() override;
  // Selects a material and puts it on every model.
  void Select(int index);

 private:
  void Apply();
  bool reported_ = false;
};
