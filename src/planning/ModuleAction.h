// ModuleAction: an operation a planner may apply to a world, simple or composite.
#pragma once

#include <string>
#include <vector>

#include "reasoning/ModuleGeneric.h"

namespace Morvel {

class Value;

class ModuleAction : public ModuleGeneric {
  public:
    /// Takes ownership of everything it is given; the rule lists are null for a composite action
    /// and the composite expression is null for a simple one.
    ModuleAction(std::string name, std::vector<Value*>* arguments, Expression* preconditions,
                 std::vector<Rule*>* add_rules, std::vector<Rule*>* remove_rules,
                 Expression* composite);
    ~ModuleAction() override;

    std::string get_name() const override { return name_; }
    std::string print() override;
    int get_module_type() const override { return MODULE_ACTION_T; }
    void reason() override {}
    Result ask_for_result(Fact* fact) override;
    void set_modules(std::vector<ModuleGeneric*>* modules) override { modules_ = modules; }

    bool is_composite() const { return composite_ != nullptr; }
    Expression* get_composite_expr() const { return composite_; }
    std::vector<Value*>* get_args() const { return arguments_; }
    Expression* get_preconditions() const { return preconditions_; }
    std::vector<Rule*>* get_add_rules() const { return add_rules_; }
    std::vector<Rule*>* get_remove_rules() const { return remove_rules_; }

  private:
    std::vector<Value*>* arguments_;    // owned, with the values
    Expression* preconditions_;         // owned
    std::vector<Rule*>* add_rules_;     // owned, with the rules; null when composite
    std::vector<Rule*>* remove_rules_;  // owned, with the rules; null when composite
    std::string name_;
    std::vector<ModuleGeneric*>* modules_ = nullptr;  // borrowed
    Expression* composite_;                           // owned; null when simple
};

}  // namespace Morvel
