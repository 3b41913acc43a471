// ModuleProblem: a planning task over beliefs, with actions, a goal, a depth and heuristics.
#pragma once

#include <string>
#include <vector>

#include "reasoning/ModuleGeneric.h"

namespace Morvel {

class ModuleProblem : public ModuleGeneric {
  public:
    /// Takes ownership of the three name lists and of the goal.
    ModuleProblem(std::string name, std::vector<std::string>* beliefs,
                  std::vector<std::string>* actions, Expression* goal, int max_depth,
                  std::vector<std::string>* heuristics);
    ~ModuleProblem() override;

    std::string get_name() const override { return name_; }
    std::string print() override;
    int get_module_type() const override { return MODULE_PROBLEM_T; }
    void reason() override {}
    Result ask_for_result(Fact* fact) override;

    std::vector<std::string>* get_beliefs() const { return beliefs_; }
    std::vector<std::string>* get_actions() const { return actions_; }
    Expression* get_goal() const { return goal_; }
    int get_max_depth() const { return max_depth_; }
    /// Appends a resolved environment (borrowed); throws unless it is a belief module.
    void add_belief_module(ModuleGeneric* module);
    std::vector<ModuleGeneric*>* get_belief_modules() { return &belief_modules_; }
    /// Frees the old list of action names and takes ownership of the new one.
    void replace_actions(std::vector<std::string>* actions);
    /// Whether the problem names the action among its actions.
    bool contains_action(const std::string& name) const;
    /// Links a loaded action the problem names (borrowed).
    void add_action_module(ModuleGeneric* module) { action_modules_.push_back(module); }
    std::vector<ModuleGeneric*>* get_action_modules() { return &action_modules_; }

  private:
    std::vector<std::string>* beliefs_;           // owned
    std::vector<ModuleGeneric*> belief_modules_;  // borrowed modules
    std::vector<ModuleGeneric*> action_modules_;  // borrowed modules
    std::vector<std::string>* actions_;           // owned
    Expression* goal_;                            // owned
    int max_depth_;
    std::string name_;
    std::vector<std::string>* heuristics_;  // owned
};

}  // namespace Morvel
