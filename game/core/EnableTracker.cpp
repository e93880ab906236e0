#include "game/core/EnableTracker.h"

#include "engine/core/Log.h"

namespace VexoUtils {

// The engine log has no context argument; the text stays as designers search for it.
void EnableTracker::OnEnable() { engine::Log::Warning("Enabled"); }
void EnableTracker::OnDisable() { engine::Log::Warning("Disabled"); }

}  // namespace VexoUtils
