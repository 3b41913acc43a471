// ModuleProblem: construction with its heuristics, ownership, linking and the printed form.
#include "planning/ModuleProblem.h"

#include "base/Exception.h"
#include "frontend/Disposable.h"
#include "model/Expression.h"
#include "reasoning/Result.h"

namespace Morvel {

// The heuristics list is read at once and must not be null. The goal is printed without a check,
// so it must be non-null too.
ModuleProblem::ModuleProblem(std::string name, std::vector<std::string>* beliefs,
                             std::vector<std::string>* actions, Expression* goal, int max_depth,
                             std::vector<std::string>* heuristics)
    : beliefs_(beliefs),
      actions_(actions),
      goal_(goal),
      max_depth_(max_depth),
      name_(std::move(name)),
      heuristics_(heuristics) {
    // Each known name sets its flag and unknown names are ignored, so repeats are harmless. The
    // check below runs after every name, so the order does not matter. For example,
    // ["increase_rating_only"] alone also turns on goal probing.
    for (const std::string& heuristic : *heuristics_) {
        if (heuristic == "random") random_ = true;
        if (heuristic == "composite_first") composite_first_ = true;
        if (heuristic == "goal_probing") goal_probing_ = true;
        if (heuristic == "increase_rating_only") increase_rating_only_ = true;
        if (heuristic == "strict_increase_rating_only") strict_increase_rating_only_ = true;
        if (heuristic == "disallow_failed_preconditions") disallow_failed_preconditions_ = true;
        // Both increase heuristics compare ratings that only goal probing gives.
        if (increase_rating_only_ || strict_increase_rating_only_) goal_probing_ = true;
    }
}

// Only the owned name lists and the goal are freed here. The linked belief and action modules are
// borrowed and stay alive.
ModuleProblem::~ModuleProblem() {
    // While a failed parse is freed, the registry owns every part.
    if (Disposable::errorMode) return;
    delete beliefs_;
    delete actions_;
    delete goal_;
    delete heuristics_;
}

std::string ModuleProblem::print() {
    std::string text = "problem " + name_ + ":\nbeliefs:\n";
    for (const std::string& belief : *beliefs_) text += "\t" + belief + "\n";
    text += "actions:\n";
    for (const std::string& action : *actions_) text += "\t" + action + "\n";
    text += "goal:\n\t" + print_expression(goal_) + "\nmax_depth:\n\t" +
            std::to_string(max_depth_) + "\nheuristics:\n";
    for (const std::string& heuristic : *heuristics_) text += "\t" + heuristic + "\n";
    return text;
}

// A linear scan with exact, case-sensitive string equality.
bool ModuleProblem::contains_action(const std::string& name) const {
    for (const std::string& action : *actions_) {
        if (action == name) return true;
    }
    return false;
}

Result ModuleProblem::ask_for_result(Fact*) {
    return Result();
}

// The exception is thrown as a pointer made with new, so a handler must catch Exception*. Nothing
// is appended when the module is rejected.
void ModuleProblem::add_belief_module(ModuleGeneric* module) {
    if (module->get_module_type() != MODULE_BELIEF_T) {
        throw new Exception("Tried to add a non-belief module '" + module->get_name() +
                            "' to a planning problem. This is currently not allowed.\n");
    }
    belief_modules_.push_back(module);
}

// Duplicates are found by pointer identity, not by name. Linking n actions this way takes up to
// n²/2 comparisons.
void ModuleProblem::add_action_module(ModuleGeneric* module) {
    for (const ModuleGeneric* linked : action_modules_) {
        if (linked == module) return;
    }
    action_modules_.push_back(module);
}

// Any list pointer obtained earlier from get_actions no longer points to a live list after this
// call.
void ModuleProblem::replace_actions(std::vector<std::string>* actions) {
    delete actions_;
    actions_ = actions;
}

}  // namespace Morvel
