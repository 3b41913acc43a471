// ModuleSum: a local module without rules that merges the databases and declarations of other
// modules into one.
#pragma once

#include "reasoning/ModuleLocal.h"

namespace Morvel {

class ModuleSum : public ModuleLocal {
  public:
    /// An unnamed local module with no declarations and no constraints (but the seven built-in
    /// domains).
    ModuleSum();
    ~ModuleSum() override;

    /// Merges the module's model, add and remove databases into this module's by knowledge join,
    /// and adds copies of the relations and domains this module does not contain yet. A module
    /// whose constraints are violated adds nothing. The merged tuples point to the values of the
    /// module's databases, so those values must outlive the sum.
    void add_module(ModuleGeneric* module);
};

}  // namespace Morvel
