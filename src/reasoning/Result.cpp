// Results: combining answers by truth value, joining them on shared variables, projecting them.
#include "reasoning/Result.h"

#include <cstddef>
#include <map>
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
    // A function-local static is built before its first use, whatever the order in which static
    // objects of other files start, and is destroyed exactly once at exit.
    static Value plug(static_cast<std::int32_t>(UNKNOWN), LOGIC);
    return &plug;
}

void Result::apply_operation(operation_type op, logic_type x) {
    if (valuation_.empty()) return;
    if (op != AND_OP && op != OR_OP && op != IMPLICATION_OP) {
        throw new Exception("Unsupported operation type!");
    }
    for (auto& row : valuation_) row.second = combine(op, x, row.second);
}

void Result::negate() {
    for (auto& row : valuation_) row.second = Logic::NOT(row.second);
}

// The join of this result (left: variables L, rows ML) with another (right: variables R, rows
// MR), defined as a nested loop over both sides:
//  1. each left variable is paired with the first right variable of the same name;
//  2. the variables become L followed by the unpaired right variables in their order;
//  3. every left row and every right row starts unmatched;
//  4. each left row k, in table order, with each right row k', in table order, matches when k
//     holds at every paired left position the value k' holds at the partner's position; a
//     matching pair adds (k followed by k' at the unpaired right positions, op(v, v'));
//  5. an unmatched left row adds (k followed by k' at the unpaired right positions,
//     op(v, unknown)) for every right row k', or, with no right rows, k followed by dummy_plug
//     for each unpaired right variable;
//  6. an unmatched right row adds, for every left row k, the tuple whose left part holds the
//     partner's value from k' at paired positions and k's value elsewhere, followed by k' at
//     the unpaired right positions, with op(unknown, v'); with no left rows dummy_plug stands
//     at the unpaired left positions.
// Every row goes in through Valuation::add_element, so equal tuples merge by knowledge join.
// Step 4 here does not loop over both sides: the right rows are indexed by their values at the
// paired positions and each left row looks up its own. Bucket lists keep the right rows in table
// order, so rows are added in the very order of the nested loop and even the tuples a row keeps
// from its first insertion are the same.
void Result::sum_Results_OP(const Result& other, operation_type op) {
    const std::vector<std::string>& left_names = variable_names_;
    const std::vector<std::string>& right_names = other.variable_names_;

    std::unordered_map<std::string, std::size_t> first_right;
    for (std::size_t j = 0; j < right_names.size(); ++j) first_right.try_emplace(right_names[j], j);

    std::vector<std::ptrdiff_t> partner(left_names.size(), NO_POSITION);
    std::vector<std::size_t> paired_left;
    std::vector<bool> right_paired(right_names.size(), false);
    for (std::size_t i = 0; i < left_names.size(); ++i) {
        auto found = first_right.find(left_names[i]);
        if (found == first_right.end()) continue;
        partner[i] = static_cast<std::ptrdiff_t>(found->second);
        paired_left.push_back(i);
        right_paired[found->second] = true;
    }
    std::vector<std::size_t> unpaired_right;
    for (std::size_t j = 0; j < right_names.size(); ++j) {
        if (!right_paired[j]) unpaired_right.push_back(j);
    }

    using Row = const std::pair<const Tuple, logic_type>*;
    std::vector<Row> left_rows;
    std::vector<Row> right_rows;
    for (const auto& row : valuation_) left_rows.push_back(&row);
    for (const auto& row : other.valuation_) right_rows.push_back(&row);

    // The tuple followed by the right row's values at the unpaired right positions.
    auto extend = [&unpaired_right](Tuple tuple, const Tuple& right) {
        for (std::size_t j : unpaired_right) tuple.push_back(right[j]);
        return tuple;
    };

    std::map<Tuple, std::vector<std::size_t>, ContentLess> right_index;
    for (std::size_t r = 0; r < right_rows.size(); ++r) {
        const Tuple& right = right_rows[r]->first;
        Tuple key;
        key.reserve(paired_left.size());
        for (std::size_t i : paired_left) key.push_back(right[partner[i]]);
        right_index[std::move(key)].push_back(r);
    }

    Valuation joined;
    std::vector<bool> left_matched(left_rows.size(), false);
    std::vector<bool> right_matched(right_rows.size(), false);
    for (std::size_t l = 0; l < left_rows.size(); ++l) {
        const auto& [left, left_value] = *left_rows[l];
        Tuple key;
        key.reserve(paired_left.size());
        for (std::size_t i : paired_left) key.push_back(left[i]);
        auto bucket = right_index.find(key);
        if (bucket == right_index.end()) continue;
        for (std::size_t r : bucket->second) {
            const auto& [right, right_value] = *right_rows[r];
            joined.add_element(extend(left, right), combine(op, left_value, right_value));
            left_matched[l] = true;
            right_matched[r] = true;
        }
    }

    for (std::size_t l = 0; l < left_rows.size(); ++l) {
        if (left_matched[l]) continue;
        const auto& [left, left_value] = *left_rows[l];
        const logic_type value = combine(op, left_value, UNKNOWN);
        if (right_rows.empty()) {
            Tuple tuple = left;
            tuple.insert(tuple.end(), unpaired_right.size(), dummy_plug());
            joined.add_element(std::move(tuple), value);
            continue;
        }
        for (Row right_row : right_rows) joined.add_element(extend(left, right_row->first), value);
    }

    for (std::size_t r = 0; r < right_rows.size(); ++r) {
        if (right_matched[r]) continue;
        const auto& [right, right_value] = *right_rows[r];
        const logic_type value = combine(op, UNKNOWN, right_value);
        auto left_part = [&](const Tuple* left) {
            Tuple tuple;
            tuple.reserve(left_names.size() + unpaired_right.size());
            for (std::size_t i = 0; i < left_names.size(); ++i) {
                if (partner[i] != NO_POSITION) {
                    tuple.push_back(right[partner[i]]);
                } else {
                    tuple.push_back(left ? (*left)[i] : dummy_plug());
                }
            }
            return tuple;
        };
        if (left_rows.empty()) {
            joined.add_element(extend(left_part(nullptr), right), value);
            continue;
        }
        for (Row left_row : left_rows) {
            joined.add_element(extend(left_part(&left_row->first), right), value);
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

    Valuation projected;
    for (const auto& [tuple, value] : valuation_) {
        Tuple small;
        small.reserve(positions.size());
        for (std::ptrdiff_t p : positions) {
            small.push_back(p == NO_POSITION ? dummy_plug() : tuple[p]);
        }
        auto present = projected.find(small);
        if (present == projected.end()) {
            projected.add_element(std::move(small), value);
        } else {
            present->second = Logic::TUP(present->second, value);
        }
    }
    return Result(names, std::move(projected));
}

std::string Result::print(bool with_types, bool show_unknown) const {
    if (variable_names_.empty()) {
        return Logic::get_logic_name(valuation_.get_first_logic_value()) + "\n";
    }
    std::string text;
    for (const auto& [tuple, value] : valuation_) {
        if (value == UNKNOWN && !show_unknown) continue;
        for (std::size_t i = 0; i < variable_names_.size(); ++i) {
            if (i > 0) text += ", ";
            text += variable_names_[i] + ": " + tuple[i]->print(with_types);
        }
        text += " = " + Logic::get_logic_name(value) + "\n";
    }
    return text;
}

}  // namespace Morvel
