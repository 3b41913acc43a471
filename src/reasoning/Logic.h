// The four truth values and the connectives over them.
#pragma once

#include <string>

#include "model/TruthValue.h"

namespace Morvel {

/// Selects how two results, or a result and a truth value, are combined.
enum operation_type { AND_OP = 0, OR_OP = 1, OR_RESULT_OP = 2, IMPLICATION_OP = 3 };

class Logic {
  public:
    /// "true", "false", "unknown", "inconsistent"; "invalid" for any other code.
    static std::string get_logic_name(int value);

    static logic_type NOT(logic_type a);
    /// Minimum in the truth order false < unknown < inconsistent < true.
    static logic_type AND(logic_type a, logic_type b);
    /// Maximum in the truth order.
    static logic_type OR(logic_type a, logic_type b);
    static logic_type IMPLICATION(logic_type a, logic_type b);
    /// Combination of rows that collapse under a projection.
    static logic_type TUP(logic_type a, logic_type b);
    /// Knowledge join: what two pieces of information about one tuple amount to together.
    static logic_type OR_RESULT(logic_type a, logic_type b);
    /// Whether a lies strictly above b in the knowledge order.
    static bool is_more_knowledge(logic_type a, logic_type b);
    /// Whether the value is true or inconsistent: what a row needs to take part in a firing.
    static bool holds(logic_type value) { return value == TRUE || value == INCONSISTENT; }
    /// The membership test of a truth-value set: the set string marks, in this order, unknown,
    /// false, true and inconsistent as satisfying it (a '1' at the value's place).
    static bool selects(const std::string& set, logic_type value);
};

}  // namespace Morvel
