/*
 * Adds three component classes to the content registry under the string names given here, exposing
 * eight methods of Base as named operations and one ApplicationManager flag as a named field.
 */
#include "game/core/Registration.h"

#include "engine/content/ValueKinds.h"
#include "game/core/ApplicationManager.h"
#include "game/core/Base.h"
#include "game/core/Pools.h"

namespace Nimbra::Core {

void RegisterCoreTypes(kx::content::Registry& r) {
  r.Component<Base>("Nimbra.Core.Base")
      .Operation("Activate", &Base::Activate)
      .Operation("Deactivate", &Base::Deactivate)
      .Operation("Unparent", &Base::Unparent)
      .Operation("SetSiblingIndex", &Base::SetSiblingIndex)
      .Operation("SetFade", &Base::SetFade)
      .Operation("PauseSequences", &Base::PauseSequences)
      .Operation("ResumeSequences", &Base::ResumeSequences)
      .Operation("KillSequences", &Base::KillSequences);
  // No operations are listed for this type; its second argument is the name of the Base entry
  // registered just above.
  r.Component<Pool::PoolableElement>("Nimbra.Pool.PoolableElement", "Nimbra.Core.Base");
  r.Component<ApplicationManager>("Nimbra.Core.ApplicationManager")
      .Field("isNeedToChangeTimeScale", &ApplicationManager::isNeedToChangeTimeScale);
}

}  // namespace Nimbra::Core
