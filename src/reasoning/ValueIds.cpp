// Interning of constants and the content order of values.
#include "reasoning/ValueIds.h"

#include "model/TruthValue.h"

#include <cmath>
#include <cstring>
#include <functional>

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

ValueIds::ValueIds() {
    // The filler is never entered by content, so interning a program's unknown constant gives
    // another id; the filler object itself carries its id and interns to it.
    storage_.emplace_back(static_cast<std::int32_t>(UNKNOWN), LOGIC);
    values_.push_back(&storage_.back());
    storage_.back().cache_id(FILLER);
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
            if (std::isnan(real)) real = std::nan("");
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

std::size_t ValueIds::KeyHash::operator()(const Key& key) const {
    std::size_t hash = std::hash<std::int64_t>()(key.number) * 31 + key.type;
    if (key.text != nullptr) hash ^= std::hash<std::string>()(*key.text) + 0x9e3779b97f4a7c15ull;
    return hash;
}

ValueId ValueIds::intern(const Value* value) {
    if (value->cached_id() != Value::NO_ID) return value->cached_id();
    const Key key = key_of(value);
    auto found = ids_.find(key);
    if (found != ids_.end()) {
        value->cache_id(found->second);
        return found->second;
    }
    storage_.emplace_back(value);
    Value* stored = &storage_.back();
    const auto id = static_cast<ValueId>(values_.size());
    values_.push_back(stored);
    // The key must point into the stored copy, which lives as long as the table.
    ids_.emplace(key_of(stored), id);
    stored->cache_id(id);
    value->cache_id(id);
    return id;
}

ValueId ValueIds::find(const Value* value) const {
    if (value->cached_id() != Value::NO_ID) return value->cached_id();
    auto found = ids_.find(key_of(value));
    return found == ids_.end() ? NO_VALUE_ID : found->second;
}

int ValueIds::compare(ValueId a, ValueId b) const {
    if (a == b) return 0;
    const int order = compare_values(values_[a], values_[b]);
    // Only the filler shares its content with another id; it comes first.
    if (order == 0) return a < b ? -1 : 1;
    return order;
}

}  // namespace Morvel
