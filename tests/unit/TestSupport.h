// Helpers shared by the unit tests.
#pragma once

#include <string>

#include "base/Exception.h"
#include "reasoning/Logic.h"

namespace Morvel {

// Short names of the truth values for tables of cases.
inline constexpr logic_type t = TRUE;
inline constexpr logic_type f = FALSE;
inline constexpr logic_type u = UNKNOWN;
inline constexpr logic_type i = INCONSISTENT;

/// The message of the Exception that the action throws, or "<nothing thrown>".
template <typename F>
std::string thrown_message(F action) {
    try {
        action();
    } catch (Exception* e) {
        std::string message = e->get();
        delete e;
        return message;
    }
    return "<nothing thrown>";
}

}  // namespace Morvel
