// Printing of source locations.
#include "base/Location.h"

namespace Morvel {

std::string location2string(const location& loc) {
    return "line: " + std::to_string(loc.begin.line) +
           ", character: " + std::to_string(loc.begin.column);
}

}  // namespace Morvel
