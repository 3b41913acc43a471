// What the planning search and composite execution share: which modules are worlds, evaluating
// a precondition, the true tuples it gives, bindings, and the texts of plans and traces.
#pragma once

#include <string>
#include <vector>

#include "model/Fact.h"

namespace Morvel {

class ModuleAction;
class ModuleGeneric;
class Result;
class Value;

/// Whether actions may act on the module: local and group modules.
bool is_world(const ModuleGeneric* module);

/// The action's precondition evaluated in the world. An error is reported under the warning
/// switch and leaves an empty answer.
Result precondition_answer(ModuleAction* action, ModuleGeneric* world, int step);

/// The true tuples of the answer in content order. Throws when there is one and the answer does
/// not bind every parameter of the action.
std::vector<std::vector<Value*>> true_tuples(const Result& answer, const ModuleAction* action);

/// The names bound to the values at the same positions.
Bindings bindings_of(const std::vector<std::string>& names, const std::vector<Value*>& values);

/// "name: value (type), " for every name, then a newline.
std::string value_list(const std::vector<std::string>& names, const std::vector<Value*>& values);

/// "name: value (type), " for every parameter of the action the bindings hold.
std::string argument_list(const ModuleAction* action, const Bindings& bindings);

/// The plan's entry for an applied action: the indent, the name and, in the order of the names,
/// each that is a parameter with its value, separated by ", " after every name but the last;
/// ":" after a composite action.
std::string plan_entry(const ModuleAction* action, const std::vector<std::string>& names,
                       const std::vector<Value*>& values, const std::string& indent);

}  // namespace Morvel
