/*
 * Serves atlas pixels and looks up sprite regions by name. ReadRows hands out raw pages as one
 * band and unpacks compressed ones band by band, using a helper thread for pages larger than one
 * band; Unpacked gathers those bands into one block.
 */
#include "engine/atlas/Atlas.h"

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "engine/atlas/ZstdFile.h"

namespace engine {

namespace {

// Unpacks on a helper thread one band ahead of `band`, so that unpacking the next band and handing
// over this one (an upload into the device) overlap instead of adding up.
bool UnpackAhead(const std::vector<char>& packed, int width, int height, const AtlasPage::Band& band) {
    struct Slot {
        std::vector<uint8_t> rows;
        int firstRow = 0, count = 0;
        bool full = false;
    };
    // Both sides take the slots in the same alternating order, so bands arrive in sequence. While
    // full is false a slot belongs to the unpacker, otherwise to the caller's side.
    Slot slots[2];
    std::mutex mutex;
    std::condition_variable changed;
    bool stop = false, unpackerDone = false, unpacked = false;
    std::thread unpacker([&] {
        size_t next = 0;
        const bool ok = zstd::UnpackRows(packed, width, height, [&](int y, int rows, const uint8_t* px) {
            Slot& slot = slots[next++ % 2];
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return stop || !slot.full; });
            if (stop) return false;
            // The slot is still the unpacker's, so the copy needs no lock and does not hold up the
            // other side.
            lock.unlock();
            const size_t bytes = static_cast<size_t>(width) * 4 * static_cast<size_t>(rows);
            slot.rows.assign(px, px + bytes);
            slot.firstRow = y;
            slot.count = rows;
            lock.lock();
            slot.full = true;
            changed.notify_all();
            return true;
        });
        // Setting the flag under the lock keeps the waiting side from missing the wake-up.
        std::lock_guard lock(mutex);
        unpacked = ok;
        unpackerDone = true;
        changed.notify_all();
    });
    bool given = true;
    for (size_t next = 0;; ++next) {
        Slot& slot = slots[next % 2];
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return slot.full || unpackerDone; });
        // Testing full rather than unpackerDone lets the last bands be delivered after the
        // unpacker ends.
        if (!slot.full) break;  // the unpacker has finished, or failed, and nothing is waiting
        lock.unlock();
        given = band(slot.firstRow, slot.count, slot.rows.data());
        lock.lock();
        slot.full = false;
        // Wakes an unpacker waiting for a free slot, so that its callback returns false and the
        // join below can finish.
        if (!given) stop = true;
        changed.notify_all();
        if (!given) break;
    }
    // The thread uses this function's locals by reference, so it must end before they do; the join
    // also makes unpacked readable without the lock.
    unpacker.join();
    return given && unpacked;
}

}  // namespace

bool AtlasPage::ReadRows(const Band& band) const {
    if (!rgba.empty()) {
        if (rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) return false;
        return band(0, height, rgba.data());
    }
    if (!packed) return false;
    // A page of one band has nothing to overlap.
    if (static_cast<size_t>(width) * static_cast<size_t>(height) * 4 <= zstd::kBandBytes)
        return zstd::UnpackRows(*packed, width, height, band);
    return UnpackAhead(*packed, width, height, band);
}

std::vector<uint8_t> AtlasPage::Unpacked() const {
    if (!rgba.empty()) return rgba;
    std::vector<uint8_t> out;
    if (!packed || width <= 0 || height <= 0) return out;
    const size_t stride = static_cast<size_t>(width) * 4;
    out.resize(stride * static_cast<size_t>(height));
    if (!ReadRows([&](int y, int rows, const uint8_t* px) {
            // At width 256 a row takes 1024 bytes, so a band starting at row 64 lands at byte
            // 65536.
            std::memcpy(out.data() + stride * static_cast<size_t>(y), px, stride * static_cast<size_t>(rows));
            return true;
        }))
        out.clear();
    return out;
}

Atlas::Atlas(std::vector<AtlasPage> pages, RegionMap regions) : pages_(std::move(pages)), regions_(std::move(regions)) {}

// The map's transparent comparison finds a string_view without building a string. The pointer
// refers into this atlas and must not outlive it.
const SpriteRegion* Atlas::Find(std::string_view name) const {
    auto it = regions_.find(name);
    return it == regions_.end() ? nullptr : &it->second;
}

}  // namespace engine
