#pragma once
// A record table: records addressed by slot from 1, with a capacity that grows
// in fixed steps. Records live in chunks of one growth step each, so growing
// never moves the records already stored and a reset keeps the storage.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace zk {

template <class T>
class RecordTable {
public:
    explicit RecordTable(int32_t step) : step_(step) {}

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
        if (slot >= 1 && slot <= capacity_) entry(slot).reset();
    }

    // Raises the capacity by one step; the new slots are empty.
    void grow() {
        size_t chunk = size_t(capacity_ / step_);
        if (chunk < chunks_.size()) {
            for (int32_t i = 0; i < step_; ++i) chunks_[chunk][i].reset();
        } else {
            chunks_.push_back(std::make_unique<std::optional<T>[]>(size_t(step_)));
        }
        capacity_ += step_;
    }

    // Capacity back to 0; the chunks stay allocated for the next growth.
    void reset_capacity() { capacity_ = 0; }

    // Empties every slot within the capacity.
    void free_all() {
        for (int32_t s = 1; s <= capacity_; ++s) entry(s).reset();
    }

    // Bytes held by the table's storage (for measurements).
    size_t storage_bytes() const { return chunks_.size() * size_t(step_) * sizeof(std::optional<T>); }

private:
    std::optional<T>& entry(int32_t slot) {
        size_t i = size_t(slot - 1);
        return chunks_[i / size_t(step_)][i % size_t(step_)];
    }
    const std::optional<T>& entry(int32_t slot) const { return const_cast<RecordTable*>(this)->entry(slot); }

    int32_t step_;
    int32_t capacity_ = 0;
    std::vector<std::unique_ptr<std::optional<T>[]>> chunks_;
};

}  // namespace zk
