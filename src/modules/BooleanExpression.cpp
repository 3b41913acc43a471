// BooleanExpression: evaluation of a postfix when-condition on a stack.
#include "modules/BooleanExpression.h"

#include <limits>
#include <vector>

namespace Morvel {

namespace {

// Two's complement wrap-around, computed in unsigned arithmetic where it is defined.
std::int32_t wrapped(std::uint32_t bits) {
    // The conversion takes the bits modulo 2^32, so 0xFFFFFFFF becomes -1 and INT32_MAX+1 computed
    // unsigned becomes INT32_MIN.
    return static_cast<std::int32_t>(bits);
}

// A zero divisor gives 0. INT32_MIN / -1 would overflow, so it returns INT32_MIN instead. Other
// quotients truncate, so 7 / -2 is -3.
std::int32_t divide(std::int32_t left, std::int32_t right) {
    if (right == 0) return 0;
    if (left == std::numeric_limits<std::int32_t>::min() && right == -1) return left;
    return left / right;  // truncates toward zero
}

// Codes 0 and 1 treat only positive values as true, so -1 AND 1 gives 0. Codes 2 to 4 are computed
// unsigned and wrapped. An unknown code yields 0.
std::int32_t apply_operator(data_type code, std::int32_t left, std::int32_t right) {
    const auto l = static_cast<std::uint32_t>(left);
    const auto r = static_cast<std::uint32_t>(right);
    switch (code) {
        case 0:
            return left > 0 && right > 0 ? 1 : 0;
        case 1:
            return left > 0 || right > 0 ? 1 : 0;
        case 2:
            return wrapped(l + r);
        case 3:
            return wrapped(l - r);
        case 4:
            return wrapped(l * r);
        case 5:
            return divide(left, right);
        default:
            return 0;
    }
}

// Each comparison turns its bool into 1 or 0, and an unknown code yields 0.
std::int32_t apply_comparison(data_type code, std::int32_t left, std::int32_t right) {
    switch (code) {
        case 0:
            return left == right;
        case 1:
            return left != right;
        case 2:
            return left > right;
        case 3:
            return left >= right;
        case 4:
            return left < right;
        case 5:
            return left <= right;
        default:
            return 0;
    }
}

}  // namespace

// Evaluates the postfix elements on a stack: operands are pushed, and each operator replaces the
// top two values with its result. For example, TRUE_COUNT, NUMBER 2, COMPARISON 3 with true_count
// 3 pushes 3 and 2, then computes 3 >= 2 and leaves 1.
std::int32_t BooleanExpression::calculate(std::int32_t inconsistent, std::int32_t true_count,
                                          std::int32_t false_count, std::int32_t unknown) const {
    std::vector<std::int32_t> stack;
    // Each element pushes at most one value, so the stack never outgrows the element count.
    stack.reserve(elements_.size());
    // An operator short of operands takes 0 for each missing one; the grammar never builds that.
    auto pop = [&stack] {
        if (stack.empty()) return std::int32_t{0};
        const std::int32_t top = stack.back();
        stack.pop_back();
        return top;
    };
    for (const bool_elem& element : elements_) {
        switch (element.type) {
            case BOOL_NUMBER:
                stack.push_back(element.data);
                break;
            case BOOL_TRUE_COUNT:
                stack.push_back(true_count);
                break;
            case BOOL_FALSE_COUNT:
                stack.push_back(false_count);
                break;
            case BOOL_INCONSISTENT_COUNT:
                stack.push_back(inconsistent);
                break;
            case BOOL_UNKNOWN_COUNT:
                stack.push_back(unknown);
                break;
            case BOOL_ALL:
                // The sum of all four counts wraps like the other arithmetic instead of
                // overflowing.
                stack.push_back(wrapped(static_cast<std::uint32_t>(inconsistent) +
                                        static_cast<std::uint32_t>(true_count) +
                                        static_cast<std::uint32_t>(false_count) +
                                        static_cast<std::uint32_t>(unknown)));
                break;
            case BOOL_OPERATOR:
            case BOOL_COMPARISON: {
                // The right operand was pushed last, so it must be popped first.
                const std::int32_t right = pop();
                const std::int32_t left = pop();
                stack.push_back(element.type == BOOL_OPERATOR
                                    ? apply_operator(element.data, left, right)
                                    : apply_comparison(element.data, left, right));
                break;
            }
        }
    }
    // An empty expression gives 0. If values remain below the top, only the top counts.
    return stack.empty() ? 0 : stack.back();
}

}  // namespace Morvel
