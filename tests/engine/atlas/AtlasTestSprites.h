/*
 * Adds count sprites named s0, s1 and so on, with sizes, pivots and colours computed from the
 * index alone or with count, so equal calls give equal input.
 */
#pragma once
// A small set of sprites of assorted sizes and colours shared by the atlas tests.
#include <string>

#include "engine/atlas/AtlasBuilder.h"

namespace atlas_test {

inline void PaintSamples(engine::AtlasBuilder& builder, int count = 40) {
    for (int i = 0; i < count; ++i) {
        // Widths run from 8 to 187 and heights from 6 to 145; i = 5 gives 13 by 131.
        const int w = 8 + (i * 37) % 180, h = 6 + (i * 53) % 140;
        const float hue = static_cast<float>(i) / static_cast<float>(count);
        builder.Add(std::string("s").append(std::to_string(i)), w, h, 0.5f, 0.25f * static_cast<float>(i % 5), 100.0f + static_cast<float>(i),
                    [w, h, hue](engine::Canvas& c) {
                        c.RoundedRect(1, 1, static_cast<float>(w) - 2, static_cast<float>(h) - 2, 4);
                        c.SetLinearGradient(0, 0, static_cast<float>(w), static_cast<float>(h),
                                            {{0, {hue, 0.6f, 1 - hue, 1}}, {1, {1 - hue, hue, 0.3f, 0.4f}}});
                        c.Fill();
                    });
    }
}

}  // namespace atlas_test
