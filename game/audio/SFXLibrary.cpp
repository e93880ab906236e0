#include "game/audio/SFXLibrary.h"

#include "engine/core/Engine.h"

void SFXLibrary::Awake() {
    if (instance && instance != this) {
        engine::Destroy(gameObject());
        return;
    }
    instance = this;
}

void SFXLibrary::OnDestroy() {
    if (instance == this) instance = nullptr;
}
