// Test support: the plain model computation kept as the reference that the fast one must match.
#pragma once

namespace Morvel::testing {

/// While an object of this class lives, every local module computes its model with the plain
/// algorithm: every rule re-evaluated in full on every pass through the joins of results, and the
/// unknown tuples of every relation's domain product stored; no model is left for later.
class ReferenceEngineScope {
  public:
    ReferenceEngineScope();
    ~ReferenceEngineScope();
    ReferenceEngineScope(const ReferenceEngineScope&) = delete;
    ReferenceEngineScope& operator=(const ReferenceEngineScope&) = delete;
};

}  // namespace Morvel::testing
