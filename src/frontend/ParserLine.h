// parser_line: what one successful parse yields, and the kinds of input lines.
#pragma once

#include <string>
#include <vector>

namespace Morvel {

class Expression;
class Fact;
class Program;

/// Kinds of parsed lines; the interpreter loop dispatches on them.
enum line_kind {
    LINE_PROGRAM = 0,
    LINE_PRINT = 1,
    LINE_IMPORT = 2,
    LINE_DEBUG = 3,
    LINE_HELP = 4,
    LINE_QUERY = 5,
    LINE_EXIT = 6,
    LINE_MODULES = 7,
    LINE_ACTIONS = 8,
    LINE_PROBLEMS = 9,
    LINE_CLEAR = 10,
    LINE_EXECUTE = 11,
};

/// The record of one parse. Copies share the pointed-to objects; whoever consumes the record
/// takes the program or the expression out of it.
struct parser_line {
    int kind = 0;
    std::string text;   // the identifier of PRINT/EXECUTE, the quoted string of IMPORT/DEBUG
    bool flag = false;  // DEBUG: enable
    std::vector<std::string> items;
    Fact* fact = nullptr;              // never filled
    Expression* expression = nullptr;  // the query of a query line (borrowed until taken)
    Program* program = nullptr;        // the program of a program line (borrowed until taken)
};

}  // namespace Morvel
