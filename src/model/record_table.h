#pragma once
// A record table: records addressed by slot from 1, with a capacity that grows
// in fixed steps. Records live in chunks of one growth step each, so growing
// never moves the records already stored and a reset keeps the storage.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/large_block.h"

namespace zk {

// The growth step of each record type's table (specialised beside the store).
// Known at compile time, so that finding a slot's chunk needs no division at
// run time: the picking walk looks up a record for every object.
template <class T>
struct RecordTableStep;

template <class T>
class RecordTable {
public:
    RecordTable() = default;

    int32_t capacity() const { return capacity_; }
    int32_t step() const { return step_; }

    bool occupied(int32_t slot) const {
        return slot >= 1 && slot <= capacity_ && entry(slot).has_value();
    }
    // The record in a slot, or nullptr when the slot is empty or out of range.
    T* get(int32_t slot) {
        if (slot < 1 || slot > capacity_) return nullptr;
        auto& e = entry(slot);
        return e ? &*e : nullptr;
    }
    const T* get(int32_t slot) const { return const_cast<RecordTable*>(this)->get(slot); }

    // Puts a fresh record into an empty slot within the capacity.
    T& emplace(int32_t slot) { return entry(slot).emplace(); }
    void free(int32_t slot) {
        if (slot >= 1 && slot <= capacity_) {
            entry(slot).reset();
            if (slot < lowest_free_) lowest_free_ = slot;
        }
    }

    // Every slot below this one is occupied: a search for the first empty
    // slot may start here and find the same slot as a search from slot 1.
    int32_t lowest_free_hint() const { return lowest_free_; }
    void raise_lowest_free_hint(int32_t slot) {
        if (slot > lowest_free_) lowest_free_ = slot;
    }

    // Raises the capacity by one step; the new slots are empty.
    void grow() {
        size_t chunk = size_t(capacity_ / step_);
        if (chunk < chunks_.size()) {
            for (int32_t i = 0; i < step_; ++i) chunks_[chunk][i].reset();
        } else {
            chunks_.push_back(Chunk(step_));
        }
        capacity_ += step_;
    }

    // Capacity back to 0; the chunks stay allocated for the next growth.
    void reset_capacity() {
        capacity_ = 0;
        lowest_free_ = 1;
    }

    // Empties every slot within the capacity.
    void free_all() {
        for (int32_t s = 1; s <= capacity_; ++s) entry(s).reset();
        lowest_free_ = 1;
    }

    // Bytes held by the table's storage (for measurements).
    size_t storage_bytes() const { return chunks_.size() * size_t(step_) * sizeof(std::optional<T>); }

private:
    std::optional<T>& entry(int32_t slot) {
        size_t i = size_t(slot - 1);
        return chunks_[i / size_t(step_)][i % size_t(step_)];
    }
    const std::optional<T>& entry(int32_t slot) const { return const_cast<RecordTable*>(this)->entry(slot); }

    // One growth step of slots on a large block.
    class Chunk {
    public:
        explicit Chunk(int32_t n) : n_(size_t(n)) {
            slots_ = static_cast<std::optional<T>*>(allocate_large_block(n_ * sizeof(std::optional<T>)));
            for (size_t i = 0; i < n_; ++i) new (&slots_[i]) std::optional<T>();
        }
        Chunk(Chunk&& o) noexcept : slots_(o.slots_), n_(o.n_) { o.slots_ = nullptr; }
        Chunk& operator=(Chunk&& o) noexcept {
            std::swap(slots_, o.slots_);
            std::swap(n_, o.n_);
            return *this;
        }
        ~Chunk() {
            if (!slots_) return;
            for (size_t i = 0; i < n_; ++i) slots_[i].~optional();
            free_large_block(slots_, n_ * sizeof(std::optional<T>));
        }
        std::optional<T>& operator[](size_t i) { return slots_[i]; }

    private:
        std::optional<T>* slots_ = nullptr;
        size_t n_ = 0;
    };

    static constexpr int32_t step_ = RecordTableStep<T>::value;
    int32_t capacity_ = 0;
    int32_t lowest_free_ = 1;
    std::vector<Chunk> chunks_;
};

}  // namespace zk
