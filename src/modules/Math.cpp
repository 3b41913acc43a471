// Math: the relations of the built-in math module and their tests.
#include "modules/Math.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <utility>

#include "model/Domain.h"
#include "model/Fact.h"
#include "model/Relation.h"
#include "model/Value.h"
#include "reasoning/Result.h"

namespace Morvel {

Math::Math(VariableSpace* variable_space) : ModuleInternal(variable_space) {
    name_ = "math";
    static const std::pair<const char*, const char*> relations[] = {
        {"lt", "INTEGER INTEGER"},
        {"ltR", "REAL REAL"},
        {"le", "INTEGER INTEGER"},
        {"leR", "REAL REAL"},
        {"gt", "INTEGER INTEGER"},
        {"gtR", "REAL REAL"},
        {"ge", "INTEGER INTEGER"},
        {"geR", "REAL REAL"},
        {"eq", "LITERAL LITERAL"},
        {"eqR", "REAL REAL"},
        {"eqI", "INTEGER INTEGER"},
        {"eqS", "STRING STRING"},
        {"eqD", "DATE DATE"},
        {"eqDT", "DATE_TIME DATE_TIME"},
        {"eqL", "LOGIC LOGIC"},
        {"sum", "INTEGER INTEGER INTEGER"},
        {"sumR", "REAL REAL REAL"},
        {"product", "INTEGER INTEGER INTEGER"},
        {"productR", "REAL REAL REAL"},
        {"quotient", "INTEGER INTEGER REAL"},
        {"quotientR", "REAL REAL REAL"},
        {"min", "INTEGER INTEGER INTEGER"},
        {"minR", "REAL REAL REAL"},
        {"max", "INTEGER INTEGER INTEGER"},
        {"maxR", "REAL REAL REAL"},
        {"round", "REAL INTEGER REAL"},
        {"logic_value", "LOGIC"},
    };
    for (const auto& [name, signature] : relations) add_relation(name, signature);
}

void Math::add_relation(const std::string& name, const std::string& signature) {
    arities_.try_emplace(name, add_signature_relation(name, signature));
}

Result Math::ask_for_result(Fact* fact) {
    // Only literals of math's own relations are answered. A belief asks every world, math
    // included, about relations of other modules; their names must not pick a test here.
    const auto arity = arities_.find(fact->get_relation());
    if (arity == arities_.end() || arity->second != fact->get_params()->size()) return Result();
    Result result;
    result.add_element({}, runPlugin(fact->get_relation(), *fact->get_params()));
    return result;
}

namespace {

logic_type truth(bool condition) {
    return condition ? TRUE : FALSE;
}

}  // namespace

// Every test is made on its own; with the relations of this module at most one applies. Numbers
// are read as doubles (integers included) and compared with c exactly, without tolerance, so
// sumR(0.1, 0.2, 0.3) is false. A test reads only the arguments it needs, and an argument that
// is not a number raises the numeric-read exception of Value: a variable that no binding reached
// is still a variable here, so the message names the type "variable". A test whose arguments are
// missing is not made.
logic_type Math::runPlugin(const std::string& name, const std::vector<Value*>& arguments) {
    const std::size_t count = arguments.size();
    auto number = [&arguments](std::size_t i) { return arguments[i]->get_value_numeric(); };
    auto contains = [&name](const char* part) { return name.find(part) != std::string::npos; };
    logic_type answer = UNKNOWN;

    if ((name == "lt" || name == "ltR") && count >= 2) answer = truth(number(0) < number(1));
    if ((name == "le" || name == "leR") && count >= 2) answer = truth(number(0) <= number(1));
    if ((name == "gt" || name == "gtR") && count >= 2) answer = truth(number(0) > number(1));
    if ((name == "ge" || name == "geR") && count >= 2) answer = truth(number(0) >= number(1));
    if (contains("eq") && count >= 2) answer = truth(*arguments[0] == *arguments[1]);
    if (contains("sum") && count >= 3) answer = truth(number(0) + number(1) == number(2));
    if (contains("product") && count >= 3) answer = truth(number(0) * number(1) == number(2));
    if (contains("quotient") && count >= 3) {
        const double divisor = number(1);
        answer = divisor == 0 ? UNKNOWN : truth(number(0) / divisor == number(2));
    }
    if (contains("min") && count >= 3) answer = truth(std::min(number(0), number(1)) == number(2));
    if (contains("max") && count >= 3) answer = truth(std::max(number(0), number(1)) == number(2));
    if (contains("round") && count >= 3) {
        const double factor = std::pow(10.0, number(1));
        // So many negative places that the factor underflows: nothing can be said.
        if (factor == 0) return UNKNOWN;
        // std::round takes halves away from zero: 2.5 gives 3 and -2.5 gives -3.
        answer = truth(std::round(number(0) * factor) / factor == number(2));
    }
    if (contains("logic_value") && count >= 1) {
        const std::int32_t code = arguments[0]->get_value_int();
        // An integer argument that is no truth-value code says nothing.
        answer = code >= TRUE && code <= INCONSISTENT ? static_cast<logic_type>(code) : UNKNOWN;
    }
    return answer;
}

}  // namespace Morvel
