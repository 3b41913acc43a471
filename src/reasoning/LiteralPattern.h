// LiteralPattern: a literal's arguments as ids, for matching the literal against a table: the
// constants to look up, and for each variable its place in the literal's sorted variable names.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/Fact.h"
#include "reasoning/Valuation.h"

namespace Morvel {

class LiteralPattern {
  public:
    /// Variables are numbered as in Fact::get_variable_names (distinct, in byte order).
    explicit LiteralPattern(const Fact& fact);

    std::size_t arity() const { return variable_of_.size(); }
    std::size_t variable_count() const { return variable_names_.size(); }
    const std::vector<std::string>& variable_names() const { return variable_names_; }
    /// The variable at a position, or -1 for a constant.
    int variable_at(std::size_t position) const { return variable_of_[position]; }
    /// The constant's id at a position (meaningful only where variable_at is -1).
    ValueId constant_at(std::size_t position) const { return key_[position]; }

    /// Writes, for each variable, the id the row holds at the variable's first position.
    void bindings_of(const ValueId* ids, ValueId* bindings) const;
    /// Calls visit(ids, value) for every row of the table that the pattern binds to: equal
    /// constants, and equal ids wherever a variable repeats. With undecided, the undecided
    /// tuples of the table's unknown product are visited too, as unknown rows.
    template <typename Visit>
    void match(const Valuation& table, bool undecided, Visit visit) const;
    /// The undecided tuples of the table that the pattern binds to, as the product of the table's
    /// axes at the given columns (one per variable, in variable order), when they form one: the
    /// literal has variables, none repeated, its constants stand within the first 32 places,
    /// and the table has an unknown product. No columns when a constant is off its axis (no
    /// undecided tuple matches). Null when the tuples do not form such a product and must be
    /// visited one by one (match).
    std::optional<std::vector<std::size_t>> undecided_columns(const Valuation& table) const;

  private:
    bool repeats_agree(const ValueId* ids) const;

    std::vector<std::string> variable_names_;
    std::vector<int> variable_of_;
    std::vector<ValueId> key_;  // constant ids by position, 0 at variable positions
    std::uint32_t mask_ = 0;    // bit i: position i holds a constant (positions below 32)
    bool wide_ = false;         // constants beyond position 31 are checked row by row
    bool unmatchable_ = false;  // a constant no table holds
    // Pairs of positions holding the same variable, the later one first.
    std::vector<std::pair<std::size_t, std::size_t>> repeats_;
};

template <typename Visit>
void LiteralPattern::match(const Valuation& table, bool undecided, Visit visit) const {
    if (unmatchable_ || table.arity() != arity()) return;
    auto check = [&](const ValueId* ids) {
        if (wide_) {
            for (std::size_t i = 0; i < arity(); ++i) {
                if (variable_of_[i] < 0 && ids[i] != key_[i]) return false;
            }
        }
        return repeats_agree(ids);
    };
    auto visit_row = [&](Valuation::RowIndex row) {
        const ValueId* ids = table.row_ids(row);
        if (check(ids)) visit(ids, static_cast<logic_type>(table.row_value(row)));
    };
    if (variable_names_.empty() && !wide_ && arity() > 0) {
        // A ground literal is one row: found by the table's own hash, with no index to build.
        const Valuation::RowIndex row = table.find_row(key_.data());
        if (row != Valuation::NO_ROW && table.row_alive(row)) visit_row(row);
    } else {
        table.lookup(mask_, key_.data(), visit_row);
    }
    if (!undecided || !table.has_unknown_product()) return;
    table.for_each_undecided(mask_, key_.data(), [&](const ValueId* ids) {
        if (check(ids)) visit(ids, UNKNOWN);
    });
}

}  // namespace Morvel
