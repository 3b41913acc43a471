// Interning of constants and the content order of values.
#include "model/ValueIds.h"

#include "model/TruthValue.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>

namespace Morvel {

int compare_values(const Value* a, const Value* b) {
    if (a == b) return 0;
    if (a->get_type() != b->get_type()) return a->get_type() < b->get_type() ? -1 : 1;
    switch (a->get_type()) {
        case REAL: {
            const double x = a->get_value_double();
            const double y = b->get_value_double();
            // A NaN is not ordered by '<'; placing all of them last keeps the order strict weak.
            if (std::isnan(x) || std::isnan(y)) return std::isnan(x) - std::isnan(y);
            return x < y ? -1 : (y < x ? 1 : 0);
        }
        case INTEGER:
        case LOGIC: {
            const std::int32_t x = a->get_value_int();
            const std::int32_t y = b->get_value_int();
            return x < y ? -1 : (y < x ? 1 : 0);
        }
        default:
            return a->text().compare(b->text());
    }
}

ValueIds& ValueIds::instance() {
    // Never destroyed: the table lives as long as the process, and freeing a value per constant
    // ever met would only slow the exit. It stays reachable, so no leak is reported.
    static ValueIds* const table = new ValueIds();
    return *table;
}

ValueIds::ValueIds() : slots_(1024, NO_VALUE_ID) {
    // The filler is never entered by content, so interning a program's unknown constant gives
    // another id; the filler object itself carries its id and interns to it.
    const Value filler(static_cast<std::int32_t>(UNKNOWN), LOGIC);
    store(&filler)->cache_id(FILLER);
}

ValueIds::~ValueIds() {
    for (std::size_t id = 0; id < count_; ++id) std::destroy_at(value(static_cast<ValueId>(id)));
    for (Value* chunk : chunks_) std::allocator<Value>().deallocate(chunk, CHUNK_SIZE);
}

ValueIds::Key ValueIds::key_of(const Value* value) {
    Key key{value->get_type(), 0, nullptr};
    switch (value->get_type()) {
        case INTEGER:
        case LOGIC:
            key.number = value->get_value_int();
            break;
        case REAL: {
            // Equal reals share a key: -0.0 reads as 0.0, and every NaN as one NaN.
            double real = value->get_value_double();
            if (real == 0.0) real = 0.0;
            if (std::isnan(real)) real = std::numeric_limits<double>::quiet_NaN();
            std::memcpy(&key.number, &real, sizeof real);
            break;
        }
        default:
            key.text = &value->text();
            break;
    }
    return key;
}

bool ValueIds::Key::operator==(const Key& other) const {
    if (type != other.type || number != other.number) return false;
    if (text == nullptr || other.text == nullptr) return text == other.text;
    return *text == *other.text;
}

std::uint32_t ValueIds::hash_of(const Key& key) {
    std::uint64_t hash = static_cast<std::uint64_t>(key.number) * 0x9e3779b97f4a7c15ull + key.type;
    if (key.text != nullptr) hash ^= std::hash<std::string>()(*key.text);
    // The table places an id by the low bits of the hash; this final mix (the one of MurmurHash3)
    // makes every bit of the input reach them.
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdull;
    hash ^= hash >> 33;
    hash *= 0xc4ceb9fe1a85ec53ull;
    hash ^= hash >> 33;
    return static_cast<std::uint32_t>(hash);
}

ValueId ValueIds::lookup(const Key& key, std::uint32_t hash, std::size_t& at) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const ValueId id = slots_[i];
        if (id == NO_VALUE_ID || key_of(value(id)) == key) {
            at = i;
            return id;
        }
    }
}

void ValueIds::grow() {
    std::vector<ValueId> old(slots_.size() * 2, NO_VALUE_ID);
    old.swap(slots_);
    const std::size_t mask = slots_.size() - 1;
    for (const ValueId id : old) {
        if (id == NO_VALUE_ID) continue;
        std::size_t i = hash_of(key_of(value(id))) & mask;
        while (slots_[i] != NO_VALUE_ID) i = (i + 1) & mask;
        slots_[i] = id;
    }
}

Value* ValueIds::store(const Value* value) {
    if (count_ == chunks_.size() * CHUNK_SIZE) {
        // Room for the chunk's address first, so that a failing allocation leaks nothing.
        chunks_.reserve(chunks_.size() + 1);
        chunks_.push_back(std::allocator<Value>().allocate(CHUNK_SIZE));
    }
    Value* stored = std::construct_at(this->value(static_cast<ValueId>(count_)), value);
    ++count_;
    return stored;
}

ValueId ValueIds::intern(const Value* value) {
    if (value->cached_id() != Value::NO_ID) return value->cached_id();
    const Key key = key_of(value);
    const std::uint32_t hash = hash_of(key);
    std::size_t at = 0;
    ValueId id = lookup(key, hash, at);
    if (id == NO_VALUE_ID) {
        // Linear probing stays short while at most 70 % of the slots are taken.
        if ((entries_ + 1) * 10 > slots_.size() * 7) {
            grow();
            lookup(key, hash, at);
        }
        id = static_cast<ValueId>(count_);
        store(value)->cache_id(id);
        slots_[at] = id;
        ++entries_;
    }
    value->cache_id(id);
    return id;
}

ValueId ValueIds::find(const Value* value) const {
    if (value->cached_id() != Value::NO_ID) return value->cached_id();
    const Key key = key_of(value);
    std::size_t at = 0;
    return lookup(key, hash_of(key), at);
}

const Value* ValueIds::stable(const Value* value) {
    if (value->get_type() != REAL) return this->value(intern(value));
    const double real = value->get_value_double();
    std::uint64_t bits = 0;
    std::memcpy(&bits, &real, sizeof real);
    std::unique_ptr<Value>& copy = reals_[bits];
    if (copy == nullptr) copy = std::make_unique<Value>(value);
    return copy.get();
}

int ValueIds::compare(ValueId a, ValueId b) const {
    if (a == b) return 0;
    const int order = compare_values(value(a), value(b));
    // Only the filler shares its content with another id; it comes first.
    if (order == 0) return a < b ? -1 : 1;
    return order;
}

}  // namespace Morvel
