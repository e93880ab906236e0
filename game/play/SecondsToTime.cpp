#include "game/play/SecondsToTime.h"

namespace {

// Appending instead of "0" + to_string(v): GCC 12 warns (-Wrestrict) on the inlined insert.
std::string TwoDigits(int v) {
    std::string text = v <= 9 ? "0" : "";
    text += std::to_string(v);
    return text;
}

}  // namespace

std::string SecondsToTime::Convert(int seconds) {
    // Truncation toward zero: -59 gives 0 minutes and a negative remainder, both shown as zero.
    const int minutes = seconds < -59 ? 0 : seconds / 60;
    int rest = seconds % 60;
    if (rest < 0) rest = 0;
    return TwoDigits(minutes) + ":" + TwoDigits(rest);
}
