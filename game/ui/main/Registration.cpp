#include "game/ui/main/Registration.h"

#include "engine/content/Registry.h"
#include "game/ui/main/MenuStart.h"
#include "game/ui/main/VolumeCheck.h"

void RegisterMainMenuTypes(kx::content::Registry& r) {
  r.Component<menuStart>("menuStart")
      .Operation("changemenuscene", &menuStart::changemenuscene)
      .Operation("QuitGame", &menuStart::QuitGame);
  r.Component<Quillon::Vellum::CheckMusicVolume>("Quillon.Vellum.CheckMusicVolume")
      .Operation("UpdateVolume", &Quillon::Vellum::CheckMusicVolume::UpdateVolume);
  r.Component<Quillon::Vellum::CheckSFXVolume>("Quillon.Vellum.CheckSFXVolume")
      .Operation("UpdateVolume", &Quillon::Vellum::CheckSFXVolume::UpdateVolume);
}
