#include "game/play/SecondsToTime.h"

namespace {

std::string TwoDigits(int v) { return v <= 9 ? "0" + std::to_string(v) : std::to_string(v); }

}  // namespace

std::string SecondsToTime::Convert(int seconds) {
    // Truncation toward zero: -59 gives 0 minutes and a negative remainder, both shown as zero.
    const int minutes = seconds < -59 ? 0 : seconds / 60;
    int rest = seconds % 60;
    if (rest < 0) rest = 0;
    return TwoDigits(minutes) + ":" + TwoDigits(rest);
}
