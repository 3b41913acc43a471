// Plugin: relations computed by external programs.
#include "modules/Plugin.h"

#include "reasoning/Result.h"

namespace Morvel {

Plugin::Plugin(VariableSpace* variable_space) : ModuleExternal(variable_space) {
    name_ = "plugin";
}

Result Plugin::ask_for_result(Fact*) {
    return Result();
}

}  // namespace Morvel
