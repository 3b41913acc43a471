// The debug switches of the interpreter and the query every layer uses to gate its trace lines.
#pragma once

namespace Morvel {

/// The debug switches, in the order in which "debug." lists them.
enum debug_switch {
    DEBUG_EVALUATION = 0,
    DEBUG_PLANNING = 1,
    DEBUG_COMPOSITE = 2,
    DEBUG_CONSTRAINTS = 3,
    DEBUG_DISPOSABLE = 4,
    DEBUG_DATABASE = 5,
    DEBUG_PROBING = 6,
    DEBUG_WARNING = 7,
};

/// Whether a debug switch of the running interpreter is on (false when there is none). Defined
/// by the shell, which owns the switches.
bool is_debug_enabled(debug_switch which);

}  // namespace Morvel
