// A skin purchase changes the coins, the ownership and the selection together: a process killed
// at any moment while buying leaves a store in which the three agree.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/core/MyPlayerPrefs.h"
#include "game/meta/Shop.h"
#include "tests/engine/platform/TempFolder.h"

extern char** environ;

using V = MyPlayerPrefs::Variables;

namespace {

// Has to outlast the longest kill delay, because the child fails if it reaches the end of the
// list.
constexpr int kSkins = 200000;
// Large enough that the child never runs short: 200000 skins at an average of 4 coins cost about
// 800000, against 1073741824 here.
constexpr int kStartBalance = 1 << 30;
constexpr const char* kFolderVariable = "INCHWORM_SHOP_KILL_FOLDER";
// Carries the number of the pipe's write end. The descriptor stays open across execve because
// pipe() does not mark it close-on-exec.
constexpr const char* kReadyVariable = "INCHWORM_SHOP_KILL_READY_FD";

// Runs from 1 to 7 and differs between neighbours: skin 1 costs 2, skin 6 costs 7, skin 7 costs 1.
int Price(int skin) { return skin % 7 + 1; }

// The first skin not owned, past a prefix of owned ones (purchases go in list order).
int FirstNotOwned() {
    // Skin 0 is left out: the shop grants it without a purchase.
    int s = 1;
    while (s < kSkins && MyPlayerPrefs::Peek(V::IsSkinOpened, std::to_string(s)).stored == "1") ++s;
    return s;
}

}  // namespace

// The child: buys one skin after another, from the first not owned, until it is killed.
TEST(ShopPurchaseChild, BuysUntilKilled) {
    const char* folder = std::getenv(kFolderVariable);
    const char* ready = std::getenv(kReadyVariable);
    if (!folder || !ready) GTEST_SKIP() << "run by ShopPurchase.AKillNeverTakesCoinsWithoutTheSkin";
    engine::Platform::SetDataFolder(folder);
    engine::PlayerPrefs store(std::filesystem::path(folder) / "prefs.db");
    engine::PlayerPrefs::SetInstance(&store);
    engine::Engine world;
    auto* shop = engine::GameObject::Create("Shop")->AddComponent<Shop>();
    shop->skins.resize(kSkins);
    for (int i = 0; i < kSkins; ++i) shop->skins[static_cast<size_t>(i)].price = Price(i);
    // With a single slot the page number is the skin number, so page s and slot 0 select skin s.
    shop->slots.resize(1);
    // The first frame runs the shop's start, which has to be over before the child reports ready.
    world.Frame(0.02f);

    // Scanned before the ready byte is sent, so that the growing prefix of owned skins does not
    // eat into the kill delay.
    const int first = FirstNotOwned();
    const int fd = std::atoi(ready);
    const char byte = 'R';
    ASSERT_EQ(::write(fd, &byte, 1), 1);
    ::close(fd);
    for (int s = first; s < kSkins; ++s) {
        shop->currentPage = s;
        shop->SelectSkin(0);
    }
    FAIL() << "ran out of skins before being killed";
}

TEST(ShopPurchase, AKillNeverTakesCoinsWithoutTheSkin) {
    TempFolder tmp;
    WriteFile(tmp / "device-id", "f0123456789abcdef0123456789abcdef0123456\n");
    engine::Platform::SetDataFolder(tmp.path());
    {
        // The inner block closes this store before a child opens the same file.
        engine::PlayerPrefs store(tmp / "prefs.db");
        engine::PlayerPrefs::SetInstance(&store);
        MyPlayerPrefs::SetValue(V::Balance, kStartBalance);
        engine::PlayerPrefs::SetInstance(nullptr);
    }

    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    env.push_back(std::string(kFolderVariable) + "=" + tmp.path().string());

    std::random_device device;
    const unsigned seed = device();
    std::mt19937 random(seed);
    // Up to 40 ms, so that the kills land at different points of the purchases.
    std::uniform_int_distribution<int> delayUs(0, 40000);
    SCOPED_TRACE("kill delays seeded with " + std::to_string(seed));

    int bought = 0;
    for (int run = 0; run < 30; ++run) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        std::vector<std::string> childEnv = env;
        childEnv.push_back(std::string(kReadyVariable) + "=" + std::to_string(ready[1]));
        // Holds pointers into childEnv's strings, so childEnv must not change after this.
        // Everything is built before fork, which leaves the child only close, execve and _exit to
        // call.
        std::vector<char*> envp;
        for (std::string& e : childEnv) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string filter = "--gtest_filter=ShopPurchaseChild.BuysUntilKilled";
        std::string self = "/proc/self/exe";
        char* argv[] = {self.data(), filter.data(), nullptr};

        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            ::execve(self.c_str(), argv, envp.data());
            ::_exit(127);
        }
        ::close(ready[1]);
        char byte = 0;
        // Blocks until the child is ready. The parent has closed its own write end, so a child
        // that dies early gives 0 here instead of a hang.
        const ssize_t got = ::read(ready[0], &byte, 1);
        ::close(ready[0]);
        if (got == 1) std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        // The child is reaped before the assertions below can return, and before the parent opens
        // the store.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_EQ(got, 1) << "run " << run << ": the child stopped before buying (status " << status << ")";
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "run " << run << ": status " << status;

        engine::PlayerPrefs store(tmp / "prefs.db");
        engine::PlayerPrefs::SetInstance(&store);
        const int owned = FirstNotOwned() - 1;
        // Three owned skins cost 2 + 3 + 4 = 9, so the balance must be 1073741815.
        long long spent = 0;
        for (int s = 1; s <= owned; ++s) spent += Price(s);
        const auto balance = MyPlayerPrefs::Peek(V::Balance);
        const auto selected = MyPlayerPrefs::Peek(V::SelectedSkin);
        EXPECT_TRUE(balance.hashMatches && selected.hashMatches) << "run " << run;
        EXPECT_EQ(balance.stored, std::to_string(kStartBalance - spent)) << "run " << run << ", " << owned << " skins owned";
        if (owned > 0) {
            EXPECT_EQ(selected.stored, std::to_string(owned)) << "run " << run;
        }
        // Skin owned + 1 is already known not to be owned; the four after it are checked for a
        // purchase saved out of order.
        for (int s = owned + 2; s < owned + 6; ++s)
            EXPECT_NE(MyPlayerPrefs::Peek(V::IsSkinOpened, std::to_string(s)).stored, "1") << "run " << run << ", skin " << s;
        engine::PlayerPrefs::SetInstance(nullptr);
        // The runs share one store, so the owned count may only stay or grow from run to run.
        EXPECT_GE(owned, bought) << "run " << run << ": a purchase that had been saved was lost";
        bought = owned;
        if (::testing::Test::HasFailure()) break;
    }
    // Without this the test would pass even if each kill came before the first purchase.
    EXPECT_GT(bought, 0) << "no purchase was ever completed before a kill";
}
