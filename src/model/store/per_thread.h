#pragma once
// Working storage that each thread has its own of, under one member name: the
// point buffers, the curve points and the B-spline tables are filled and read
// again by one routine after another on one thread, and the redraw runs those
// routines on several threads at once.
//
//   PerThreadVector   a vector per thread (indexing, iterators, data, size, resize)
//   PerThreadValue    a number per thread
//
// Copying or assigning the member that holds one copies nothing: the storage
// stays the thread's own. Assigning a fresh holder (a store or state put back
// to its start) gives the assigning thread fresh storage.

#include <cstddef>
#include <vector>

namespace zk {

// `Tag` tells one member's storage from another's; `initial` is its starting size.
template <class T, class Tag, size_t initial>
class PerThreadVector {
public:
    PerThreadVector() = default;
    PerThreadVector(const PerThreadVector&) {}
    PerThreadVector& operator=(const PerThreadVector&) {
        local().assign(initial, T{});
        return *this;
    }

    // This thread's vector.
    static std::vector<T>& local() {
        thread_local std::vector<T> v(initial);
        return v;
    }
    operator std::vector<T>&() const { return local(); }

    T& operator[](size_t i) const { return local()[i]; }
    T* data() const { return local().data(); }
    size_t size() const { return local().size(); }
    auto begin() const { return local().begin(); }
    auto end() const { return local().end(); }
    void resize(size_t n) const { local().resize(n); }
};

template <class T, class Tag>
class PerThreadValue {
public:
    PerThreadValue() = default;
    PerThreadValue(const PerThreadValue&) {}
    PerThreadValue& operator=(const PerThreadValue&) {
        local() = T{};
        return *this;
    }
    PerThreadValue& operator=(T v) {
        local() = v;
        return *this;
    }

    static T& local() {
        thread_local T v{};
        return v;
    }
    operator T&() const { return local(); }
    T& operator++() { return ++local(); }
    T operator++(int) { return local()++; }
    T& operator--() { return --local(); }
    PerThreadValue& operator+=(T v) {
        local() += v;
        return *this;
    }
    PerThreadValue& operator-=(T v) {
        local() -= v;
        return *this;
    }
};

}  // namespace zk
