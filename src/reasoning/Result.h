// Result: the answer to a query or subformula, a list of variable names and a valuation over
// tuples that bind them, with the joins and projections the evaluator combines answers with.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "model/Value.h"
#include "reasoning/Logic.h"
#include "reasoning/Valuation.h"

namespace Morvel {

class Result {
  public:
    /// No variables and no rows: a closed answer that reads as unknown.
    Result() = default;
    explicit Result(std::vector<std::string> variable_names);
    Result(std::vector<std::string> variable_names, Valuation valuation);

    /// The process-wide truth constant unknown (type logic, code 3) that stands in a row for a
    /// variable the row has no value for. Built on first use and destroyed once at exit.
    static Value* dummy_plug();

    bool add_element(const Tuple& tuple, logic_type value) {
        return valuation_.add_element(tuple, value);
    }
    /// Adds a row given as ids, one per variable (knowledge join with an equal row).
    bool add_ids(const ValueId* ids, logic_type value) {
        if (valuation_.row_count() == 0) valuation_.set_arity(variable_names_.size());
        return valuation_.add_ids(ids, value);
    }
    /// Makes every tuple of the product of the table's unknown axes at the columns (one per
    /// variable) that has no row read as an unknown row. Printing reads them where they are; any
    /// other reader of the rows has them stored first, so a printed answer never stores its
    /// unknown rows.
    void set_undecided(const Valuation& table, const std::vector<std::size_t>& columns) {
        valuation_.set_arity(variable_names_.size());
        valuation_.share_unknown_product(table, columns);
    }
    void add_variable_name(const std::string& name) { variable_names_.push_back(name); }
    const std::vector<std::string>& get_variable_names() const { return variable_names_; }
    const Valuation& get_valuation() const { return stored(); }
    /// Replaces every row value v by change(v).
    template <typename Change>
    void transform_values(Change change) {
        valuation_.transform_values(change);
    }

    /// Every row value v becomes AND(x, v), OR(x, v) or IMPLICATION(x, v) for AND_OP, OR_OP or
    /// IMPLICATION_OP. Any other operation throws "Unsupported operation type!" before a row
    /// changes, but only when there is a row.
    void apply_operation(operation_type op, logic_type x);
    /// Joins the other result into this one on the variables they share (the steps are spelled
    /// out at the definition). An operation code outside the four throws "Unsupported operation
    /// type!" once two rows are combined, leaving this result unchanged.
    void sum_Results_OP(const Result& other, operation_type op);
    void negate();
    /// The projection onto the names, rows that collapse combined with TUP.
    Result trim_variables(const std::vector<std::string>& names) const;
    /// A closed result prints its truth value; otherwise one line per row such as
    /// "X: a, Y: b = true", skipping unknown rows unless show_unknown.
    std::string print(bool with_types, bool show_unknown) const;

  private:
    // The rows, the undecided tuples of a product stored first.
    const Valuation& stored() const {
        valuation_.materialize();
        return valuation_;
    }

    std::vector<std::string> variable_names_;
    // Mutable so that a reader can have the undecided tuples stored; the rows it reads are the
    // ones the result held.
    mutable Valuation valuation_;
};

}  // namespace Morvel
