// Bel: the built-in module that answers belief literals over worlds and as-expressions.
#pragma once

#include <vector>

#include "modules/ModuleInternal.h"

namespace Morvel {

class Bel : public ModuleInternal {
public:
    /// Borrows the variable space and the interpreter's module list.
    Bel(VariableSpace* variable_space, std::vector<ModuleGeneric*>* modules);

    int get_module_type() const override { return MODULE_BEL_T; }
    void reason() override {}
    Result ask_for_result(Fact* fact) override;
    void set_modules(std::vector<ModuleGeneric*>* modules) override { modules_ = modules; }
    void set_disable_constraints(bool flag) override { constraints_busy_ = flag; }

private:
    std::vector<ModuleGeneric*>* modules_;  // borrowed
    bool constraints_busy_ = false;
};

}  // namespace Morvel
