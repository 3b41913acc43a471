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

// How the variables of the two sides of a join pair up (steps 1 and 2 at sum_Results_OP).
struct Pairing {
    // Per left variable, the position of its right partner, or NO_POSITION.
    std::vector<std::ptrdiff_t> partner;
    // The right positions without a left partner, in order: the right part of a joined tuple.
    std::vector<std::size_t> unpaired_right;
    std::size_t right_width = 0;
    // Whether the right rows can be looked up by their values at the paired positions (a lookup
    // mask covers 32 columns), and the mask of those positions.
    bool indexable = false;
    std::uint32_t right_mask = 0;
    bool all_left_paired = false;
};

Pairing pair_variables(const std::vector<std::string>& left_names,
                       const std::vector<std::string>& right_names) {
    std::unordered_map<std::string, std::size_t> first_right;
    for (std::size_t j = 0; j < right_names.size(); ++j) first_right.try_emplace(right_names[j], j);

    Pairing pairing;
    pairing.partner.assign(left_names.size(), NO_POSITION);
    pairing.right_width = right_names.size();
    pairing.indexable = right_names.size() <= MAX_KEY_COLUMNS;
    std::vector<bool> right_paired(right_names.size(), false);
    for (std::size_t i = 0; i < left_names.size(); ++i) {
        auto found = first_right.find(left_names[i]);
        if (found == first_right.end()) continue;
        pairing.partner[i] = static_cast<std::ptrdiff_t>(found->second);
        right_paired[found->second] = true;
        if (pairing.indexable) pairing.right_mask |= 1u << found->second;
    }
    for (std::size_t j = 0; j < right_names.size(); ++j) {
        if (!right_paired[j]) pairing.unpaired_right.push_back(j);
    }
    pairing.all_left_paired = std::find(pairing.partner.begin(), pairing.partner.end(),
                                        NO_POSITION) == pairing.partner.end();
    return pairing;
}

// The rows of a join (steps 3 to 6 at sum_Results_OP), built into a table of their own so that
// the sides stay as they are until the join is complete.
class Join {
  public:
    Join(const Pairing& pairing, const Valuation& left, const Valuation& right, operation_type op)
        : pairing_(pairing),
          left_(left),
          right_(right),
          op_(op),
          left_arity_(pairing.partner.size()),
          left_has_rows_(left.alive_rows() > 0),
          right_has_rows_(right.alive_rows() > 0),
          plug_(ValueIds::instance().intern(Result::dummy_plug())),
          tuple_(left_arity_ + pairing.unpaired_right.size()),
          key_(pairing.right_width, 0),
          right_matched_(right.row_count(), false) {
        joined_.set_arity(tuple_.size());
    }

    // Steps 4 and 5: each left row with the right rows it matches, or unmatched.
    void add_left_rows() {
        for (Valuation::RowIndex l = 0; l < left_.row_count(); ++l) {
            if (!left_.row_alive(l)) continue;
            const ValueId* left_ids = left_.row_ids(l);
            const auto left_value = static_cast<logic_type>(left_.row_value(l));
            std::copy(left_ids, left_ids + left_arity_, tuple_.begin());
            if (!add_matches(left_ids, left_value)) add_unmatched_left(left_value);
        }
    }

    // Step 6: each right row no left row matched.
    void add_unmatched_right_rows() {
        for (Valuation::RowIndex r = 0; r < right_.row_count(); ++r) {
            if (right_.row_alive(r) && !right_matched_[r]) add_unmatched_right(r);
        }
    }

    Valuation take() { return std::move(joined_); }

  private:
    // The tuple's right part from a right row.
    void extend(const ValueId* right_ids) {
        for (std::size_t k = 0; k < pairing_.unpaired_right.size(); ++k) {
            tuple_[left_arity_ + k] = right_ids[pairing_.unpaired_right[k]];
        }
    }

    bool matches(const ValueId* left_ids, const ValueId* right_ids) const {
        for (std::size_t i = 0; i < left_arity_; ++i) {
            const std::ptrdiff_t partner = pairing_.partner[i];
            if (partner != NO_POSITION && left_ids[i] != right_ids[partner]) return false;
        }
        return true;
    }

    // Adds the left row (its ids already in the tuple) joined with every right row it matches;
    // false when there is none.
    bool add_matches(const ValueId* left_ids, logic_type left_value) {
        if (!right_has_rows_) return false;
        bool matched = false;
        auto pair_with = [&](Valuation::RowIndex r) {
            extend(right_.row_ids(r));
            joined_.add_ids(tuple_.data(),
                            combine(op_, left_value, static_cast<logic_type>(right_.row_value(r))));
            matched = true;
            right_matched_[r] = true;
        };
        if (pairing_.indexable) {
            for (std::size_t i = 0; i < left_arity_; ++i) {
                if (pairing_.partner[i] != NO_POSITION) key_[pairing_.partner[i]] = left_ids[i];
            }
            right_.lookup(pairing_.right_mask, key_.data(), pair_with);
        } else {
            for (Valuation::RowIndex r = 0; r < right_.row_count(); ++r) {
                if (right_.row_alive(r) && matches(left_ids, right_.row_ids(r))) pair_with(r);
            }
        }
        return matched;
    }

    void add_unmatched_left(logic_type left_value) {
        const logic_type value = combine(op_, left_value, UNKNOWN);
        if (!right_has_rows_) {
            std::fill(tuple_.begin() + static_cast<std::ptrdiff_t>(left_arity_), tuple_.end(),
                      plug_);
            joined_.add_ids(tuple_.data(), value);
            return;
        }
        // With every right variable paired, each right row gives this same tuple once more.
        if (pairing_.unpaired_right.empty()) {
            joined_.add_ids(tuple_.data(), value);
            return;
        }
        for (Valuation::RowIndex r = 0; r < right_.row_count(); ++r) {
            if (!right_.row_alive(r)) continue;
            extend(right_.row_ids(r));
            joined_.add_ids(tuple_.data(), value);
        }
    }

    // The tuple's left part for an unmatched right row: the right row's values at paired
    // positions, the left row's elsewhere (dummy_plug without a left row).
    void fill_left_part(const ValueId* right_ids, const ValueId* left_ids) {
        for (std::size_t i = 0; i < left_arity_; ++i) {
            if (pairing_.partner[i] != NO_POSITION) {
                tuple_[i] = right_ids[pairing_.partner[i]];
            } else {
                tuple_[i] = left_ids != nullptr ? left_ids[i] : plug_;
            }
        }
    }

    void add_unmatched_right(Valuation::RowIndex r) {
        const ValueId* right_ids = right_.row_ids(r);
        const logic_type value =
            combine(op_, UNKNOWN, static_cast<logic_type>(right_.row_value(r)));
        extend(right_ids);
        // With every left variable paired, each left row gives this same tuple once more.
        if (!left_has_rows_ || pairing_.all_left_paired) {
            fill_left_part(right_ids, nullptr);
            joined_.add_ids(tuple_.data(), value);
            return;
        }
        for (Valuation::RowIndex l = 0; l < left_.row_count(); ++l) {
            if (!left_.row_alive(l)) continue;
            fill_left_part(right_ids, left_.row_ids(l));
            joined_.add_ids(tuple_.data(), value);
        }
    }

    const Pairing& pairing_;
    const Valuation& left_;
    const Valuation& right_;
    const operation_type op_;
    const std::size_t left_arity_;
    const bool left_has_rows_;
    const bool right_has_rows_;
    const ValueId plug_;
    std::vector<ValueId> tuple_;  // the row being built
    std::vector<ValueId> key_;    // the paired values a left row looks the right rows up by
    std::vector<bool> right_matched_;
    Valuation joined_;
};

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
    const Pairing pairing = pair_variables(variable_names_, other.variable_names_);
    Join join(pairing, stored(), other.stored(), op);
    join.add_left_rows();
    join.add_unmatched_right_rows();
    std::vector<std::string> names = variable_names_;
    for (std::size_t j : pairing.unpaired_right) names.push_back(other.variable_names_[j]);
    variable_names_ = std::move(names);
    valuation_ = join.take();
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
