#pragma once
// Storage for scene objects and components. A level is thousands of small objects built in a row
// and torn down together; the general heap scatters them and spends much of a teardown merging
// freed chunks. Here each size (in steps of kGranule bytes up to kLargest) has slabs of its own:
// blocks are cut from a slab in order, so what is built in a row lies in a row, and a freed block
// goes to the front of its size's list, so a level torn down newest first and built again lands
// where the old one lay, in the same order. Larger requests go to the general heap. Slabs are kept
// for reuse while the pool lives. One thread, like every scene object.
#include <cstddef>
#include <vector>

namespace engine {

class BlockPool {
public:
    static constexpr std::size_t kGranule = 16;  // also the alignment of every block
    static constexpr std::size_t kLargest = 1024;
    static constexpr std::size_t kSlabBytes = 64 * 1024;

    BlockPool() = default;
    ~BlockPool();
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;

    void* Allocate(std::size_t size);
    // `size` is the one given to Allocate.
    void Free(void* p, std::size_t size) noexcept;

    std::size_t slabCount() const { return slabs_.size(); }

    // The pool behind Object's operator new (the general heap in sanitizer builds, whose checks of
    // freed memory a pool would hide).
    static void* AllocateObject(std::size_t size);
    static void FreeObject(void* p, std::size_t size) noexcept;

private:
    struct FreeBlock {
        FreeBlock* next;
    };
    struct SizeClass {
        FreeBlock* free = nullptr;
        char* next = nullptr;  // uncut rest of the newest slab
        char* end = nullptr;
    };
    static constexpr std::size_t kClasses = kLargest / kGranule;

    SizeClass classes_[kClasses];
    std::vector<void*> slabs_;
};

}  // namespace engine
