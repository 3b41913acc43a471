// ValueIds: every distinct constant the reasoning meets, interned once as a small integer, so that
// tuples are rows of integers that hash and compare without reading the values.
#pragma once

#include <cstdint>
#include <deque>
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

    /// The id of the value's content (type, then number or text), assigned when first met.
    /// Values equal in content (as Value::operator== and the content order see them) share an id.
    ValueId intern(const Value* value);
    /// The id of the value's content, or NO_VALUE_ID when it was never interned.
    ValueId find(const Value* value) const;
    /// The value that represents an id: a copy of the first value interned with that content,
    /// owned by the table and never changed.
    Value* value(ValueId id) const { return values_[id]; }
    /// Three-way content order of two ids (type code first, then number or text in byte order).
    int compare(ValueId a, ValueId b) const;

  private:
    ValueIds();

    struct Key {
        variable_type type;
        std::int64_t number;      // integer or logic code, or the bits of a real (0.0 for -0.0)
        const std::string* text;  // borrowed from the stored value; null for numbers
        bool operator==(const Key& other) const;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const;
    };
    static Key key_of(const Value* value);

    std::deque<Value> storage_;
    std::vector<Value*> values_;
    std::unordered_map<Key, ValueId, KeyHash> ids_;
};

/// Three-way content order of two values, the order rows are listed in.
int compare_values(const Value* a, const Value* b);

}  // namespace Morvel
