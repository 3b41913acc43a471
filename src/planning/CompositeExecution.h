// The free operations of composite execution: identifiers of choices and the merge of two
// parallel branches' effects.
#pragma once

#include <string>
#include <vector>

#include "reasoning/Database.h"

namespace Morvel {

class Value;

/// The identifier of one choice inside a composite action: step, level, action, belief and
/// world, then each value with its type, each followed by "."; "failed." for a call let through
/// without a valuation.
std::string get_id(const std::string& action, const std::string& belief, const std::string& world,
                   int step, int level, const std::vector<Value*>* valuation);

/// Merges the second branch's additions and removals into the first's: what one branch adds and
/// the other removes becomes inconsistent, what a branch adds and removes itself becomes unknown.
void combine_parallel_parts(Database& to_add_first, Database& to_remove_first,
                            const Database& to_add_second, const Database& to_remove_second,
                            bool trace);

}  // namespace Morvel
