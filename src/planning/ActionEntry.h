// ActionEntry: one applicable action found by the planner, and the order candidates are tried in.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace Morvel {

class ModuleAction;
class ModuleGeneric;
class Value;

class ActionEntry {
  public:
    /// The values are one true tuple of the precondition's answer; the names are the answer's
    /// variables in the same order (empty where composite execution does not keep them).
    ActionEntry(ModuleGeneric* belief, ModuleGeneric* world, ModuleAction* action,
                std::vector<Value*> valuation, std::vector<std::string> variable_names, int rating)
        : belief_(belief),
          world_(world),
          action_(action),
          valuation_(std::move(valuation)),
          variable_names_(std::move(variable_names)),
          rating_(rating) {}

    ModuleGeneric* get_belief() const { return belief_; }
    ModuleGeneric* get_world() const { return world_; }
    ModuleAction* get_action() const { return action_; }
    const std::vector<Value*>& get_valuation() const { return valuation_; }
    const std::vector<std::string>& get_variable_names() const { return variable_names_; }
    int get_rating() const { return rating_; }

  private:
    ModuleGeneric* belief_;          // borrowed
    ModuleGeneric* world_;           // borrowed
    ModuleAction* action_;           // borrowed
    std::vector<Value*> valuation_;  // borrowed values (interned)
    std::vector<std::string> variable_names_;
    int rating_;
};

/// Candidates with a higher rating come first; a multiset under this order keeps candidates of
/// equal rating in the order they were found.
struct action_entry_compare {
    bool operator()(const ActionEntry& a, const ActionEntry& b) const {
        return a.get_rating() > b.get_rating();
    }
};

}  // namespace Morvel
