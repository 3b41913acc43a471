// Truth tables of the four-valued logic.
#include "reasoning/Logic.h"

namespace Morvel {

namespace {

// Position in the truth order false < unknown < inconsistent < true.
int truth_rank(logic_type a) {
    switch (a) {
        case FALSE:
            return 0;
        case UNKNOWN:
            return 1;
        case INCONSISTENT:
            return 2;
        case TRUE:
            return 3;
    }
    // A code outside the four values ranks as unknown.
    return 1;
}

}  // namespace

std::string Logic::get_logic_name(int value) {
    return truth_value_name(value);
}

logic_type Logic::NOT(logic_type a) {
    if (a == TRUE) return FALSE;
    if (a == FALSE) return TRUE;
    // Unknown and inconsistent are their own negations.
    return a;
}

logic_type Logic::AND(logic_type a, logic_type b) {
    // Ties return a; AND(UNKNOWN, INCONSISTENT) gives UNKNOWN, the lower rank.
    return truth_rank(a) <= truth_rank(b) ? a : b;
}

logic_type Logic::OR(logic_type a, logic_type b) {
    return truth_rank(a) >= truth_rank(b) ? a : b;
}

logic_type Logic::IMPLICATION(logic_type a, logic_type b) {
    return OR(NOT(a), b);
}

logic_type Logic::TUP(logic_type a, logic_type b) {
    // For the four values this picks the highest rank in the truth order, as OR does.
    if (a == TRUE || b == TRUE) return TRUE;
    if (a == INCONSISTENT || b == INCONSISTENT) return INCONSISTENT;
    if (a == UNKNOWN || b == UNKNOWN) return UNKNOWN;
    return FALSE;
}

logic_type Logic::OR_RESULT(logic_type a, logic_type b) {
    // Unknown adds no knowledge, so the other value stands; true with false, or inconsistent with
    // either, gives INCONSISTENT.
    if (a == UNKNOWN) return b;
    if (b == UNKNOWN) return a;
    return a == b ? a : INCONSISTENT;
}

bool Logic::is_more_knowledge(logic_type a, logic_type b) {
    // Unknown lies below and inconsistent above every other value, while true and false are
    // incomparable: is_more_knowledge(TRUE, FALSE) is false.
    return a != b && (a == INCONSISTENT || b == UNKNOWN);
}

bool Logic::selects(const std::string& set, logic_type value) {
    std::size_t position = 0;
    switch (value) {
        case UNKNOWN:
            position = 0;
            break;
        case FALSE:
            position = 1;
            break;
        case TRUE:
            position = 2;
            break;
        case INCONSISTENT:
            position = 3;
            break;
    }
    // A set string shorter than the value's place selects nothing: "011" selects false and true
    // but never inconsistent.
    return position < set.size() && set[position] == '1';
}

}  // namespace Morvel
