#pragma once
// Base of everything a weak reference can point at (scene objects and components).
// Each live object owns a slot in a process-wide table; the slot's generation changes when the
// object dies, so a stale reference reads as absent instead of dangling.
#include <cstdint>
#include <string>
#include <vector>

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

private:
    ObjectId id_;
};

}  // namespace engine
