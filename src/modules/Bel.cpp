// Bel: answering belief literals.
#include "modules/Bel.h"

#include "reasoning/Result.h"

namespace Morvel {

Bel::Bel(VariableSpace* variable_space, std::vector<ModuleGeneric*>* modules)
    : ModuleInternal(variable_space), modules_(modules) {
    name_ = "BEL";
}

Result Bel::ask_for_result(Fact*) { return Result(); }

}  // namespace Morvel
