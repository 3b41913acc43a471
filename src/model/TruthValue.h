// The four truth values, as stored in truth-value constants and in every table of the reasoning.
#pragma once

#include <string>

namespace Morvel {

enum logic_type { TRUE = 1, FALSE = 2, UNKNOWN = 3, INCONSISTENT = 4 };

/// "true", "false", "unknown", "inconsistent"; "invalid" for any other code.
inline std::string truth_value_name(int value) {
    switch (value) {
        case TRUE:
            return "true";
        case FALSE:
            return "false";
        case UNKNOWN:
            return "unknown";
        case INCONSISTENT:
            return "inconsistent";
        default:
            return "invalid";
    }
}

}  // namespace Morvel
