// Databases: relation names to shared truth-value tables.
#include "reasoning/Database.h"

#include "base/Exception.h"

namespace Morvel {

// Maps relation names to truth-value tables held by shared pointers. Lookups give null or throw
// when a relation is absent. table creates one on demand, while reset and share swap the pointer,
// so copies still holding the old table keep it unchanged.
Valuation* Database::find(const std::string& relation) const {
    auto entry = tables_.find(relation);
    return entry == tables_.end() ? nullptr : entry->second.get();
}

Valuation& Database::existing(const std::string& relation) const {
    Valuation* found = find(relation);
    // Throws a heap-allocated Exception pointer, so callers catch Exception*.
    if (found == nullptr) throw new Exception("Relation " + relation + " not found in database.\n");
    return *found;
}

Valuation& Database::table(const std::string& relation) {
    auto [entry, inserted] = tables_.try_emplace(relation);
    // try_emplace leaves a null pointer on insertion, so only a new entry gets a fresh table; an
    // existing one is returned as is.
    if (inserted) entry->second = std::make_shared<Valuation>();
    return *entry->second;
}

Valuation& Database::reset(const std::string& relation) {
    std::shared_ptr<Valuation>& entry = tables_[relation];
    entry = std::make_shared<Valuation>();
    return *entry;
}

std::shared_ptr<Valuation> Database::shared(const std::string& relation) const {
    auto entry = tables_.find(relation);
    return entry == tables_.end() ? nullptr : entry->second;
}

void Database::share(const std::string& relation, std::shared_ptr<Valuation> table) {
    tables_[relation] = std::move(table);
}

bool Database::holds_no_rows() const {
    for (const auto& [name, table] : tables_) {
        // An empty database, or one whose tables are all empty, gives true.
        if (!table->empty()) return false;
    }
    return true;
}

}  // namespace Morvel
