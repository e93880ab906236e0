#pragma once
// The scene registry: every scene of the game under its name, in build order, together with the
// templates the scenes copy. Scenes and templates belong to an engine, so each new engine (the
// app's, a test's) registers them again.
#include <string>
#include <vector>

// Registers with the current engine, by build index: 0 the boot scene "Boot", 1 "MultiplayerMenu"
// (the leaderboard's waiting screen loads build index 1), then "FirstScene", "Intro", "Tutorial",
// "LevelSelect", "Game", "Outro", "MultiplayerLevel", "Leaderboard", "LevelEditor", and after them
// the developer scene "Sandbox".
void RegisterScenes();

// The player-facing scenes in build order (every registered scene but "Sandbox"); per-scene lists
// kept by build index (the ads settings) follow this order.
const std::vector<std::string>& ShippedSceneNames();
