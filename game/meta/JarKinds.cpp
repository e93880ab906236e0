#include "game/meta/JarKinds.h"

const std::vector<JarKind>& JarKinds::List() {
    // lives, coins, stand and open animation indices, price. The free jar draws 1..5 lives and
    // 5..10 coins; a bigger jar pays more lives per coin, and the purple one gives coins back.
    static const std::vector<JarKind> kinds = {
        {"Free", "ui_jar", "ui_jar_lid", "JarLid", {-1, -1, 0, 1, 0}},
        {"Gold", "ui_jar_gold", "ui_jar_lid_gold", "JarGoldLid", {10, 0, 2, 3, 50}},
        {"Purple", "ui_jar_purple", "ui_jar_lid_purple", "JarPurpleLid", {30, 20, 4, 5, 120}},
    };
    return kinds;
}

std::vector<JarController::JarReward> JarKinds::Rewards() {
    std::vector<JarController::JarReward> out;
    for (const JarKind& k : List()) out.push_back(k.reward);
    return out;
}
