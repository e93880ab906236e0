/*
 * Draws text by rasterizing it once into a texture and reusing that until the text, pixel size,
 * wrap width or style changes. Each Render then aligns the picture in its rectangle and, when a
 * caret index is set, draws a blinking caret over it.
 */
#include "engine/ui/Text.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <cmath>
#include <cstring>

#include "engine/core/Time.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Font.h"

namespace engine::ui {
namespace {

// Byte offset of the `chars`-th code point of a UTF-8 text.
size_t ByteOffset(const std::string& s, int chars) {
    size_t i = 0;
    // Steps over one lead byte and then its continuation bytes (10xxxxxx), so a caret never splits
    // a character: two characters into "aéb" is byte 3. A count past the end gives the text's
    // size.
    for (int n = 0; i < s.size() && n < chars; ++n) {
        ++i;
        while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    }
    return i;
}

}  // namespace

// The picture and the values it was made from are left out, so a copy rasterizes its own on its
// first Render.
Text::Text(const Text& o)
    : Graphic(o), fontSize(o.fontSize), fontStyle(o.fontStyle), alignment(o.alignment), text_(o.text_) {}

void Text::Render(Renderer& r, const Rect& screen, float scale) {
    // Rasterized at the final pixel size rather than stretched: size 14 at scale 1.5 asks for a
    // font of 21 pixels.
    const int px = std::max(1, static_cast<int>(std::lround(static_cast<float>(fontSize) * scale)));
    const int wrap = std::max(0, static_cast<int>(std::lround(screen.width)));
    const bool bold = fontStyle == FontStyle::Bold;
    TTF_Font* font = Font::Get(bold, px);
    if (!font) return;
    if (text_.empty()) {
        picture_.reset();
    } else if (!picture_ || madeText_ != text_ || madeSize_ != px || madeWrap_ != wrap || madeStyle_ != fontStyle) {
        picture_.reset();
        // The font has no tab glyph: a tab is drawn as four blanks.
        std::string shown;
        for (char c : text_) shown += c == '\t' ? std::string_view("    ") : std::string_view(&c, 1);
        // Rendered in white, so that the colour comes from drawColor() at each draw and a colour
        // change needs no new picture.
        SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(font, shown.c_str(), SDL_Color{255, 255, 255, 255},
                                                        static_cast<Uint32>(wrap));
        if (s) {
            SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(s);
            if (rgba) {
                std::vector<uint8_t> pixels(static_cast<size_t>(rgba->w) * static_cast<size_t>(rgba->h) * 4);
                // Copied row by row, because a surface's pitch may be wider than its pixels while
                // the texture's data is packed tightly.
                for (int y = 0; y < rgba->h; ++y)
                    std::memcpy(pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(rgba->w) * 4,
                                static_cast<uint8_t*>(rgba->pixels) + y * rgba->pitch, static_cast<size_t>(rgba->w) * 4);
                picture_ = std::make_unique<Texture>(rgba->w, rgba->h, std::move(pixels));
                SDL_FreeSurface(rgba);
            }
        }
        madeText_ = text_;
        madeSize_ = px;
        madeWrap_ = wrap;
        madeStyle_ = fontStyle;
    }
    const float w = picture_ ? static_cast<float>(picture_->width()) : 0;
    // An empty text has no picture but still gets one line's height, so the caret of an empty
    // field is aligned like text.
    const float h = picture_ ? static_cast<float>(picture_->height()) : static_cast<float>(TTF_FontLineSkip(font));
    const int a = static_cast<int>(alignment);
    // Alignments count row by row, three to a row: value 5 is column 2, row 1, so right and
    // middle.
    const int col = a % 3, row = a / 3;  // row 0 is the top
    const float x = col == 0 ? screen.x : col == 1 ? screen.center().x - w * 0.5f : screen.xMax() - w;
    const float y = row == 0 ? screen.yMax() - h : row == 1 ? screen.center().y - h * 0.5f : screen.y;
    if (picture_) r.DrawImage(picture_.get(), {0, 0, w, h}, {x, y, w, h}, drawColor());

    // The caret blinks on unscaled time, after the text's first caretIndex characters (one line).
    if (caretIndex >= 0 && std::fmod(Time::unscaledTime(), 1.0) < 0.5) {
        int cw = 0;
        // The caret stands after the measured width of the text before it; an empty prefix leaves
        // it at the line's start.
        const std::string prefix = text_.substr(0, ByteOffset(text_, caretIndex));
        if (!prefix.empty()) TTF_SizeUTF8(font, prefix.c_str(), &cw, nullptr);
        const float lineH = static_cast<float>(TTF_FontLineSkip(font));
        const float top = row == 0 ? screen.yMax() : y + h;
        // No texture means a plain bar in the text's colour, never thinner than one pixel. With y
        // up, its lower edge is one line below the top.
        r.DrawImage(nullptr, {}, {x + static_cast<float>(cw), top - lineH, std::max(1.0f, scale * 2), lineH}, drawColor());
    }
}

}  // namespace engine::ui
