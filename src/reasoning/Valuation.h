// Valuation: a truth-value table from tuples of values to logic values, ordered and looked up by
// the content of the tuples.
#pragma once

#include <cstddef>
#include <iostream>
#include <map>
#include <vector>

#include "model/Value.h"
#include "reasoning/Logic.h"

namespace Morvel {

/// One row key: a value per column. The pointers are borrowed (facts, domains and the variable
/// space own the values) and never null.
using Tuple = std::vector<Value*>;

/// Orders values by content (Value::operator<: type code first, then number or text in byte
/// order) and tuples position by position, a shorter tuple first. Two tuples are the same key
/// exactly when their values are pairwise equal, so equal constants held by different objects
/// meet in one row. Reals that are not a number sort after every other real and equal to each
/// other, which keeps the order usable as a map key.
struct ContentLess {
    bool operator()(const Value* a, const Value* b) const;
    bool operator()(const Tuple& a, const Tuple& b) const;
};

class Valuation {
  public:
    using Table = std::map<Tuple, logic_type, ContentLess>;
    using iterator = Table::iterator;
    using const_iterator = Table::const_iterator;

    /// Inserts an absent tuple with the value and returns true. For a present tuple the stored
    /// value s becomes OR_RESULT(s, value), and the return says whether that is more knowledge
    /// than s. A present row keeps the pointers it was first inserted with.
    bool add_element(Tuple tuple, logic_type value);
    /// The value of the row equal in content, or UNKNOWN when there is none.
    logic_type get_logic_value(const Tuple& tuple) const;
    /// Erases the row equal in content; false when there is none.
    bool remove_element(const Tuple& tuple);
    /// Replaces the table by its product with the values: each row (t, v) becomes the rows
    /// (t followed by x, v) for every x. An empty list leaves the table empty.
    void expand_by(const std::vector<Value*>& values);
    /// Erases every row whose tuple is inconsistent in the other valuation.
    void remove_inconsistent(const Valuation& other);
    /// True when every row is unknown, and for an empty table.
    bool is_all_unknown() const;
    /// The value of the first row in table order, or UNKNOWN for an empty table.
    logic_type get_first_logic_value() const;
    std::size_t size() const { return table_.size(); }
    bool empty() const { return table_.empty(); }
    /// Writes one line per row in table order, e.g. "TRUE (a (literal);b (literal);)".
    void print(std::ostream& out = std::cout) const;

    /// The row equal in content to the tuple, or end(). Through a non-const iterator a caller
    /// may change the row's value, never its tuple.
    iterator find(const Tuple& tuple) { return table_.find(tuple); }
    const_iterator find(const Tuple& tuple) const { return table_.find(tuple); }
    /// The first row not ordered before the tuple (a shorter tuple comes before every tuple it
    /// begins), so the rows that begin with a prefix start here.
    const_iterator lower_bound(const Tuple& tuple) const { return table_.lower_bound(tuple); }
    iterator begin() { return table_.begin(); }
    iterator end() { return table_.end(); }
    const_iterator begin() const { return table_.begin(); }
    const_iterator end() const { return table_.end(); }

  private:
    Table table_;
};

}  // namespace Morvel
