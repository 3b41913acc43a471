// ReasoningCache: the models a search has computed for its worlds, kept by the state each was
// computed from, for the same world asked to compute its model again from the same state with
// the same borrowed rules. ModelComputation decides when a computation may be looked up
// (reason_world).
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "reasoning/Database.h"

namespace Morvel {

class ModelStore;
class ModuleGeneric;
class Rule;

class ReasoningCache {
  public:
    /// Puts the model and remove database kept under the key into the world; false when nothing
    /// is kept under it.
    bool restore(const std::string& key, ModuleGeneric& world) const;
    /// Keeps the world's model and remove database under the key.
    void keep(std::string key, ModuleGeneric& world);
    void clear() { entries_.clear(); }

    /// The text that identifies a world's state and the borrowed rules: its name, the variable
    /// space's generation, the rules, and the rows of its add and remove databases.
    static std::string key_of(ModelStore& world, const std::vector<Rule*>* extra_rules,
                              std::uint64_t generation);

  private:
    struct Entry {
        Database model;         // shares the tables the computation built
        Database remove_after;  // the remove database as the computation left it
    };

    std::unordered_map<std::string, Entry> entries_;
};

}  // namespace Morvel
