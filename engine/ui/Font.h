#pragma once
// DejaVu Sans (regular and bold) from Debian's fonts-dejavu-core, opened once per pixel size.
typedef struct _TTF_Font TTF_Font;

namespace engine::ui {

class Font {
public:
    // nullptr (and one log line for the whole run) when the font or SDL_ttf is unavailable.
    static TTF_Font* Get(bool bold, int pixelSize);
};

}  // namespace engine::ui
