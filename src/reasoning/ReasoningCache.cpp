// ReasoningCache: a search applies actions to the same states again and again (every detour that
// comes back, every candidate rated by goal probing and then tried); each time the world would
// compute the same model from the same facts, rules and databases.
#include "reasoning/ReasoningCache.h"

#include <utility>

#include "model/Rule.h"
#include "reasoning/FactDatabase.h"
#include "reasoning/ModelStore.h"
#include "reasoning/ModuleGeneric.h"
#include "reasoning/Valuation.h"

namespace Morvel {

namespace {

// Past this many models the cache starts over, so that a long search keeps a bounded memory.
constexpr std::size_t MAX_ENTRIES = 4096;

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

// A copy whose tables are the copy's own: the world goes on changing its remove database.
Database own_copy(const Database& database) {
    return std::move(make_snapshot(&database)->database);
}

}  // namespace

std::string ReasoningCache::key_of(ModelStore& world, const std::vector<Rule*>* extra_rules,
                                   std::uint64_t generation) {
    std::string key = world.get_name() + '\n' + std::to_string(generation) + '\n';
    if (extra_rules != nullptr) {
        for (const Rule* rule : *extra_rules) key += rule->print() + '\n';
    }
    key += "add\n";
    append_database(key, *world.get_add_database());
    key += "remove\n";
    append_database(key, *world.get_remove_database());
    return key;
}

bool ReasoningCache::restore(const std::string& key, ModuleGeneric& world) const {
    const auto found = entries_.find(key);
    if (found == entries_.end()) return false;
    *world.get_wsm_database() = found->second.model;
    *world.get_remove_database() = own_copy(found->second.remove_after);
    return true;
}

void ReasoningCache::keep(std::string key, ModuleGeneric& world) {
    if (entries_.size() >= MAX_ENTRIES) entries_.clear();
    entries_.emplace(std::move(key),
                     Entry{*world.get_wsm_database(), own_copy(*world.get_remove_database())});
}

}  // namespace Morvel
