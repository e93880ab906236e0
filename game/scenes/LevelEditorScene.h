#pragma once
// The level editor's scene ("LevelEditor"): the editor's camera over the level's live preview,
// the tile map at the origin with its "Obstacles" and "Markers" layers, and the editor's panels:
// the top bar (title, Generate, Undo, Redo, Save, Save as with its name field, Play, Record,
// Check), the palette on the left, the level's properties and backdrop layers on the right, and
// the inspector with the status line at the bottom.
//
// The first time it opens it edits the file given to SetEditFile (the --edit flag), or a new
// level; after a test play it comes back to the level as it was left, undo history included.
#include <filesystem>
#include <optional>

class LevelEditorScene {
public:
    static constexpr float kViewSize = 5;  // orthographic size at start, world units

    // The file the first editor scene opens and saves to; none: a new level saved with "Save as".
    static void SetEditFile(std::optional<std::filesystem::path> file);
    static void Build();

    LevelEditorScene() = delete;
};
