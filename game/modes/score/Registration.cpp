/*
 * Binds C++ components to the string names that level content uses. Two templates cover families
 * whose members share a base: Manager for the high-score managers and Hitscan for the two ray
 * guns. RegisterScoreTypes calls them, registers the remaining components directly and last fills
 * the bullet receivers. Run-time guards such as done_ and taken_ are not registered and stay
 * private to their components.
 */
#include "game/modes/score/Registration.h"

#include "engine/audio/AudioSource.h"
#include "engine/content/ValueKinds.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphics.h"
#include "game/modes/score/EndOfGame.h"
#include "game/modes/score/GameOverScreens.h"
#include "game/modes/score/Guns.h"
#include "game/modes/score/LevelProps.h"
#include "game/modes/score/ScoreManagers.h"
#include "game/modes/score/ScoreTriggers.h"
#include "game/modes/score/Shootables.h"
#include "game/modes/showcase/Pointers.h"
#include "game/projectiles/BulletReceivers.h"

namespace Korvex {

namespace {
// bestField is only the content-side name: whichever is passed, it reaches the same bestText
// member, so DDHSM answers to "highScoreText2" while HighScoreManager answers to "highScoreText1".
// The type name comes from kName, the constant TypeName() also returns, so the two cannot drift
// apart.
template <class M>
void Manager(kx::content::Registry& r, const char* bestField, bool advertising) {
  auto d = r.Component<M>(M::kName);
  d.Field("scoreText", &M::scoreText).Field(bestField, &M::bestText).Field("score", &M::score);
  // This exposes the settings, not the behaviour: OPWHighScoreManager gets both fields, yet its
  // winAt of 0 means IncreaseScore never shows an advertisement for it.
  if (advertising) d.Field("storeid", &M::storeid).Field("testmode", &M::testmode);
  d.Operation("IncreaseScore", &M::IncreaseScore);
}

// The name is passed in because these guns have no kName; it repeats the literal in their
// TypeName(). nextFire is public but left out, since it is firing state and not a setting.
template <class G>
void Hitscan(kx::content::Registry& r, const char* name) {
  r.Component<G>(name)
      .Field("gunDamage", &G::gunDamage)
      .Field("fireRate", &G::fireRate)
      .Field("weaponRange", &G::weaponRange)
      .Field("hitForce", &G::hitForce)
      .Field("gunEnd", &G::gunEnd)
      .Field("fpsCam", &G::fpsCam)
      .Field("shotDuration", &G::shotDuration)
      .Field("gunAudio", &G::gunAudio)
      .Field("laserLine", &G::laserLine);
}
}  // namespace

// Each string here is a contract with content: a C++ member can be renamed freely while its string
// stays, but changing a string means changing the content that uses it.
void RegisterScoreTypes(kx::content::Registry& r) {
  Manager<HighScoreManager>(r, "highScoreText1", false);
  Manager<ToonCityHighScoreManager>(r, "highScoreText1", false);
  Manager<WhiteCityHighScoreManager>(r, "highScoreText1", false);
  Manager<DDHSM>(r, "highScoreText2", false);
  Manager<OPWHighScoreManager>(r, "highScoreText", true);
  Manager<OPW2HighScoreManager>(r, "highScoreText", true);
  Manager<G2HighScoreManager>(r, "highScoreText", true);

  r.Component<ObjectDeath>("ObjectDeath").Field("explode", &ObjectDeath::explode);
  // This trigger and the next two stay and score on every entry. They have no template or setting,
  // so the bare name is enough.
  r.Component<OPWObjectDeath>("OPWObjectDeath");
  r.Component<OPW2ObjectDeath>("OPW2ObjectDeath");
  r.Component<G2ObjectDeath>("G2ObjectDeath");
  r.Component<Gateway>("Gateway");

  r.Component<CountdownTimer>("CountdownTimer")
      .Field("timeLeft", &CountdownTimer::timeLeft)
      .Field("startText", &CountdownTimer::startText)
      .Field("playCanvas", &CountdownTimer::playCanvas)
      .Field("overCanvas", &CountdownTimer::overCanvas)
      .Field("PlayerBody", &CountdownTimer::PlayerBody)
      .Field("isShowing", &CountdownTimer::isShowing);
  r.Component<OPWCountdownTimer>("OPWCountdownTimer")
      .Field("timeLeft", &OPWCountdownTimer::timeLeft)
      .Field("startText", &OPWCountdownTimer::startText)
      .Field("playCanvas", &OPWCountdownTimer::playCanvas)
      .Field("overCanvas", &OPWCountdownTimer::overCanvas)
      .Field("PlayerBody", &OPWCountdownTimer::PlayerBody)
      .Field("isShowing", &OPWCountdownTimer::isShowing)
      .Field("MobileInput", &OPWCountdownTimer::MobileInput);
  r.Component<PlayerDeath>("PlayerDeath")
      .Field("isShowing", &PlayerDeath::isShowing)
      .Field("playCanvas", &PlayerDeath::playCanvas)
      .Field("overCanvas", &PlayerDeath::overCanvas)
      .Field("PlayerBody", &PlayerDeath::PlayerBody)
      .Field("MobileInput", &PlayerDeath::MobileInput);
  r.Component<PauseButton>("PauseButton")
      .Field("pauseCanvas", &PauseButton::pauseCanvas)
      .Field("playCanvas", &PauseButton::playCanvas)
      .Field("isShowing", &PauseButton::isShowing);
  r.Component<ObjectSwitch>("ObjectSwitch")
      .Field("show", &ObjectSwitch::show)
      .Field("hide", &ObjectSwitch::hide)
      .Field("timeScale", &ObjectSwitch::timeScale)
      .Field("key", &ObjectSwitch::key)
      .Operation("Switch", &ObjectSwitch::Switch);
  r.Component<BGSoundScript>("BGSoundScript");
  r.Component<PauseAudio>("PauseAudio");

  // Differs from GameplayGameOver below only in the next-level operation, OPWLevel2 here and
  // Level2 there, so a binding to that one cannot move between the two unchanged.
  r.Component<OPWGameOver>("OPWGameOver")
      .Field("loadingScreen", &OPWGameOver::loadingScreen)
      .Field("slider", &OPWGameOver::slider)
      .Operation("restartt", &OPWGameOver::restartt)
      .Operation("menu", &OPWGameOver::menu)
      .Operation("OPWLevel2", &OPWGameOver::OPWLevel2);
  r.Component<GameplayGameOver>("GameplayGameOver")
      .Field("loadingScreen", &GameplayGameOver::loadingScreen)
      .Field("slider", &GameplayGameOver::slider)
      .Operation("restartt", &GameplayGameOver::restartt)
      .Operation("menu", &GameplayGameOver::menu)
      .Operation("Level2", &GameplayGameOver::Level2);
  r.Component<Restart>("Restart")
      .Operation("restartt", &Restart::restartt)
      .Operation("opwRestart", &Restart::opwRestart)
      .Operation("DeadlyDesertRestart", &Restart::DeadlyDesertRestart)
      .Operation("WhiteCityRestart", &Restart::WhiteCityRestart)
      .Operation("MenuButton", &Restart::MenuButton)
      .Operation("G2Restart", &Restart::G2Restart)
      .Operation("OPW2Restart", &Restart::OPW2Restart);

  Hitscan<DroneGun>(r, "DroneGun");
  Hitscan<RayCastShootComplete>(r, "RayCastShootComplete");
  // As a field, currentHealth can replace the constructor's starting value, 1 here and 3 for the
  // box below. With damage of 1 per hit those defaults mean one hit and three hits.
  r.Component<ShootableDrone>("ShootableDrone")
      .Field("currentHealth", &ShootableDrone::currentHealth)
      .Field("explode", &ShootableDrone::explode);
  r.Component<ShootableBox>("ShootableBox")
      .Field("currentHealth", &ShootableBox::currentHealth)
      .Field("explode", &ShootableBox::explode);
  r.Component<DroneDeath>("DroneDeath").Field("explode", &DroneDeath::explode);
  r.Component<TargetBoom>("TargetBoom").Field("explode", &TargetBoom::explode);
  // Named differently from the explode fields above, but it reaches SpawnCopy the same way: an
  // empty handle spawns nothing and the object still goes.
  r.Component<Destructible>("Destructible").Field("destroyedVersion", &Destructible::destroyedVersion);
  r.Component<Recoil>("Recoil").Field("recoilReleaseSpeed", &Recoil::recoilReleaseSpeed);
  // Listed by hand and not through Hitscan: this gun does not derive from HitscanGun, calls its
  // distance range instead of weaponRange and has no gunDamage.
  r.Component<FirstPersonGun>("FirstPersonGun")
      .Field("fireRate", &FirstPersonGun::fireRate)
      .Field("range", &FirstPersonGun::range)
      .Field("hitForce", &FirstPersonGun::hitForce)
      .Field("recoilKick", &FirstPersonGun::recoilKick)
      .Field("gunEnd", &FirstPersonGun::gunEnd)
      .Field("fireButton", &FirstPersonGun::fireButton)
      .Field("shotDuration", &FirstPersonGun::shotDuration)
      .Field("fpsCam", &FirstPersonGun::fpsCam)
      .Field("gunAudio", &FirstPersonGun::gunAudio)
      .Field("laserLine", &FirstPersonGun::laserLine);
  // weaponRange is the viewer's own value, separate from the gun's; changing one leaves the other
  // at its old length.
  r.Component<RayViewerComplete>("RayViewerComplete")
      .Field("weaponRange", &RayViewerComplete::weaponRange)
      .Field("fpsCam", &RayViewerComplete::fpsCam);
  r.Component<Fire>("Fire").Field("blast", &Fire::blast);
  r.Component<joysickShoot>("joysickShoot");
  r.Component<Lifetime>("Lifetime").Field("seconds", &Lifetime::seconds);
  r.Component<CircleFlight>("CircleFlight")
      .Field("radius", &CircleFlight::radius)
      .Field("degreesPerSecond", &CircleFlight::degreesPerSecond)
      .Field("phase", &CircleFlight::phase)
      .Field("bobHeight", &CircleFlight::bobHeight)
      .Field("bobSeconds", &CircleFlight::bobSeconds);
  r.Component<EnterTrigger>("EnterTrigger")
      .Field("requiredTag", &EnterTrigger::requiredTag)
      .Field("onEnter", &EnterTrigger::onEnter)
      .Field("disappear", &EnterTrigger::disappear);

  // The shooter's player bullets damage the same targets.
  BulletReceivers::shootableBox = BulletReceivers::Target(&ShootableBox::Damage);
  // Unlike the lines further up, these two assignments go to BulletReceivers and not to the
  // registry. Both name Damage, the method DamageTarget calls, so health, explosion and score
  // follow one set of rules.
  BulletReceivers::shootableDrone = BulletReceivers::Target(&ShootableDrone::Damage);
}

}  // namespace Korvex
