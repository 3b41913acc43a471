// Computed modules: relation lookup, ownership and the printed form.
#include "modules/ModuleInternal.h"

#include <sstream>
#include <utility>

#include "base/Exception.h"
#include "model/Domain.h"
#include "model/Relation.h"

namespace Morvel {

// Computed modules keep their relations in one owned list: each relation is built from signature
// text whose type keywords become its parameter domains, found by name with the first match
// winning, and printed as a module section. Each relation is tagged with name_ as it is at the
// moment it is added, so a subclass must set name_ before adding relations.
ModuleComputed::ModuleComputed(VariableSpace* variable_space) : variable_space_(variable_space) {}

ModuleComputed::~ModuleComputed() {
    // Relations come only from add_signature_relation, which allocates them, so each is freed
    // here.
    for (Relation* relation : relations_) delete relation;
}

Relation* ModuleComputed::get_relation(const std::string& name) {
    for (Relation* relation : relations_) {
        if (relation->get_name() == name) return relation;
    }
    throw new Exception("There is no relation " + name + " in module " + name_ + "!\n");
}

std::size_t ModuleComputed::add_signature_relation(const std::string& name,
                                                   const std::string& signature) {
    static const std::pair<const char*, variable_type> keywords[] = {
        {"LITERAL", LITERAL}, {"STRING", STRING},       {"INTEGER", INTEGER}, {"REAL", REAL},
        {"DATE", DATE},       {"DATE_TIME", DATE_TIME}, {"LOGIC", LOGIC},
    };
    auto* params = new std::vector<Domain*>();
    std::istringstream words(signature);
    for (std::string word; words >> word;) {
        // A word matching no keyword adds no parameter: "INTEGER x REAL" gives two parameters.
        for (const auto& [keyword, type] : keywords) {
            if (word == keyword) params->push_back(new Domain(type));
        }
    }
    relations_.push_back(new Relation(name, params, name_));
    // The arity counts only recognised keywords; Math stores it to turn away literals of other
    // arities.
    return params->size();
}

std::string ModuleComputed::print() {
    std::string text = "module " + name_ + ":\n";
    if (!relations_.empty()) text += "relations:\n";
    for (const Relation* relation : relations_) text += "\t" + relation->print() + "\n";
    return text + "end.\n";
}

}  // namespace Morvel
