/*
 * Passes one registry through the runner, showcase and score registrations in turn, so callers
 * need a single call.
 */
#include "game/modes/Registration.h"

#include "game/modes/runner/Registration.h"
#include "game/modes/score/Registration.h"
#include "game/modes/showcase/Registration.h"

namespace Korvex {

void RegisterModeTypes(kx::content::Registry& registry) {
  RegisterRunnerTypes(registry);
  RegisterShowcaseTypes(registry);
  RegisterScoreTypes(registry);
}

}  // namespace Korvex
