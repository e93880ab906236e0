// The promotion picture as downloaded: either refused with a reason, or a picture within the
// bounds whose pixels are all there.
#include <cstdint>
#include <span>
#include <string>

#include "engine/render/PngImage.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

void Check(std::string_view input) {
    std::string why;
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(input.data()), input.size());
    const auto picture = engine::PngImage::Decode(bytes, &why);
    if (!picture) {
        fuzz::Require(!why.empty(), "a refused picture says why");
        return;
    }
    fuzz::Require(picture->width >= 1 && picture->width <= engine::PngImage::kMaxSide && picture->height >= 1 &&
                      picture->height <= engine::PngImage::kMaxSide,
                  "a picture is within the bounds");
    fuzz::Require(picture->rgba.size() == static_cast<size_t>(picture->width) * static_cast<size_t>(picture->height) * 4,
                  "every pixel is there");
}

INCHWORM_FUZZ_CHECK("picture", Check);

}  // namespace

INCHWORM_FUZZ_ENTRY(Check)
