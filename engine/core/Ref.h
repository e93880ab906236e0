#pragma once
// Ref<T>: a weak reference to a scene object or component. It reads as absent once its target is
// destroyed. While a template is being copied, every Ref copied along is noted, so that references
// pointing inside the copied tree can be re-pointed to the copy's parts.
#include <type_traits>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

class RefBase;

// Collects the references copied while a template is instantiated (main thread only).
struct RefCopyLog {
    std::vector<RefBase*> copied;
    static RefCopyLog*& Active();
};

class RefBase {
public:
    RefBase() = default;
    explicit RefBase(const Object* o) : id_(o ? o->id() : ObjectId{}) {}
    RefBase(const RefBase& o) : id_(o.id_) { Note(); }
    RefBase(RefBase&& o) noexcept : id_(o.id_) {}
    RefBase& operator=(const RefBase& o) {
        id_ = o.id_;
        return *this;
    }
    RefBase& operator=(RefBase&& o) noexcept {
        id_ = o.id_;
        return *this;
    }
    ObjectId id() const { return id_; }
    Object* object() const { return Object::Resolve(id_); }
    void Repoint(ObjectId id) { id_ = id; }

private:
    void Note() {
        if (RefCopyLog* log = RefCopyLog::Active()) log->copied.push_back(this);
    }
    ObjectId id_;
};

template <class T>
class Ref : public RefBase {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* t) : RefBase(t) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& u) : RefBase(static_cast<T*>(u.get())) {}
    Ref(const Ref&) = default;
    Ref(Ref&&) noexcept = default;
    Ref& operator=(const Ref&) = default;
    Ref& operator=(Ref&&) noexcept = default;
    Ref& operator=(T* t) { return *this = Ref(t); }

    // The id was taken from a T, and a re-pointed id names the copy of that T, so the cast is exact.
    T* get() const { return static_cast<T*>(object()); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return object() != nullptr; }
    bool operator==(const Ref& o) const { return id() == o.id(); }
    bool operator==(const T* t) const { return get() == t; }
};

}  // namespace engine
