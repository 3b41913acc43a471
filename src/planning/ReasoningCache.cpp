// ReasoningCache: a search applies actions to the same states again and again (every detour that
// comes back, every candidate rated by goal probing and then tried); each time the world would
// compute the same model from the same facts, rules and databases.
#include "planning/ReasoningCache.h"

#include "base/Debug.h"
#include "base/Interpreter.h"
#include "model/Constraints.h"
#include "model/Fact.h"
#include "model/Rule.h"
#include "model/VariableSpace.h"
#include "planning/StackElem.h"
#include "reasoning/ModuleLocal.h"
#include "reasoning/Valuation.h"

namespace Morvel {

namespace {

// Past this many models the cache starts over, so that a long search keeps a bounded memory.
constexpr std::size_t MAX_ENTRIES = 4096;

bool reads_only_itself(const Rule& rule, const std::string& world) {
    if (rule.get_head()->get_module() != world) return false;
    for (const std::vector<Fact*>* disjunct : *rule.get_body()) {
        for (const Fact* literal : *disjunct) {
            if (literal->get_bel_params() != nullptr) return false;
            const std::string& module = literal->get_module();
            if (module != world && module != "math") return false;
        }
    }
    return true;
}

void append_database(std::string& key, const Database& database) {
    database.for_each([&key](const std::string& relation, const Valuation& table) {
        key += relation;
        key += '(';
        key += std::to_string(table.arity());
        key += ')';
        table.for_each_ordered([&](const ValueId* ids, logic_type value) {
            for (std::size_t i = 0; i < table.arity(); ++i) key += std::to_string(ids[i]) + ',';
            key += std::to_string(value) + ';';
        });
        key += '\n';
    });
}

}  // namespace

bool ReasoningCache::enabled = true;

bool ReasoningCache::reusable(ModuleGeneric* world, const std::vector<Rule*>* extra_rules) {
    if (!enabled) return false;
    auto* local = dynamic_cast<ModuleLocal*>(world);
    if (local == nullptr || interpreter_variable_space() == nullptr) return false;
    for (debug_switch traced : {DEBUG_EVALUATION, DEBUG_CONSTRAINTS, DEBUG_DATABASE}) {
        if (is_debug_enabled(traced)) return false;
    }
    if (const Constraints* constraints = local->get_constraints()) {
        if (!constraints->selected(true, true).empty()) return false;
    }
    const std::string& name = local->get_name();
    for (const Rule* rule : *local->get_rules()) {
        if (!reads_only_itself(*rule, name)) return false;
    }
    if (extra_rules != nullptr) {
        for (const Rule* rule : *extra_rules) {
            if (!reads_only_itself(*rule, name)) return false;
        }
    }
    return true;
}

std::string ReasoningCache::key_of(ModuleLocal* world, const std::vector<Rule*>* extra_rules,
                                   std::uint64_t generation) {
    std::string key = world->get_name() + '\n' + std::to_string(generation) + '\n';
    if (extra_rules != nullptr) {
        for (const Rule* rule : *extra_rules) key += rule->print() + '\n';
    }
    key += "add\n";
    append_database(key, *world->get_add_database());
    key += "remove\n";
    append_database(key, *world->get_remove_database());
    return key;
}

void ReasoningCache::reason(ModuleGeneric* world, std::vector<Rule*>* extra_rules) {
    if (!reusable(world, extra_rules)) {
        world->reason_with_rules(extra_rules);
        return;
    }
    auto* local = static_cast<ModuleLocal*>(world);
    VariableSpace* space = interpreter_variable_space();
    const std::uint64_t generation = space->generation();
    std::string key = key_of(local, extra_rules, generation);
    const auto found = entries_.find(key);
    if (found != entries_.end()) {
        *local->get_wsm_database() = found->second.model;
        *local->get_remove_database() = copy_database(found->second.remove_after);
        return;
    }
    local->reason_with_rules(extra_rules);
    // A reasoning that added constants would not be met again: the space has moved on.
    if (space->generation() != generation) return;
    if (entries_.size() >= MAX_ENTRIES) entries_.clear();
    entries_.emplace(std::move(key), Entry{*local->get_wsm_database(),
                                           copy_database(*local->get_remove_database())});
}

}  // namespace Morvel
