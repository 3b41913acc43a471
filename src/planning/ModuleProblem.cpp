// ModuleProblem: ownership and the printed form.
#include "planning/ModuleProblem.h"

#include "frontend/Disposable.h"
#include "model/Expression.h"
#include "reasoning/Result.h"

namespace Morvel {

ModuleProblem::ModuleProblem(std::string name, std::vector<std::string>* beliefs,
                             std::vector<std::string>* actions, Expression* goal, int max_depth,
                             std::vector<std::string>* heuristics)
    : beliefs_(beliefs),
      actions_(actions),
      goal_(goal),
      max_depth_(max_depth),
      name_(std::move(name)),
      heuristics_(heuristics) {}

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

Result ModuleProblem::ask_for_result(Fact*) { return Result(); }

}  // namespace Morvel
