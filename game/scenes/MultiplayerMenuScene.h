#pragma once
// The race lobby "MultiplayerMenu": the backdrop fitted to the screen, the lobby music, the
// loading worm, the play, back and leaderboard buttons, the nickname field with its caution line,
// and the simulated multiplayer service that fills and checks the field.
class MultiplayerMenuScene {
public:
    static constexpr const char* kName = "MultiplayerMenu";
    static constexpr int kNickChars = 12;  // the game's own names ("Player" and six digits) fit

    static void Build();

    MultiplayerMenuScene() = delete;
};
