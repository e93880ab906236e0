#pragma once
// The boot scene (build index 0): the splash over which the title loads and the remote ads
// settings download.
class BootScene {
public:
    static void Build();

    BootScene() = delete;
};
