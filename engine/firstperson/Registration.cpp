/*
 * Binds string names to the walker's settings through member pointers, so the registry can reach
 * the fields by name. The names are plain strings, separate from the members, so renaming a member
 * does not rename its entry.
 */
#include "engine/content/RegisterEngine.h"
#include "engine/content/ValueKinds.h"
#include "engine/firstperson/FirstPersonWalker.h"

namespace kx::content {

// The touch inputs runInput, jumpInput and lookInput are not registered: they carry values of the
// current frame, not settings. A new setting needs its own entry here to be reachable by name.
void RegisterFirstPersonTypes(Registry& r) {
  r.Component<FirstPersonWalker>("FirstPersonWalker")
      .Field("forwardSpeed", &FirstPersonWalker::forwardSpeed)
      .Field("backwardSpeed", &FirstPersonWalker::backwardSpeed)
      .Field("strafeSpeed", &FirstPersonWalker::strafeSpeed)
      .Field("runMultiplier", &FirstPersonWalker::runMultiplier)
      .Field("jumpSpeed", &FirstPersonWalker::jumpSpeed)
      .Field("airControl", &FirstPersonWalker::airControl)
      .Field("groundCheckDistance", &FirstPersonWalker::groundCheckDistance)
      .Field("shellOffset", &FirstPersonWalker::shellOffset)
      .Field("lookSensitivityX", &FirstPersonWalker::lookSensitivityX)
      .Field("lookSensitivityY", &FirstPersonWalker::lookSensitivityY)
      .Field("touchLookRate", &FirstPersonWalker::touchLookRate)
      .Field("minimumPitch", &FirstPersonWalker::minimumPitch)
      .Field("maximumPitch", &FirstPersonWalker::maximumPitch)
      .Field("cameraTransform", &FirstPersonWalker::cameraTransform)
      .Field("desktopInput", &FirstPersonWalker::desktopInput)
      .Field("lockCursor", &FirstPersonWalker::lockCursor);
}

}  // namespace kx::content
