// The one part of Platform that needs SDL, kept apart so the file and store code builds without it.
#include <SDL.h>

#include "engine/platform/Platform.h"

namespace engine {

void Platform::SetScreenSleep(bool allowed) {
    if (allowed)
        SDL_EnableScreenSaver();
    else
        SDL_DisableScreenSaver();
}

}  // namespace engine
