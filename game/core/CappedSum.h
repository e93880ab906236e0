#pragma once
// Sums of stored counts (coins, lives) that a tampered or extreme store could push past int's
// range: they stop at the bound instead of overflowing.
#include <limits>

inline int CappedSum(int a, int b) {
    int sum = 0;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
}
