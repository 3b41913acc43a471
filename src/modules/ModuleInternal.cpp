// Computed modules: relation lookup, ownership and the printed form.
#include "modules/ModuleInternal.h"

#include "base/Exception.h"
#include "model/Relation.h"

namespace Morvel {

ModuleComputed::ModuleComputed(VariableSpace* variable_space) : variable_space_(variable_space) {}

ModuleComputed::~ModuleComputed() {
    for (Relation* relation : relations_) delete relation;
}

Relation* ModuleComputed::get_relation(const std::string& name) {
    for (Relation* relation : relations_) {
        if (relation->get_name() == name) return relation;
    }
    throw new Exception("There is no relation " + name + " in module " + name_ + "!\n");
}

std::string ModuleComputed::print() {
    std::string text = "module " + name_ + ":\n";
    if (!relations_.empty()) text += "relations:\n";
    for (const Relation* relation : relations_) text += "\t" + relation->print() + "\n";
    return text + "end.\n";
}

}  // namespace Morvel
