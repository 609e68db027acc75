#pragma once
// A record table: records addressed by slot from 1, with a capacity that grows
// in fixed steps. Records live in chunks of one growth step each, so growing
// never moves the records already stored and a reset keeps the storage.
// A table that grows chunk after chunk (a large drawing being read) has its
// next chunks made ready on helper threads: their fresh memory is first
// touched there, so that the thread filling the table does not stop for a
// page fault every four kilobytes.

#include <bit>
#include <cstdint>
#include <deque>
#include <future>
#include <memory>
#include <new>
#include <system_error>
#include <type_traits>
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
        if (slot < 1 || slot > capacity_) return false;
        const size_t i = size_t(slot - 1);
        return chunks_[i / size_t(step_)].occupied(i % size_t(step_));
    }
    // The record in a slot, or nullptr when the slot is empty or out of range.
    T* get(int32_t slot) {
        if (slot < 1 || slot > capacity_) return nullptr;
        const size_t i = size_t(slot - 1);
        Chunk& c = chunks_[i / size_t(step_)];
        const size_t k = i % size_t(step_);
        return c.occupied(k) ? &c[k] : nullptr;
    }
    const T* get(int32_t slot) const { return const_cast<RecordTable*>(this)->get(slot); }

    // Puts a fresh record into an empty slot within the capacity (a record
    // there already is replaced).
    T& emplace(int32_t slot) {
        const size_t i = size_t(slot - 1);
        return chunks_[i / size_t(step_)].emplace(i % size_t(step_));
    }
    void free(int32_t slot) {
        if (slot >= 1 && slot <= capacity_) {
            const size_t i = size_t(slot - 1);
            chunks_[i / size_t(step_)].reset(i % size_t(step_));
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
            chunks_[chunk].reset_all();
        } else {
            chunks_.push_back(next_chunk());
        }
        capacity_ += step_;
        prepare_ahead();
    }

    // Capacity back to 0; the chunks stay allocated for the next growth.
    void reset_capacity() {
        capacity_ = 0;
        lowest_free_ = 1;
    }

    // Empties every slot within the capacity.
    void free_all() {
        for (size_t c = 0; c < chunks_.size() && c * size_t(step_) < size_t(capacity_); ++c) chunks_[c].reset_all();
        lowest_free_ = 1;
    }

    // Bytes held by the table's storage (for measurements).
    size_t storage_bytes() const { return chunks_.size() * step_bytes(); }
    // Bytes of one growth step of slots.
    static constexpr size_t step_bytes() { return size_t(step_) * sizeof(T) + Chunk::bits_bytes(size_t(step_)); }

private:
    // From this many chunks on, a table that used every chunk it has is
    // growing: the next ones are made ready beside it.
    static constexpr size_t prepare_from_chunks = 2;
    static constexpr size_t chunks_prepared_ahead = 2;

    // The chunk for the next growth: one made ready, else a new one.
    auto next_chunk() {
        while (!ahead_.empty()) {
            std::future<Chunk> ready = std::move(ahead_.front());
            ahead_.pop_front();
            try {
                return ready.get();
            } catch (const std::bad_alloc&) {
                // Made ahead, it may have found the memory short when this
                // thread had not taken its own yet: asked for now, as without help.
            }
        }
        return Chunk(step_);
    }
    void prepare_ahead() {
        if (chunks_.size() < prepare_from_chunks || size_t(capacity_ / step_) < chunks_.size()) return;
        while (ahead_.size() < chunks_prepared_ahead) {
            try {
                ahead_.push_back(std::async(std::launch::async, [] {
                    Chunk c(step_);
                    c.touch();
                    return c;
                }));
            } catch (const std::system_error&) {
                return;  // no thread to be had: the chunks come as they are needed
            } catch (const std::bad_alloc&) {
                return;  // no memory for one: the same
            }
        }
    }

    // One growth step of slots on a large block. Which slots hold a record
    // is kept in bits beside them: a slot is only written when a record
    // comes into it, so that a new chunk costs no pass over its memory
    // (nor memory of its own for the flag).
    class Chunk {
    public:
        explicit Chunk(int32_t n) : n_(size_t(n)) {
            slots_ = static_cast<T*>(allocate_large_block(n_ * sizeof(T)));
            try {
                bits_ = std::make_unique<uint64_t[]>(words(n_));  // zeroed: every slot empty
            } catch (...) {
                free_large_block(slots_, n_ * sizeof(T));
                throw;
            }
        }
        Chunk(Chunk&& o) noexcept : slots_(o.slots_), bits_(std::move(o.bits_)), n_(o.n_) { o.slots_ = nullptr; }
        Chunk& operator=(Chunk&& o) noexcept {
            std::swap(slots_, o.slots_);
            std::swap(bits_, o.bits_);
            std::swap(n_, o.n_);
            return *this;
        }
        ~Chunk() {
            if (!slots_) return;
            reset_all();
            free_large_block(slots_, n_ * sizeof(T));
        }
        // Writes to every page of the empty slots, so that the memory is
        // the system's before a record comes in.
        void touch() {
            volatile unsigned char* bytes = reinterpret_cast<unsigned char*>(slots_);
            for (size_t i = 0; i < n_ * sizeof(T); i += 4096) bytes[i] = 0;
        }
        static constexpr size_t words(size_t n) { return (n + 63) / 64; }
        static constexpr size_t bits_bytes(size_t n) { return words(n) * sizeof(uint64_t); }

        bool occupied(size_t i) const { return (bits_[i / 64] >> (i % 64)) & 1; }
        T& operator[](size_t i) { return slots_[i]; }
        T& emplace(size_t i) {
            reset(i);
            T* r = new (&slots_[i]) T();
            bits_[i / 64] |= uint64_t(1) << (i % 64);
            return *r;
        }
        void reset(size_t i) {
            if (!occupied(i)) return;
            bits_[i / 64] &= ~(uint64_t(1) << (i % 64));
            slots_[i].~T();
        }
        void reset_all() {
            for (size_t w = 0; w < words(n_); ++w) {
                for (uint64_t word = bits_[w]; word != 0; word &= word - 1) {
                    if constexpr (!std::is_trivially_destructible_v<T>)
                        slots_[w * 64 + size_t(std::countr_zero(word))].~T();
                }
                bits_[w] = 0;
            }
        }

    private:
        T* slots_ = nullptr;
        std::unique_ptr<uint64_t[]> bits_;
        size_t n_ = 0;
    };

    static constexpr int32_t step_ = RecordTableStep<T>::value;
    int32_t capacity_ = 0;
    int32_t lowest_free_ = 1;
    std::vector<Chunk> chunks_;
    std::deque<std::future<Chunk>> ahead_;  // chunks being made ready, in order
};

}  // namespace zk
