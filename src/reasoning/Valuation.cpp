// Content order of tuples and the operations of truth-value tables.
#include "reasoning/Valuation.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Morvel {

namespace {

// Three-way comparison by content: negative, zero or positive. The same object is equal to
// itself without reading it, which is the common case for pooled constants.
int compare_values(const Value* a, const Value* b) {
    if (a == b) return 0;
    if (a->get_type() != b->get_type()) return a->get_type() < b->get_type() ? -1 : 1;
    switch (a->get_type()) {
        case REAL: {
            const double x = a->get_value_double();
            const double y = b->get_value_double();
            // A NaN is not ordered by '<'; placing all of them last keeps the order strict and
            // weak.
            if (std::isnan(x) || std::isnan(y)) return std::isnan(x) - std::isnan(y);
            return x < y ? -1 : (y < x ? 1 : 0);
        }
        case INTEGER:
        case LOGIC: {
            const std::int32_t x = a->get_value_int();
            const std::int32_t y = b->get_value_int();
            return x < y ? -1 : (y < x ? 1 : 0);
        }
        default: return a->text().compare(b->text());
    }
}

}  // namespace

bool ContentLess::operator()(const Value* a, const Value* b) const {
    return compare_values(a, b) < 0;
}

bool ContentLess::operator()(const Tuple& a, const Tuple& b) const {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        const int order = compare_values(a[i], b[i]);
        if (order != 0) return order < 0;
    }
    return a.size() < b.size();
}

bool Valuation::add_element(Tuple tuple, logic_type value) {
    auto it = table_.lower_bound(tuple);
    if (it == table_.end() || table_.key_comp()(tuple, it->first)) {
        table_.emplace_hint(it, std::move(tuple), value);
        return true;
    }
    const logic_type old = it->second;
    it->second = Logic::OR_RESULT(old, value);
    return Logic::is_more_knowledge(it->second, old);
}

logic_type Valuation::get_logic_value(const Tuple& tuple) const {
    auto it = table_.find(tuple);
    return it == table_.end() ? UNKNOWN : it->second;
}

bool Valuation::remove_element(const Tuple& tuple) {
    return table_.erase(tuple) > 0;
}

void Valuation::expand_by(const std::vector<Value*>& values) {
    Table expanded;
    for (const auto& [tuple, value] : table_) {
        for (Value* x : values) {
            Tuple longer = tuple;
            longer.push_back(x);
            // Values equal in content give the same row; both carry the same value, so keeping
            // the first is all a merge could do.
            expanded.emplace(std::move(longer), value);
        }
    }
    table_ = std::move(expanded);
}

void Valuation::remove_inconsistent(const Valuation& other) {
    for (const auto& [tuple, value] : other.table_) {
        if (value == INCONSISTENT) table_.erase(tuple);
    }
}

bool Valuation::is_all_unknown() const {
    return std::all_of(table_.begin(), table_.end(),
                       [](const auto& row) { return row.second == UNKNOWN; });
}

logic_type Valuation::get_first_logic_value() const {
    return table_.empty() ? UNKNOWN : table_.begin()->second;
}

void Valuation::print(std::ostream& out) const {
    for (const auto& [tuple, value] : table_) {
        switch (value) {
            case TRUE:
                out << "TRUE (";
                break;
            case FALSE:
                out << "FALSE (";
                break;
            case UNKNOWN:
                out << "UNKNOWN (";
                break;
            case INCONSISTENT:
                out << "INCONSISTENT (";
                break;
        }
        for (const Value* x : tuple) out << x->print(true) << ";";
        out << ")\n";
    }
}

}  // namespace Morvel
