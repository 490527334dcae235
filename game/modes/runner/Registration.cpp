/*
 * Ties the names used by level content to the runner components' members: a Field is a value the
 * content can set, an Operation a method it can call. The strings are separate from the C++ names,
 * so renaming a member leaves the content's name as it was, while changing a string breaks content
 * that uses it.
 */
#include "game/modes/runner/Registration.h"

#include "engine/content/ValueKinds.h"
#include "engine/physics/Terrain.h"
#include "engine/ui/Graphics.h"
#include "game/modes/runner/GameControl.h"
#include "game/modes/runner/Movers.h"
#include "game/modes/runner/RunnerControl.h"
#include "game/modes/runner/Spawners.h"

namespace Korvex {

void RegisterRunnerTypes(kx::content::Registry& r) {
  // The fields nextSpawn, nextBoost, highScore and yourScore are left out because Start overwrites
  // them. Start does not touch nextScoreIncrease, so its value here decides when the first point
  // can fall.
  r.Component<GameControl>("GameControl")
      .Field("restartButton", &GameControl::restartButton)
      .Field("quitButton", &GameControl::quitButton)
      .Field("highScoreText", &GameControl::highScoreText)
      .Field("yourScoreText", &GameControl::yourScoreText)
      .Field("obstacles", &GameControl::obstacles)
      .Field("spawnPoint", &GameControl::spawnPoint)
      .Field("spawnRate", &GameControl::spawnRate)
      .Field("timeToBoost", &GameControl::timeToBoost)
      .Field("nextScoreIncrease", &GameControl::nextScoreIncrease)
      .Operation("DinoHit", &GameControl::DinoHit)
      .Operation("RestartGame", &GameControl::RestartGame)
      .Operation("RestartGame2", &GameControl::RestartGame2)
      .Operation("RestartDayHard", &GameControl::RestartDayHard)
      .Operation("RestartDayMedium", &GameControl::RestartDayMedium)
      .Operation("RestartNightMedium", &GameControl::RestartNightMedium)
      .Operation("RestartNightHard", &GameControl::RestartNightHard)
      .Operation("QuitGame", &GameControl::QuitGame)
      .Operation("changemenuscene", &GameControl::changemenuscene);
  // The terrain's size and position are worked out in Start and so are not listed. A
  // currentObjects above zero counts as already placed: 3 of 10 leaves seven to add.
  r.Component<RandomObjects>("RandomObjects")
      .Field("terrain", &RandomObjects::terrain)
      .Field("numberOfObjects", &RandomObjects::numberOfObjects)
      .Field("currentObjects", &RandomObjects::currentObjects)
      .Field("objectToPlace", &RandomObjects::objectToPlace);
  r.Component<Generator>("Generator")
      .Field("cube", &Generator::cube)
      .Field("NOC", &Generator::NOC)
      .Field("minx", &Generator::minx)
      .Field("maxx", &Generator::maxx)
      .Field("minz", &Generator::minz)
      .Field("maxz", &Generator::maxz)
      .Field("y1", &Generator::y1)
      .Field("y2", &Generator::y2);
  r.Component<Forward>("Forward").Field("timetodestroy", &Forward::timetodestroy);
  // The starting angle, so several balls can be spread round the circle; 3.14 puts one opposite a
  // ball at 0.
  r.Component<FlyBall>("FlyBall").Field("t", &FlyBall::t);
  r.Component<Projectile>("Projectile");
  // Jump and duck state stays private to the component. The onHit event is listed so that a level
  // can bind it to the DinoHit operation above.
  r.Component<RunnerControl>("RunnerControl")
      .Field("jumpSpeed", &RunnerControl::jumpSpeed)
      .Field("gravity", &RunnerControl::gravity)
      .Field("canDuck", &RunnerControl::canDuck)
      .Field("duckHeight", &RunnerControl::duckHeight)
      .Field("hitTag", &RunnerControl::hitTag)
      .Field("body", &RunnerControl::body)
      .Field("onHit", &RunnerControl::onHit);
}

}  // namespace Korvex
