// Results: combining answers by truth value, joining them on shared variables, projecting them.
#include "reasoning/Result.h"

#include <algorithm>
#include <cstddef>
#include <unordered_map>
#include <utility>

#include "base/Exception.h"

namespace Morvel {

namespace {

logic_type combine(operation_type op, logic_type a, logic_type b) {
    switch (op) {
        case AND_OP:
            return Logic::AND(a, b);
        case OR_OP:
            return Logic::OR(a, b);
        case OR_RESULT_OP:
            return Logic::OR_RESULT(a, b);
        case IMPLICATION_OP:
            return Logic::IMPLICATION(a, b);
    }
    throw new Exception("Unsupported operation type!");
}

constexpr std::ptrdiff_t NO_POSITION = -1;

}  // namespace

Result::Result(std::vector<std::string> variable_names)
    : variable_names_(std::move(variable_names)) {}

Result::Result(std::vector<std::string> variable_names, Valuation valuation)
    : variable_names_(std::move(variable_names)), valuation_(std::move(valuation)) {}

Value* Result::dummy_plug() {
    return ValueIds::instance().value(ValueIds::FILLER);
}

void Result::apply_operation(operation_type op, logic_type x) {
    if (valuation_.empty()) return;
    if (op != AND_OP && op != OR_OP && op != IMPLICATION_OP) {
        throw new Exception("Unsupported operation type!");
    }
    transform_values([op, x](logic_type v) { return combine(op, x, v); });
}

void Result::negate() {
    transform_values([](logic_type v) { return Logic::NOT(v); });
}

// The join of this result (left: variables L, rows ML) with another (right: variables R, rows
// MR), defined as a nested loop over both sides:
//  1. each left variable is paired with the first right variable of the same name;
//  2. the variables become L followed by the unpaired right variables in their order;
//  3. every left row and every right row starts unmatched;
//  4. each left row k with each right row k' matches when k holds at every paired left position
//     the value k' holds at the partner's position; a matching pair adds (k followed by k' at
//     the unpaired right positions, op(v, v'));
//  5. an unmatched left row adds (k followed by k' at the unpaired right positions,
//     op(v, unknown)) for every right row k', or, with no right rows, k followed by dummy_plug
//     for each unpaired right variable;
//  6. an unmatched right row adds, for every left row k, the tuple whose left part holds the
//     partner's value from k' at paired positions and k's value elsewhere, followed by k' at
//     the unpaired right positions, with op(unknown, v'); with no left rows dummy_plug stands
//     at the unpaired left positions.
// Every row goes in with a knowledge join, so equal tuples merge and the order in which rows
// are added does not change the outcome. Step 4 does not loop over both sides: the right rows
// are looked up by their values at the paired positions through an index.
void Result::sum_Results_OP(const Result& other, operation_type op) {
    const std::vector<std::string>& left_names = variable_names_;
    const std::vector<std::string>& right_names = other.variable_names_;
    const Valuation& left = stored();
    const Valuation& right = other.stored();

    std::unordered_map<std::string, std::size_t> first_right;
    for (std::size_t j = 0; j < right_names.size(); ++j) first_right.try_emplace(right_names[j], j);

    std::vector<std::ptrdiff_t> partner(left_names.size(), NO_POSITION);
    std::vector<bool> right_paired(right_names.size(), false);
    std::uint32_t right_mask = 0;
    bool indexable = right_names.size() <= 32;
    for (std::size_t i = 0; i < left_names.size(); ++i) {
        auto found = first_right.find(left_names[i]);
        if (found == first_right.end()) continue;
        partner[i] = static_cast<std::ptrdiff_t>(found->second);
        right_paired[found->second] = true;
        if (indexable) right_mask |= 1u << found->second;
    }
    std::vector<std::size_t> unpaired_right;
    for (std::size_t j = 0; j < right_names.size(); ++j) {
        if (!right_paired[j]) unpaired_right.push_back(j);
    }

    const bool all_left_paired =
        std::find(partner.begin(), partner.end(), NO_POSITION) == partner.end();
    const std::size_t left_arity = left_names.size();
    const std::size_t width = left_arity + unpaired_right.size();
    const ValueId plug = ValueIds::instance().intern(dummy_plug());
    Valuation joined;
    joined.set_arity(width);
    std::vector<ValueId> tuple(width);
    // The tuple's right part from a right row.
    auto extend = [&](const ValueId* right_ids) {
        for (std::size_t k = 0; k < unpaired_right.size(); ++k) {
            tuple[left_arity + k] = right_ids[unpaired_right[k]];
        }
    };
    auto matches = [&](const ValueId* left_ids, const ValueId* right_ids) {
        for (std::size_t i = 0; i < left_arity; ++i) {
            if (partner[i] != NO_POSITION && left_ids[i] != right_ids[partner[i]]) return false;
        }
        return true;
    };

    const bool left_has_rows = left.alive_rows() > 0;
    const bool right_has_rows = right.alive_rows() > 0;
    std::vector<bool> right_matched(right.row_count(), false);
    std::vector<ValueId> key(right_names.size(), 0);
    for (Valuation::RowIndex l = 0; l < left.row_count(); ++l) {
        if (!left.row_alive(l)) continue;
        const ValueId* left_ids = left.row_ids(l);
        const auto left_value = static_cast<logic_type>(left.row_value(l));
        std::copy(left_ids, left_ids + left_arity, tuple.begin());
        bool matched = false;
        auto pair_with = [&](Valuation::RowIndex r) {
            const ValueId* right_ids = right.row_ids(r);
            extend(right_ids);
            joined.add_ids(tuple.data(),
                           combine(op, left_value, static_cast<logic_type>(right.row_value(r))));
            matched = true;
            right_matched[r] = true;
        };
        if (right_has_rows) {
            if (indexable) {
                for (std::size_t i = 0; i < left_arity; ++i) {
                    if (partner[i] != NO_POSITION) key[partner[i]] = left_ids[i];
                }
                right.lookup(right_mask, key.data(), pair_with);
            } else {
                for (Valuation::RowIndex r = 0; r < right.row_count(); ++r) {
                    if (right.row_alive(r) && matches(left_ids, right.row_ids(r))) pair_with(r);
                }
            }
        }
        if (matched) continue;
        const logic_type value = combine(op, left_value, UNKNOWN);
        if (!right_has_rows) {
            std::fill(tuple.begin() + left_arity, tuple.end(), plug);
            joined.add_ids(tuple.data(), value);
            continue;
        }
        // With every right variable paired, each right row gives this same tuple once more.
        if (unpaired_right.empty()) {
            joined.add_ids(tuple.data(), value);
            continue;
        }
        for (Valuation::RowIndex r = 0; r < right.row_count(); ++r) {
            if (!right.row_alive(r)) continue;
            extend(right.row_ids(r));
            joined.add_ids(tuple.data(), value);
        }
    }

    for (Valuation::RowIndex r = 0; r < right.row_count(); ++r) {
        if (!right.row_alive(r) || right_matched[r]) continue;
        const ValueId* right_ids = right.row_ids(r);
        const logic_type value = combine(op, UNKNOWN, static_cast<logic_type>(right.row_value(r)));
        extend(right_ids);
        auto left_part = [&](const ValueId* left_ids) {
            for (std::size_t i = 0; i < left_arity; ++i) {
                if (partner[i] != NO_POSITION) {
                    tuple[i] = right_ids[partner[i]];
                } else {
                    tuple[i] = left_ids != nullptr ? left_ids[i] : plug;
                }
            }
        };
        // With every left variable paired, each left row gives this same tuple once more.
        if (!left_has_rows || all_left_paired) {
            left_part(nullptr);
            joined.add_ids(tuple.data(), value);
            continue;
        }
        for (Valuation::RowIndex l = 0; l < left.row_count(); ++l) {
            if (!left.row_alive(l)) continue;
            left_part(left.row_ids(l));
            joined.add_ids(tuple.data(), value);
        }
    }

    std::vector<std::string> names = left_names;
    for (std::size_t j : unpaired_right) names.push_back(right_names[j]);
    variable_names_ = std::move(names);
    valuation_ = std::move(joined);
}

// A requested name that this result does not hold projects to dummy_plug, the unknown truth
// constant, so that every projected tuple has exactly one value per requested name: callers bind
// each name to the value at its place. A result without variables therefore projects onto
// tuples made of dummy_plug alone. Only an empty list of names yields a copy of the whole result.
Result Result::trim_variables(const std::vector<std::string>& names) const {
    if (valuation_.empty()) return Result(names);
    if (names.empty()) return *this;

    std::unordered_map<std::string, std::size_t> first_position;
    for (std::size_t i = 0; i < variable_names_.size(); ++i) {
        first_position.try_emplace(variable_names_[i], i);
    }
    std::vector<std::ptrdiff_t> positions;
    positions.reserve(names.size());
    for (const std::string& name : names) {
        auto found = first_position.find(name);
        positions.push_back(found == first_position.end()
                                ? NO_POSITION
                                : static_cast<std::ptrdiff_t>(found->second));
    }

    const ValueId plug = ValueIds::instance().intern(dummy_plug());
    Valuation projected;
    projected.set_arity(names.size());
    std::vector<ValueId> small(names.size());
    valuation_.for_each([&](const ValueId* ids, logic_type value) {
        for (std::size_t k = 0; k < positions.size(); ++k) {
            small[k] = positions[k] == NO_POSITION ? plug : ids[positions[k]];
        }
        const Valuation::RowIndex present = projected.find_row(small.data());
        if (present == Valuation::NO_ROW) {
            projected.add_ids(small.data(), value);
        } else {
            projected.set_row_value(
                present, Logic::TUP(static_cast<logic_type>(projected.row_value(present)), value));
        }
    });
    return Result(names, std::move(projected));
}

std::string Result::print(bool with_types, bool show_unknown) const {
    if (variable_names_.empty()) {
        return Logic::get_logic_name(valuation_.get_first_logic_value()) + "\n";
    }
    const ValueIds& table = ValueIds::instance();
    std::string text;
    valuation_.for_each_ordered_if(
        [show_unknown](logic_type value) { return show_unknown || value != UNKNOWN; },
        [&](const ValueId* ids, logic_type value) {
            for (std::size_t i = 0; i < variable_names_.size(); ++i) {
                if (i > 0) text += ", ";
                text += variable_names_[i] + ": " + table.value(ids[i])->print(with_types);
            }
            text += " = " + Logic::get_logic_name(value) + "\n";
        });
    return text;
}

}  // namespace Morvel
