/*
 * Takes clips from the current SFXLibrary and hands them to the pooled SFXPlayer. With no library
 * alive, or no tap clips in it, a button press passes silently.
 */
#include "game/audio/ButtonSound.h"

#include "engine/core/Random.h"
#include "game/audio/SFXLibrary.h"
#include "game/audio/SFXPlayer.h"

void ButtonSound::PlayYes() {
    SFXLibrary* lib = SFXLibrary::instance;
    if (!lib || lib->tapSFX.empty()) return;
    const int pick = engine::Random::Range(0, static_cast<int>(lib->tapSFX.size()));
    SFXPlayer::Instance()->Play(lib->tapSFX[static_cast<size_t>(pick)], false, false, 1);
}

void ButtonSound::PlayNo() {
    if (SFXLibrary* lib = SFXLibrary::instance) SFXPlayer::Instance()->Play(lib->noSFX, false, false, 1);
}

void ButtonSound::Play(bool yes) {
    if (yes) PlayYes();
    else PlayNo();
}
