/*
 * Finds the object's engine source, or adds one, and caches it for later calls.
 */
#include "game/audio/MyAudioSource.h"

#include "engine/core/Engine.h"

engine::AudioSource* MyAudioSource::Source() {
    if (!source) {
        engine::AudioSource* s = GetComponent<engine::AudioSource>();
        source = s ? s : gameObject()->AddComponent<engine::AudioSource>();
    }
    return source.get();
}
