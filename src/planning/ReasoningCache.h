// ReasoningCache: the models a search has computed for a world, reused when the same world is
// asked to reason again from the same state with the same extra rules.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "reasoning/Database.h"

namespace Morvel {

class ModuleGeneric;
class ModuleLocal;
class Rule;

class ReasoningCache {
  public:
    /// Lets the world reason with the extra rules (reason_with_rules), or gives it the model and
    /// remove database that the same reasoning left the last time. A reasoning is reused only
    /// when its result depends on nothing else: a local module without constraints, whose rules
    /// read only its own relations and the math module, with no trace of reasoning switched on;
    /// its state is then its add and remove databases and the variable space, which must be
    /// as they were; and only a reasoning that added no constant is kept.
    void reason(ModuleGeneric* world, std::vector<Rule*>* extra_rules);

    void clear() { entries_.clear(); }

    /// Off, every reasoning runs (tests compare the two ways).
    static bool enabled;

  private:
    struct Entry {
        Database model;         // shares the tables the reasoning built
        Database remove_after;  // the remove database as the reasoning left it
    };
    // Whether the world's reasoning with these rules can be looked up.
    static bool reusable(ModuleGeneric* world, const std::vector<Rule*>* extra_rules);
    // The text that identifies the world's state and the rules.
    static std::string key_of(ModuleLocal* world, const std::vector<Rule*>* extra_rules,
                              std::uint64_t generation);

    std::unordered_map<std::string, Entry> entries_;
};

}  // namespace Morvel
