#pragma once
// The store links of the main menu, and the plain quit of the menus.
#include <string_view>

#include "engine/scene/Component.h"

class MoreGames : public kx::Component {
 public:
  std::string_view TypeName() const override { return "MoreGames"; }

  static constexpr std::string_view MoreGamesUrl = "https://korvex.example/games";
  static constexpr std::string_view RateUrl = "https://korvex.example/games/korvex";

  // Both open their page in the system browser and return.
  void OpenURL();
  void Rate();
};

// The menus' own quit button; not the start-up service of the same name.
class ApplicationManager : public kx::Component {
 public:
  std::string_view TypeName() const override { return "ApplicationManager"; }
  void Quit();
};
