// Plugin: the built-in module whose relations are programs in the plugins directory.
#pragma once

#include "modules/ModuleInternal.h"

namespace Morvel {

class Plugin : public ModuleExternal {
  public:
    explicit Plugin(VariableSpace* variable_space);

    void reason() override {}
    Result ask_for_result(Fact* fact) override;
};

}  // namespace Morvel
