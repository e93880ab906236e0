#pragma once
// The "Leaderboard" scene, opened from the race lobby: the nickname with its caution line, the best
// players in three columns, and the waiting screen whose Play loads the lobby (build index 1) once
// 15 opponents are found. It holds the leaderboard client, which outlives it.
//
// The lobby's leaderboard button:  btn->onClick.AddListener(LeaderboardScene::Open);
#include <string>

class LeaderboardScene {
public:
    static constexpr const char* kName = "Leaderboard";
    static constexpr const char* kLobby = "MultiplayerMenu";
    static constexpr int kRows = 10;

    static void Build();
    static void Open();

    LeaderboardScene() = delete;
};
