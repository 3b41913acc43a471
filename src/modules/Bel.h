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

/// Appends the world names of the tree, left operand before right operand.
void ask_for_ids(const AsExpr* node, std::vector<std::string>* names);

}  // namespace Morvel
