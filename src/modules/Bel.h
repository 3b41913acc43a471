// Bel: the built-in module that answers belief literals over worlds and as-expressions.
#pragma once

#include <string>
#include <vector>

#include "modules/ModuleInternal.h"

namespace Morvel {

class AsExpr;

class Bel : public ModuleInternal {
  public:
    /// Borrows the variable space and the interpreter's module list.
    Bel(VariableSpace* variable_space, std::vector<ModuleGeneric*>* modules);

    int get_module_type() const override { return MODULE_BEL_T; }
    void reason() override {}
    /// The answer of a belief literal: its expression evaluated in the world it names, or along
    /// its as-expression. The literal's sign is left to the caller.
    Result ask_for_result(Fact* fact) override;
    /// The worlds a belief literal consults: its world, or the worlds of its as-expression from
    /// left to right.
    std::vector<std::string> get_references(Fact* fact) override;
    void set_modules(std::vector<ModuleGeneric*>* modules) override { modules_ = modules; }
    void set_disable_constraints(bool flag) override { constraints_busy_ = flag; }

  private:
    std::vector<ModuleGeneric*>* modules_;  // borrowed
    bool constraints_busy_ = false;
};

/// The answer of the expression along the path: the right operand's, unless every row of it is
/// unknown (or it has none), then the left operand's. Each world is asked with its own
/// constraints disabled; bel_free asks it for a bel-free evaluation.
Result ask_for_result_as(const AsExpr* node, Fact* fact, std::vector<ModuleGeneric*>* modules,
                         bool bel_free);

/// Whether the hard constraints of every world of the path hold, and the soft ones of the
/// rightmost world when soft is asked; a world that is not loaded fails the check.
bool check_bel_constraints(const AsExpr* node, std::vector<ModuleGeneric*>* modules, bool hard,
                           bool soft);

/// Appends the world names of the tree, left operand before right operand.
void ask_for_ids(const AsExpr* node, std::vector<std::string>* names);

}  // namespace Morvel
