#pragma once
// Base of everything a weak reference can point at (scene objects and components).
// Each live object owns a slot in a process-wide table; the slot's generation changes when the
// object dies, so a stale reference reads as absent instead of dangling.
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "engine/core/BlockPool.h"

namespace engine {

struct ObjectId {
    uint32_t index = 0;       // 0 is "no object"
    uint32_t generation = 0;
    constexpr bool operator==(const ObjectId&) const = default;
};

class Object {
public:
    Object();
    Object(const Object& other);             // a copy gets a slot of its own
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    ObjectId id() const { return id_; }
    std::string name;

    // The live object behind an id, or nullptr when it is gone.
    static Object* Resolve(ObjectId id);

    // Objects and components come from the object pool; the virtual destructor gives the
    // deallocation the size of the whole object.
    static void* operator new(std::size_t size) { return BlockPool::AllocateObject(size); }
    static void operator delete(void* p, std::size_t size) noexcept { BlockPool::FreeObject(p, size); }
    static void* operator new(std::size_t size, std::align_val_t align) { return ::operator new(size, align); }
    static void operator delete(void* p, std::size_t, std::align_val_t align) noexcept {
        ::operator delete(p, align);  // the sized form needs -fsized-deallocation under clang
    }

private:
    ObjectId id_;
};

}  // namespace engine
