#pragma once
// Whole seconds as "mm:ss" for clocks and best times. Minutes are not capped (6000 s reads
// "100:00"); any negative count, such as the -1 of a level never finished, reads "00:00".
#include <string>

class SecondsToTime {
public:
    static std::string Convert(int seconds);
};
