#include "engine/core/BlockPool.h"

#include <new>

// Sanitizer builds keep objects on the general heap, whose checks of freed memory a pool would hide.
#if defined(__SANITIZE_ADDRESS__)
#define INCHWORM_OBJECT_POOL 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define INCHWORM_OBJECT_POOL 0
#endif
#endif
#ifndef INCHWORM_OBJECT_POOL
#define INCHWORM_OBJECT_POOL 1
#endif

namespace engine {

#if INCHWORM_OBJECT_POOL
namespace {

// Never destroyed: objects may still be freed while other statics are torn down at exit.
BlockPool& ObjectPool() {
    static BlockPool* pool = new BlockPool;
    return *pool;
}

}  // namespace
#endif

BlockPool::~BlockPool() {
    for (void* slab : slabs_) ::operator delete(slab);
}

void* BlockPool::Allocate(std::size_t size) {
    if (size == 0 || size > kLargest) return ::operator new(size);
    SizeClass& c = classes_[(size - 1) / kGranule];
    if (FreeBlock* b = c.free) {
        c.free = b->next;
        return b;
    }
    const std::size_t block = ((size - 1) / kGranule + 1) * kGranule;
    if (c.next == nullptr || static_cast<std::size_t>(c.end - c.next) < block) {
        if (slabs_.size() == slabs_.capacity()) slabs_.reserve(2 * slabs_.size() + 8);  // a failed push cannot lose a slab
        char* slab = static_cast<char*>(::operator new(kSlabBytes));
        slabs_.push_back(slab);
        c.next = slab;
        c.end = slab + kSlabBytes / block * block;
    }
    void* p = c.next;
    c.next += block;
    return p;
}

void BlockPool::Free(void* p, std::size_t size) noexcept {
    if (!p) return;
    if (size == 0 || size > kLargest) {
        ::operator delete(p);
        return;
    }
    SizeClass& c = classes_[(size - 1) / kGranule];
    c.free = ::new (p) FreeBlock{c.free};
}

void* BlockPool::AllocateObject(std::size_t size) {
#if INCHWORM_OBJECT_POOL
    return ObjectPool().Allocate(size);
#else
    return ::operator new(size);
#endif
}

void BlockPool::FreeObject(void* p, std::size_t size) noexcept {
#if INCHWORM_OBJECT_POOL
    ObjectPool().Free(p, size);
#else
    (void)size;
    ::operator delete(p);
#endif
}

}  // namespace engine
