// PointerIndex: a map from addresses to indexes in one flat open-addressing table, with no
// allocation per entry. The parse registry keeps one entry per parse object, so a file of a
// million facts makes millions of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Morvel {

class PointerIndex {
  public:
    static constexpr std::size_t NONE = SIZE_MAX;

    /// The index stored for the address, or NONE.
    std::size_t find(const void* key) const {
        if (slots_.empty()) return NONE;
        for (std::size_t i = home(key);; i = (i + 1) & (slots_.size() - 1)) {
            const Slot& slot = slots_[i];
            if (slot.state == EMPTY) return NONE;
            if (slot.state == FULL && slot.key == key) return slot.value;
        }
    }

    /// Stores the index for the address, replacing one stored before.
    void set(const void* key, std::size_t value) {
        if ((used_ + 1) * 2 > slots_.size()) rehash();
        std::size_t free_slot = NONE;
        for (std::size_t i = home(key);; i = (i + 1) & (slots_.size() - 1)) {
            Slot& slot = slots_[i];
            if (slot.state == FULL && slot.key == key) {
                slot.value = value;
                return;
            }
            if (slot.state == REMOVED && free_slot == NONE) free_slot = i;
            if (slot.state == EMPTY) {
                if (free_slot == NONE) {
                    free_slot = i;
                    ++used_;
                }
                slots_[free_slot] = Slot{key, value, FULL};
                ++live_;
                return;
            }
        }
    }

    /// Forgets the address; nothing happens for one not stored.
    void erase(const void* key) {
        if (slots_.empty()) return;
        for (std::size_t i = home(key);; i = (i + 1) & (slots_.size() - 1)) {
            Slot& slot = slots_[i];
            if (slot.state == EMPTY) return;
            if (slot.state == FULL && slot.key == key) {
                slot.state = REMOVED;
                --live_;
                return;
            }
        }
    }

    std::size_t size() const { return live_; }

    void clear() {
        slots_.clear();
        used_ = 0;
        live_ = 0;
    }

  private:
    enum State : std::uint8_t { EMPTY, FULL, REMOVED };
    struct Slot {
        const void* key = nullptr;
        std::size_t value = 0;
        State state = EMPTY;
    };

    std::size_t home(const void* key) const {
        // Addresses are aligned, so their low bits carry little; a multiplication spreads them.
        const auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(key));
        return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ull) >> 20) & (slots_.size() - 1);
    }

    // Rebuilds the table with room for twice the live entries, dropping removed ones.
    void rehash() {
        std::size_t size = 16;
        while (size < (live_ + 1) * 4) size *= 2;
        std::vector<Slot> old;
        old.swap(slots_);
        slots_.assign(size, Slot{});
        used_ = 0;
        live_ = 0;
        for (const Slot& slot : old) {
            if (slot.state == FULL) set(slot.key, slot.value);
        }
    }

    std::vector<Slot> slots_;  // a power of two in size, or empty
    std::size_t used_ = 0;     // slots not empty (full or removed)
    std::size_t live_ = 0;     // full slots
};

}  // namespace Morvel
