// The plain model computation, selected for local modules while a scope object lives.
#include "reasoning/ReferenceEngine.h"

#include "reasoning/ModelComputation.h"

namespace Morvel::testing {

ReferenceEngineScope::ReferenceEngineScope() {
    ComputationOptions::current().plain_only = true;
}

ReferenceEngineScope::~ReferenceEngineScope() {
    ComputationOptions::current().plain_only = false;
}

}  // namespace Morvel::testing
