/*
 * Gives each object a slot in a process-wide table and turns ids back into pointers. Constructors
 * acquire a slot and the destructor releases it; Resolve returns the pointer only if the
 * generations agree.
 */
#include "engine/core/Object.h"

#include <cassert>

namespace engine {
namespace {

struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
};

// Main-thread only, like every scene object.
struct SlotTable {
    std::vector<Slot> slots{1};  // slot 0 stays empty
    std::vector<uint32_t> free;

    ObjectId Acquire(Object* o) {
        uint32_t index;
        if (!free.empty()) {
            index = free.back();
            free.pop_back();
        } else {
            index = static_cast<uint32_t>(slots.size());
            slots.emplace_back();
        }
        slots[index].object = o;
        return {index, slots[index].generation};
    }
    void Release(ObjectId id) {
        Slot& s = slots[id.index];
        assert(s.generation == id.generation && "object released twice");
        s.object = nullptr;
        // Must change before the slot is reused: id {5, 1} goes stale here, and the next owner of
        // slot 5 gets {5, 2}.
        ++s.generation;
        free.push_back(id.index);
    }
};

SlotTable& Table() {
    // Created by the first object's constructor, so it outlives objects of static lifetime.
    static SlotTable table;
    return table;
}

}  // namespace

Object::Object() : id_(Table().Acquire(this)) {}
Object::Object(const Object& other) : name(other.name), id_(Table().Acquire(this)) {}
Object::~Object() { Table().Release(id_); }

Object* Object::Resolve(ObjectId id) {
    auto& t = Table();
    if (id.index == 0 || id.index >= t.slots.size()) return nullptr;
    const Slot& s = t.slots[id.index];
    return s.generation == id.generation ? s.object : nullptr;
}

}  // namespace engine
