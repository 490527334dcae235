#pragma once
// The home scene's two buttons: go to a level by name, or leave the game.
#include <string>
#include <string_view>

#include "engine/scene/Component.h"

class menuStart : public kx::Component {
 public:
  std::string_view TypeName() const override { return "menuStart"; }

  // Replaces the scene at the end of this frame.
  void changemenuscene(const std::string& sceneName);
  void QuitGame();
};
