// The plain model computation, selected for local modules while a scope object lives.
#include "reasoning/ReferenceEngine.h"

#include "reasoning/ModuleLocal.h"

namespace Morvel::testing {

ReferenceEngineScope::ReferenceEngineScope() {
    ModuleLocal::plain_reasoning_only = true;
    ModuleLocal::defers_reasoning = false;
}

ReferenceEngineScope::~ReferenceEngineScope() {
    ModuleLocal::plain_reasoning_only = false;
    ModuleLocal::defers_reasoning = true;
}

}  // namespace Morvel::testing
