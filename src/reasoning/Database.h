// Database: what a module knows, as one truth-value table per relation name.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>

#include "reasoning/Valuation.h"

namespace Morvel {

/// Relation name to its table. Copies share their tables until an entry is replaced; relations
/// are visited in name order.
class Database {
  public:
    /// The table of the relation, or null when the relation is absent.
    Valuation* find(const std::string& relation) const;
    /// The table of the relation; throws "Relation R not found in database." when it is absent.
    Valuation& existing(const std::string& relation) const;
    /// The table of the relation, created empty when absent.
    Valuation& table(const std::string& relation);
    /// Gives the relation a new empty table (the old one stays with the copies sharing it).
    Valuation& reset(const std::string& relation);
    /// The relation's table as shared, or null when the relation is absent.
    std::shared_ptr<Valuation> shared(const std::string& relation) const;
    /// Puts a table in place of the relation's (shared with whoever else holds it).
    void share(const std::string& relation, std::shared_ptr<Valuation> table);
    void clear() { tables_.clear(); }
    bool empty() const { return tables_.empty(); }
    /// Whether no relation holds a row.
    bool holds_no_rows() const;
    std::size_t relation_count() const { return tables_.size(); }
    /// Calls visit(name, table) for every relation in name order.
    template <typename Visit>
    void for_each(Visit visit) const {
        for (const auto& [name, table] : tables_) visit(name, *table);
    }

  private:
    std::map<std::string, std::shared_ptr<Valuation>> tables_;
};

}  // namespace Morvel
