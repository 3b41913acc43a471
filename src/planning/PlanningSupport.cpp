// What the planning search and composite execution share.
#include "planning/PlanningSupport.h"

#include <algorithm>
#include <iostream>

#include "base/Debug.h"
#include "base/Exception.h"
#include "base/Interpreter.h"
#include "base/Interrupt.h"
#include "model/Value.h"
#include "model/ValueIds.h"
#include "planning/ModuleAction.h"
#include "reasoning/Evaluation.h"
#include "reasoning/ModuleGeneric.h"
#include "reasoning/Result.h"

namespace Morvel {

namespace {

// A name counts as a parameter when it equals the text of one of the action's arguments.
bool is_parameter(const ModuleAction* action, const std::string& name) {
    for (const Value* argument : *action->get_args()) {
        if (argument->text() == name) return true;
    }
    return false;
}

}  // namespace

bool is_world(const ModuleGeneric* module) {
    const int type = module->get_module_type();
    return type == MODULE_LOCAL_T || type == MODULE_GROUP_T;
}

// The rating the evaluation reports is discarded; only the answer is returned.
Result precondition_answer(ModuleAction* action, ModuleGeneric* world, int step) {
    try {
        int rating = 0;
        return evaluate_expression_global(action->get_preconditions(), world, interpreter_modules(),
                                          world->get_domains(), rating);
    } catch (Exception* raised) {
        // A failing precondition only rules the action out, but Ctrl-C stops the search.
        if (interrupt_requested()) throw raised;
        if (is_debug_enabled(DEBUG_WARNING)) {
            std::cout << "WARNING in step " << step << " at preconditions check for action "
                      << action->get_name() << " in world " << world->get_name() << ": "
                      << raised->get();
        }
        // Exceptions are thrown as heap pointers, so this handler deletes the one it swallows,
        // while the rethrow above passes it on undeleted.
        delete raised;
        return Result();
    }
}

// Walks the answer's rows in order, keeps those whose logic value is TRUE and turns each row's
// first width ids into values. With names x, y and rows (a, b) TRUE and (a, c) FALSE, the result
// is one tuple, [a, b].
std::vector<std::vector<Value*>> true_tuples(const Result& answer, const ModuleAction* action) {
    std::vector<std::vector<Value*>> tuples;
    const std::size_t width = answer.get_variable_names().size();
    const ValueIds& ids = ValueIds::instance();
    answer.get_valuation().for_each_ordered_if([](logic_type value) { return value == TRUE; },
                                               [&](const ValueId* row, logic_type) {
                                                   std::vector<Value*> tuple;
                                                   for (std::size_t i = 0; i < width; ++i)
                                                       tuple.push_back(ids.value(row[i]));
                                                   tuples.push_back(std::move(tuple));
                                               });
    // An action without true rows is ruled out quietly, even if its precondition never binds a
    // parameter.
    if (tuples.empty()) return tuples;
    const std::vector<std::string>& names = answer.get_variable_names();
    for (const Value* argument : *action->get_args()) {
        if (std::find(names.begin(), names.end(), argument->text()) == names.end()) {
            throw new Exception("Precondition of action '" + action->get_name() +
                                "' does not assign value to variable '" + argument->text() +
                                "' which is required by action's argument\n");
        }
    }
    return tuples;
}

// Pairs stop at the shorter list; when a name repeats, its later value wins.
Bindings bindings_of(const std::vector<std::string>& names, const std::vector<Value*>& values) {
    Bindings bindings;
    for (std::size_t i = 0; i < names.size() && i < values.size(); ++i) {
        bindings[names[i]] = values[i];
    }
    return bindings;
}

// Every pair ends in ", ", the last one too; with no names the text is just the newline.
std::string value_list(const std::vector<std::string>& names, const std::vector<Value*>& values) {
    std::string text;
    for (std::size_t i = 0; i < names.size() && i < values.size(); ++i) {
        text += names[i] + ": " + values[i]->print(true) + ", ";
    }
    return text + "\n";
}

// Follows the order of the action's arguments and skips any argument the bindings do not hold.
std::string argument_list(const ModuleAction* action, const Bindings& bindings) {
    std::string text;
    for (const Value* argument : *action->get_args()) {
        const auto bound = bindings.find(argument->text());
        if (bound != bindings.end())
            text += argument->text() + ": " + bound->second->print(true) + ", ";
    }
    return text;
}

std::string plan_entry(const ModuleAction* action, const std::vector<std::string>& names,
                       const std::vector<Value*>& values, const std::string& indent) {
    std::string text = indent + action->get_name() + "(";
    for (std::size_t i = 0; i < names.size() && i < values.size(); ++i) {
        // Names that are not parameters stay out of the entry. With names x, t, y where only x and
        // y are parameters, the text is "name(x: ..., y: ...)".
        if (!is_parameter(action, names[i])) continue;
        text += names[i] + ": " + values[i]->print(true);
        if (i + 1 != names.size()) text += ", ";
    }
    text += ")";
    // The colon marks a composite, whose body's entries are printed after it.
    if (action->is_composite()) text += ":";
    return text;
}

}  // namespace Morvel
