/*
 * Wipes and saves the preference store first if asked, then plays whichever of animation and sound
 * is set.
 */
#include "game/obstacles/Stego.h"

#include "engine/prefs/PlayerPrefs.h"

void Stego::Bang() {
    if (deleteall) {
        engine::PlayerPrefs& prefs = engine::PlayerPrefs::Instance();
        prefs.DeleteAll();
        prefs.Save();
    }
    if (engine::Animator* a = anim.get()) a->Play("bang");
    if (engine::AudioSource* s = sound.get()) s->Play();
}
