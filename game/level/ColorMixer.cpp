/*
 * Multiplies the colours channel by channel, alpha included, starting afresh each frame.
 */
#include "game/level/ColorMixer.h"

void ColorMixer::Update() {
    engine::Color c;
    for (const engine::Color& k : colors) c = {c.r * k.r, c.g * k.g, c.b * k.b, c.a * k.a};
    result = c;
}
