// Math: the relations of the built-in math module and their tests.
#include "modules/Math.h"

#include <cmath>
#include <sstream>

#include "model/Domain.h"
#include "model/Fact.h"
#include "model/Relation.h"
#include "model/Value.h"
#include "reasoning/Result.h"

namespace Morvel {

Math::Math(VariableSpace* variable_space) : ModuleInternal(variable_space) {
    name_ = "math";
    static const std::pair<const char*, const char*> relations[] = {
        {"lt", "INTEGER INTEGER"},          {"ltR", "REAL REAL"},
        {"le", "INTEGER INTEGER"},          {"leR", "REAL REAL"},
        {"gt", "INTEGER INTEGER"},          {"gtR", "REAL REAL"},
        {"ge", "INTEGER INTEGER"},          {"geR", "REAL REAL"},
        {"eq", "LITERAL LITERAL"},          {"eqR", "REAL REAL"},
        {"eqI", "INTEGER INTEGER"},         {"eqS", "STRING STRING"},
        {"eqD", "DATE DATE"},               {"eqDT", "DATE_TIME DATE_TIME"},
        {"eqL", "LOGIC LOGIC"},             {"sum", "INTEGER INTEGER INTEGER"},
        {"sumR", "REAL REAL REAL"},         {"product", "INTEGER INTEGER INTEGER"},
        {"productR", "REAL REAL REAL"},     {"quotient", "INTEGER INTEGER REAL"},
        {"quotientR", "REAL REAL REAL"},    {"min", "INTEGER INTEGER INTEGER"},
        {"minR", "REAL REAL REAL"},         {"max", "INTEGER INTEGER INTEGER"},
        {"maxR", "REAL REAL REAL"},         {"round", "REAL INTEGER REAL"},
        {"logic_value", "LOGIC"},
    };
    for (const auto& [name, signature] : relations) add_relation(name, signature);
}

void Math::add_relation(const std::string& name, const std::string& signature) {
    static const std::pair<const char*, variable_type> keywords[] = {
        {"LITERAL", LITERAL}, {"STRING", STRING},       {"INTEGER", INTEGER}, {"REAL", REAL},
        {"DATE", DATE},       {"DATE_TIME", DATE_TIME}, {"LOGIC", LOGIC},
    };
    auto* params = new std::vector<Domain*>();
    std::istringstream words(signature);
    for (std::string word; words >> word;) {
        for (const auto& [keyword, type] : keywords) {
            if (word == keyword) params->push_back(new Domain(type));
        }
    }
    relations_.push_back(new Relation(name, params, name_));
}

Result Math::ask_for_result(Fact* fact) {
    Result result;
    result.add_element({}, runPlugin(fact->get_relation(), *fact->get_params()));
    return result;
}

logic_type Math::runPlugin(const std::string&, const std::vector<Value*>&) { return UNKNOWN; }

}  // namespace Morvel
