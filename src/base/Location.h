// Source positions of tokens: line from 1, column from 0, as syntax errors report them.
#pragma once

#include <cstdint>
#include <string>

namespace Morvel {

struct position {
    const std::string* filename = nullptr;  // borrowed; always null in this interpreter
    std::uint32_t line = 1;
    std::uint32_t column = 0;
};

struct location {
    position begin;
    position end;
};

/// "line: L, character: C" for the beginning of a location.
std::string location2string(const location& loc);

}  // namespace Morvel
