/*
 * Stops every pooled source but keeps them all for reuse.
 */
#include "game/audio/MusicPlayer.h"

void MusicPlayer::StopAll() {
    for (const engine::Ref<engine::AudioSource>& s : players) s->Stop();
}
