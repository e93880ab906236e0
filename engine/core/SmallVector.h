#pragma once
// A vector whose first N elements live inside it. A level is tens of thousands of objects with one
// or two components each, and colliders with one part each: with their lists inline, building and
// tearing them down makes no heap call per object. Elements keep their order (destroyed first to
// last, as std::vector does). It points into itself, so it neither copies nor moves.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

namespace engine {

template <class T, std::size_t N>
class SmallVector {
    static_assert(N > 0);

public:
    SmallVector() = default;
    SmallVector(const SmallVector&) = delete;
    SmallVector& operator=(const SmallVector&) = delete;
    ~SmallVector() {
        clear();
        if (data_ != Inline()) ::operator delete(data_);
    }

    T* begin() { return data_; }
    T* end() { return data_ + size_; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + size_; }
    T* data() { return data_; }
    const T* data() const { return data_; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T& operator[](std::size_t i) { return data_[i]; }
    const T& operator[](std::size_t i) const { return data_[i]; }
    T& back() { return data_[size_ - 1]; }
    const T& back() const { return data_[size_ - 1]; }

    template <class... A>
    T& emplace_back(A&&... args) {
        if (size_ == capacity_) Grow();
        T* at = ::new (static_cast<void*>(data_ + size_)) T(std::forward<A>(args)...);
        ++size_;
        return *at;
    }
    void push_back(T value) { emplace_back(std::move(value)); }
    void pop_back() { data_[--size_].~T(); }
    // Moves the later elements down one, like std::vector::erase.
    T* erase(T* at) {
        for (T* p = at; p + 1 != end(); ++p) *p = std::move(p[1]);
        pop_back();
        return at;
    }
    void clear() {
        for (std::size_t i = 0; i < size_; ++i) data_[i].~T();
        size_ = 0;
    }

private:
    T* Inline() { return std::launder(reinterpret_cast<T*>(inline_)); }
    void Grow() {
        // At least one more than held, in a form the compiler's bounds checks can follow.
        const std::size_t capacity = std::max(2 * static_cast<std::size_t>(capacity_), static_cast<std::size_t>(size_) + 1);
        T* grown = static_cast<T*>(::operator new(capacity * sizeof(T)));
        for (std::size_t i = 0; i < size_; ++i) {
            ::new (static_cast<void*>(grown + i)) T(std::move(data_[i]));
            data_[i].~T();
        }
        if (data_ != Inline()) ::operator delete(data_);
        data_ = grown;
        capacity_ = static_cast<uint32_t>(capacity);
    }

    alignas(T) unsigned char inline_[N * sizeof(T)];
    T* data_ = Inline();
    uint32_t size_ = 0;
    uint32_t capacity_ = N;
};

}  // namespace engine
