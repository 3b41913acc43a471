// The plain model computation, selected for local modules while a scope object lives.
#include "reasoning/ReferenceEngine.h"

namespace Morvel::testing {

ReferenceEngineScope::ReferenceEngineScope() {}

ReferenceEngineScope::~ReferenceEngineScope() {}

}  // namespace Morvel::testing
