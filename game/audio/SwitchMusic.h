#pragma once
// The music button of the settings menu.
#include "game/audio/MusicPlayer.h"
#include "game/audio/PlayerSwitch.h"

class SwitchMusic : public PlayerSwitch<MusicPlayer> {};
