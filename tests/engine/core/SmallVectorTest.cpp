#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/SmallVector.h"

namespace {

// Notes its own destruction, so the order a list destroys its elements in can be checked.
struct Noted {
    Noted(std::vector<int>& log, int id) : log(&log), id(id) {}
    ~Noted() { log->push_back(id); }
    std::vector<int>* log;
    int id;
};

std::vector<int> Ids(const engine::SmallVector<std::unique_ptr<Noted>, 2>& v) {
    std::vector<int> out;
    for (const auto& p : v) out.push_back(p->id);
    return out;
}

// Past its inline room the list moves to the heap keeping every element and its order; erasing
// destroys just the erased one and closes the gap; the rest go first to last, as std::vector's do.
TEST(SmallVector, GrowsPastItsInlineRoomErasesInPlaceAndDestroysInOrder) {
    std::vector<int> destroyed;
    {
        engine::SmallVector<std::unique_ptr<Noted>, 2> v;
        for (int i = 0; i < 5; ++i) v.push_back(std::make_unique<Noted>(destroyed, i));
        EXPECT_EQ(Ids(v), (std::vector<int>{0, 1, 2, 3, 4}));
        EXPECT_TRUE(destroyed.empty()) << "growing must move the elements, not destroy them";
        v.erase(v.begin() + 1);
        EXPECT_EQ(destroyed, std::vector<int>{1});
        EXPECT_EQ(Ids(v), (std::vector<int>{0, 2, 3, 4}));
        v.erase(v.end() - 1);
        EXPECT_EQ(destroyed, (std::vector<int>{1, 4}));
        destroyed.clear();
    }
    EXPECT_EQ(destroyed, (std::vector<int>{0, 2, 3}));
}

// Cleared, the list keeps its heap room and takes new elements, inline ones too.
TEST(SmallVector, ClearedListsTakeNewElements) {
    engine::SmallVector<std::string, 1> v;
    v.emplace_back(40, 'a');  // past the short-string room: a heap string that must move intact
    v.emplace_back(40, 'b');
    v.clear();
    EXPECT_TRUE(v.empty());
    v.emplace_back("c");
    v.emplace_back(40, 'd');
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0], "c");
    EXPECT_EQ(v.back(), std::string(40, 'd'));
}

}  // namespace
