// ValueIds: every distinct constant the reasoning meets, interned once as a small integer, so that
// tuples are rows of integers that hash and compare without reading the values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/Value.h"

namespace Morvel {

using ValueId = std::uint32_t;

/// An id no value has: a missing entry.
inline constexpr ValueId NO_VALUE_ID = 0xffffffffu;

class ValueIds {
  public:
    /// The process-wide table. Ids stay valid for the life of the process: the table only grows,
    /// by one entry per distinct constant ever met.
    static ValueIds& instance();

    /// The id of the unknown truth constant that a join puts where a row has no value
    /// (Result::dummy_plug). It is a value of its own, apart from the unknown constant a program
    /// writes: a computed module is asked with the one bound and not the other, and rows holding
    /// them are different rows. It is listed before that constant.
    static constexpr ValueId FILLER = 0;

    ValueIds(const ValueIds&) = delete;
    ValueIds& operator=(const ValueIds&) = delete;
    ~ValueIds();

    /// The id of the value's content (type, then number or text), assigned when first met.
    /// Values equal in content (as Value::operator== and the content order see them) share an id.
    ValueId intern(const Value* value);
    /// The id of the value's content, or NO_VALUE_ID when it was never interned.
    ValueId find(const Value* value) const;
    /// The value that represents an id: a copy of the first value interned with that content,
    /// owned by the table and never changed.
    Value* value(ValueId id) const { return chunks_[id >> CHUNK_BITS] + (id & (CHUNK_SIZE - 1)); }
    /// A copy of the value that lives as long as the process and never changes, equal to it in
    /// everything a listing shows. For a value other than a real, the value of its id. A real keeps
    /// its own bits (-0.0 stays apart from 0.0) and gets no id here, so which real represents an
    /// id still depends only on the order in which reasoning interns them. Pools and facts hold
    /// these copies instead of copies of their own: one object per constant.
    const Value* stable(const Value* value);
    /// Three-way content order of two ids (type code first, then number or text in byte order).
    int compare(ValueId a, ValueId b) const;

  private:
    ValueIds();

    struct Key {
        variable_type type;
        std::int64_t number;      // integer or logic code, or the bits of a real (0.0 for -0.0)
        const std::string* text;  // borrowed from the value; null for numbers
        bool operator==(const Key& other) const;
    };
    static Key key_of(const Value* value);
    static std::uint32_t hash_of(const Key& key);

    // The id of the content, or NO_VALUE_ID; at returns the slot where the search stopped (the
    // slot of the id, or the free slot the content would take).
    ValueId lookup(const Key& key, std::uint32_t hash, std::size_t& at) const;
    // Doubles the table and places every id again, hashing its value anew.
    void grow();
    // Stores a copy of the value under the next id; the copy never moves.
    Value* store(const Value* value);

    // Values live in chunks of fixed size that are never moved or freed while the table lives,
    // so value() hands out stable pointers and finds a value with one shift and one mask.
    static constexpr unsigned CHUNK_BITS = 12;
    static constexpr ValueId CHUNK_SIZE = ValueId{1} << CHUNK_BITS;

    std::vector<Value*> chunks_;
    std::size_t count_ = 0;  // values stored, the filler included
    // Open addressing with linear probing, a power of two in size; a place holds an id or
    // NO_VALUE_ID. A program may hold millions of constants, so a place holds nothing else: a
    // probe reads the value itself, and growing hashes every value again.
    std::vector<ValueId> slots_;
    std::size_t entries_ = 0;  // ids in slots_ (every one but the filler's)
    // The stable copies of reals, by their bits.
    std::unordered_map<std::uint64_t, std::unique_ptr<Value>> reals_;
};

/// Three-way content order of two values, the order rows are listed in.
int compare_values(const Value* a, const Value* b);

}  // namespace Morvel
