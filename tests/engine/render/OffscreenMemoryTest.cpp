// A window that nothing displays (the offscreen driver, a hidden window) must not pile up the
// driver's work for frames that were presented but never shown.
#include <unistd.h>

#include <cstdio>

#include "RenderFixture.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define INCHWORM_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define INCHWORM_ASAN 1
#endif
#ifdef INCHWORM_ASAN
// The sanitizer runtime's own call (GCC ships no header for it): empties its quarantine.
extern "C" void __sanitizer_purge_allocator();
#endif

namespace engine::test {
namespace {

// Resident memory in megabytes; the sanitizer's quarantine of freed blocks is emptied first, so
// only memory still in use counts.
double ResidentMegabytes() {
#ifdef INCHWORM_ASAN
    __sanitizer_purge_allocator();
#endif
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The fixture's window at a size where the driver's queue grows fast enough to show.
class OffscreenMemoryTest : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        renderer.reset();
        window.reset();
        std::string error;
        window = Window::Open({.title = "test", .width = 1280, .height = 720, .hidden = true}, &error);
        ASSERT_TRUE(window) << error;
        renderer = std::make_unique<Renderer>(*window);
    }
};

TEST_F(OffscreenMemoryTest, ResidentMemoryStaysFlatOverThousandsOfPresentedFrames) {
    for (int i = 0; i < 20; ++i) Place(Solid("tile" + std::to_string(i), 40, static_cast<uint8_t>(i * 12), 90), -8.0f + i * 0.8f, 0);
    SpriteRenderer* mover = Place(Solid("mover", 255, 255, 0, 20), 0, 2);
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            mover->transform().SetLocalRotation(static_cast<float>(i % 360));
            renderer->Draw();
        }
    };
    frames(300);
    const double after300 = ResidentMegabytes();
    frames(2700);
    const double after3000 = ResidentMegabytes();
    EXPECT_LT(after3000 - after300, 20.0) << "renderer " << window->rendererName() << ": " << after300
                                          << " MB after 300 frames, " << after3000 << " MB after 3,000";
}

}  // namespace
}  // namespace engine::test
