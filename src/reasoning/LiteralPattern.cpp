// Compiling a literal's arguments for matching.
#include "reasoning/LiteralPattern.h"

#include <algorithm>

namespace Morvel {

// Because variable_names_ is sorted and distinct, lower_bound gives each variable's number;
// first_at starts at params.size() to mean not seen yet. Example: p(X, a, X) gives variable_of_
// {0, -1, 0}, repeats_ {(2, 0)} and mask_ bit 1.
LiteralPattern::LiteralPattern(const Fact& fact) : variable_names_(fact.get_variable_names()) {
    const std::vector<Value*>& params = *fact.get_params();
    std::vector<std::size_t> first_at(variable_names_.size(), params.size());
    ValueIds& ids = ValueIds::instance();
    for (std::size_t i = 0; i < params.size(); ++i) {
        const Value* argument = params[i];
        if (argument->get_type() == VARIABLE) {
            const auto at =
                std::lower_bound(variable_names_.begin(), variable_names_.end(), argument->text());
            const int variable = static_cast<int>(at - variable_names_.begin());
            variable_of_.push_back(variable);
            key_.push_back(0);
            if (first_at[variable] < i) {
                repeats_.emplace_back(i, first_at[variable]);
            } else {
                first_at[variable] = i;
            }
            continue;
        }
        variable_of_.push_back(-1);
        const ValueId id = ids.find(argument);
        // A constant without an id cannot be in any table, so match will return nothing.
        if (id == NO_VALUE_ID) unmatchable_ = true;
        key_.push_back(id);
        // Constants below MAX_KEY_COLUMNS go into the lookup mask; any later one sets wide_ and is
        // compared row by row in match.
        if (i < MAX_KEY_COLUMNS) {
            mask_ |= 1u << i;
        } else {
            wide_ = true;
        }
    }
}

void LiteralPattern::bindings_of(const ValueId* ids, ValueId* bindings) const {
    // Walking from the last position down leaves each slot with the id at the variable's first
    // position.
    for (std::size_t i = variable_of_.size(); i-- > 0;) {
        if (variable_of_[i] >= 0) bindings[variable_of_[i]] = ids[i];
    }
}

std::optional<std::vector<std::size_t>> LiteralPattern::undecided_columns(
    const Valuation& table) const {
    // Repeated variables, wide constants, a ground literal, a table without an unknown product or
    // differing arity all force visiting one by one.
    if (variable_names_.empty() || !repeats_.empty() || wide_ || !table.has_unknown_product() ||
        table.arity() != arity()) {
        return std::nullopt;
    }
    std::vector<std::size_t> columns(variable_names_.size());
    for (std::size_t i = 0; i < arity(); ++i) {
        if (variable_of_[i] >= 0) {
            columns[variable_of_[i]] = i;
        } else if (unmatchable_ || !table.on_unknown_axis(i, key_[i])) {
            return std::vector<std::size_t>();
        }
    }
    return columns;
}

bool LiteralPattern::repeats_agree(const ValueId* ids) const {
    for (const auto& [later, first] : repeats_) {
        if (ids[later] != ids[first]) return false;
    }
    return true;
}

}  // namespace Morvel
