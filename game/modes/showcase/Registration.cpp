/*
 * Binds the demo components to the names used by level content, one chain per type: the type's
 * name, then the fields that content can fill and the operations it can call by name. The strings
 * are separate from the C++ identifiers, so renaming a member does not rename it for content, and
 * changing a string breaks the content that uses it. Members that the components work out while
 * running are left unregistered.
 */
#include "game/modes/showcase/Registration.h"

#include "engine/animation/Animator.h"
#include "engine/content/ValueKinds.h"
#include "engine/ui/Graphics.h"
#include "game/modes/showcase/Gui.h"
#include "game/modes/showcase/LightingSwitcher.h"
#include "game/modes/showcase/Pointers.h"
#include "game/modes/showcase/SceneTools.h"

namespace Korvex {

void RegisterShowcaseTypes(kx::content::Registry& r) {
  using Pair = LightingSwitcher::SkyboxLightingPair;
  // Describes the element type of the treatments list registered just below.
  r.Record<Pair>("LightingSwitcher.SkyboxLightingPair")
      .Field("skyBoxMaterial", &Pair::skyBoxMaterial)
      .Field("lightingGameObject", &Pair::lightingGameObject)
      .Field("camera", &Pair::camera)
      .Field("sunEulerAngles", &Pair::sunEulerAngles);
  // currentIndex is left out because Start derives it from startingIndex.
  r.Component<LightingSwitcher>("LightingSwitcher")
      .Field("startingIndex", &LightingSwitcher::startingIndex)
      .Field("sunTransform", &LightingSwitcher::sunTransform)
      .Field("treatments", &LightingSwitcher::treatments)
      .Operation("CycleTreatments", &LightingSwitcher::CycleTreatments);
  r.Component<LookAtCamera>("LookAtCamera");
  // The animator handle is not offered, since Start fetches it from the same object.
  r.Component<IK>("IK").Field("ikActive", &IK::ikActive).Field("leftHandObj", &IK::leftHandObj);
  r.Component<Gui>("Gui")
      .Field("mats", &Gui::mats)
      .Field("models", &Gui::models)
      .Field("toggle", &Gui::toggle)
      .Field("currentSky", &Gui::currentSky);
  r.Component<ChangeColor>("ChangeColor")
      .Operation("SetRed", &ChangeColor::SetRed)
      .Operation("SetGreen", &ChangeColor::SetGreen)
      .Operation("SetBlue", &ChangeColor::SetBlue)
      .Operation("OnClick", &ChangeColor::OnClick);
  r.Component<FollowMousePosition>("FollowMousePosition");
  r.Component<UIElementDragger>("UIElementDragger");
  r.Component<PlaySoundScript>("PlaySoundScript")
      .Field("soundClip", &PlaySoundScript::soundClip)
      .Field("state", &PlaySoundScript::state)
      .Field("layer", &PlaySoundScript::layer);
  r.Component<AnimatorPlay>("AnimatorPlay").Operation("Play", &AnimatorPlay::Play);
  r.Component<GameManagerDemo>("GameManagerDemo")
      .Field("help", &GameManagerDemo::help)
      .Field("showHelp", &GameManagerDemo::showHelp);
  // The button and the touch field have no settings; their state comes from pointer events.
  r.Component<FixedButton>("FixedButton");
  r.Component<FixedTouchField>("FixedTouchField");
  r.Component<FixedJoystick>("FixedJoystick").Field("radius", &FixedJoystick::radius);
  // Only the tuning values are offered; MyScript overwrites the run, jump and look inputs while
  // playing.
  r.Component<FirstPersonBody>("FirstPersonBody")
      .Field("speed", &FirstPersonBody::speed)
      .Field("lookRate", &FirstPersonBody::lookRate)
      .Field("jumpSpeed", &FirstPersonBody::jumpSpeed);
  r.Component<MyScript>("MyScript")
      .Field("MoveJoystick", &MyScript::MoveJoystick)
      .Field("JumpButton", &MyScript::JumpButton)
      .Field("TouchField", &MyScript::TouchField);
}

}  // namespace Korvex
