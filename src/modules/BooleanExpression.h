// BooleanExpression: a when-condition of a group in postfix form, over counts of member answers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

namespace Morvel {

enum Element_Type {
    BOOL_NUMBER = 0,
    BOOL_TRUE_COUNT = 1,
    BOOL_FALSE_COUNT = 2,
    BOOL_INCONSISTENT_COUNT = 3,
    BOOL_UNKNOWN_COUNT = 4,
    BOOL_ALL = 5,
    BOOL_OPERATOR = 6,
    BOOL_COMPARISON = 7,
};

using data_type = std::int32_t;

struct bool_elem {
    Element_Type type;
    data_type data;
};

class BooleanExpression {
  public:
    BooleanExpression() = default;
    BooleanExpression(const BooleanExpression&) = default;

    void add_element(Element_Type type, data_type data) { elements_.push_back({type, data}); }
    /// Appends all entries of the other expression.
    void add_boolean_expression(const BooleanExpression& other) {
        elements_.insert(elements_.end(), other.elements_.begin(), other.elements_.end());
    }
    /// Puts all entries of the other expression before this one's. With appending, a two-operand
    /// condition can be built into the larger operand, so a chain costs time linear in its length.
    void prepend_boolean_expression(const BooleanExpression& other) {
        elements_.insert(elements_.begin(), other.elements_.begin(), other.elements_.end());
    }
    std::size_t size() const { return elements_.size(); }
    const std::deque<bool_elem>& get_elements() const { return elements_; }

    /// The condition's value for one tuple, given how many members answered inconsistent, true,
    /// false and unknown (or nothing). Arithmetic wraps around modulo 2^32, a quotient by zero is
    /// 0 and the smallest integer divided by -1 is itself, so no count can make it undefined.
    std::int32_t calculate(std::int32_t inconsistent, std::int32_t true_count,
                           std::int32_t false_count, std::int32_t unknown) const;

  private:
    std::deque<bool_elem> elements_;
};

}  // namespace Morvel
