// Applying a simple action to a world, and the constraint check the planner makes after it.
#pragma once

#include "model/Fact.h"

namespace Morvel {

class Database;
class ModuleAction;
class ModuleGeneric;
class ReasoningCache;

/// Applies the action's add and remove rules, under the bindings, to the world as it is before
/// the action (removals do not see the same action's additions). With both databases given (a
/// parallel branch), the effects are collected there and the world's own databases keep their
/// contents; otherwise they go into the world's add and remove databases. The world reasons
/// afterwards. trace prints the steps.
/// The world's reasonings go through the cache when one is given.
void process_non_composite(ModuleGeneric* world, Database* add, Database* remove,
                           ModuleAction* action, const Bindings& bindings, bool trace,
                           ReasoningCache* cache = nullptr);
void process_non_composite(ModuleGeneric* world, ModuleAction* action, const Bindings& bindings,
                           bool trace, ReasoningCache* cache = nullptr);

/// Whether the module's constraints are violated; inside a parallel branch (open_branches > 0)
/// they are not checked.
bool maybe_violated_constraints(ModuleGeneric* module, int open_branches);

}  // namespace Morvel
