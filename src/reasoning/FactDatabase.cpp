// Fact databases: adding, merging, removing, reading and matching literals against relations,
// snapshots, and the binding of argument lists to tuples.
#include "reasoning/FactDatabase.h"

#include <unordered_map>
#include <utility>

#include "base/Exception.h"
#include "reasoning/Result.h"

namespace Morvel {

namespace {

// The number of leading arguments that are constants.
std::size_t constant_prefix(const std::vector<Value*>& pattern) {
    std::size_t length = 0;
    while (length < pattern.size() && pattern[length]->get_type() != VARIABLE) ++length;
    return length;
}

// Calls visit(tuple, value, bindings) for the rows of the table that the pattern binds to, in
// table order, with fresh bindings per row, until visit returns true. Rows are ordered by
// content, so the rows that start with the pattern's leading constants are one run of the
// table: only that run is read. Binding still decides for each row read, which keeps the
// outcome that of a scan (a NaN, equal to nothing, is found by the order but does not bind).
template <typename Visit>
void for_each_match(const Valuation& table, const std::vector<Value*>& pattern, Visit visit) {
    const std::size_t fixed = constant_prefix(pattern);
    const Tuple prefix(pattern.begin(), pattern.begin() + fixed);
    const ContentLess less;
    Bindings bindings;
    for (auto row = fixed == 0 ? table.begin() : table.lower_bound(prefix); row != table.end();
         ++row) {
        if (fixed > 0) {
            const Tuple& tuple = row->first;
            if (tuple.size() < fixed) break;
            const Tuple start(tuple.begin(), tuple.begin() + fixed);
            if (less(prefix, start)) break;
        }
        bindings.clear();
        if (bind_variables(pattern, row->first, bindings) &&
            visit(row->first, row->second, bindings)) {
            return;
        }
    }
}

// Whether the pattern binds to some row of the table.
bool matches_any(const Valuation& table, const std::vector<Value*>& pattern) {
    bool found = false;
    for_each_match(table, pattern, [&](const Tuple&, logic_type, const Bindings&) {
        found = true;
        return true;
    });
    return found;
}

Valuation& table_for(Database* database, const std::string& relation) {
    auto [entry, inserted] = database->try_emplace(relation);
    if (inserted || entry->second == nullptr) entry->second = std::make_shared<Valuation>();
    return *entry->second;
}

}  // namespace

void add_to_database(Database* database, const Fact* fact, logic_type value) {
    table_for(database, fact->get_relation()).add_element(*fact->get_params(), value);
}

void add_to_database(const Database* source, Database* target) {
    for (const auto& [relation, table] : *source) {
        Valuation& into = table_for(target, relation);
        if (table == nullptr) continue;
        // A table merged into itself gains nothing; skipping it also keeps its iteration safe.
        if (&into == table.get()) continue;
        for (const auto& [tuple, value] : *table) into.add_element(tuple, value);
    }
}

void remove_from_database(Database* database, const Fact* fact) {
    auto entry = database->find(fact->get_relation());
    if (entry == database->end() || entry->second == nullptr) return;
    entry->second->remove_element(*fact->get_params());
}

logic_type value_in_database(const Database* database, const std::string& relation,
                             const Tuple& tuple) {
    if (database == nullptr) return UNKNOWN;
    auto entry = database->find(relation);
    if (entry == database->end() || entry->second == nullptr) return UNKNOWN;
    return entry->second->get_logic_value(tuple);
}

bool ask_for_fact_in_database(const Database* database, const Fact* fact, Result& result,
                              const Database* remove_database, bool must_exist) {
    const std::vector<std::string> names = fact->get_variable_names();
    const Valuation* table = nullptr;
    if (database != nullptr) {
        auto entry = database->find(fact->get_relation());
        if (entry != database->end()) table = entry->second.get();
    }
    if (table == nullptr) {
        if (must_exist) {
            throw new Exception("Relation " + fact->get_relation() + " not found in database.\n");
        }
        return false;
    }

    const Valuation* removed = nullptr;
    if (remove_database != nullptr) {
        auto listed = remove_database->find(fact->get_relation());
        if (listed != remove_database->end()) removed = listed->second.get();
    }

    const std::vector<Value*>& pattern = *fact->get_params();
    bool matched = false;
    // The table is read in place: nothing below writes to the database.
    for_each_match(*table, pattern, [&](const Tuple&, logic_type value, const Bindings& bindings) {
        Tuple row;
        row.reserve(names.size());
        for (const std::string& name : names) {
            auto bound = bindings.find(name);
            row.push_back(bound != bindings.end() ? bound->second : Result::dummy_plug());
        }
        const bool masked =
            removed != nullptr && matches_any(*removed, apply_bind(pattern, bindings));
        result.add_element(std::move(row), masked ? UNKNOWN : value);
        matched = true;
        return false;
    });
    return matched;
}

std::unique_ptr<Snapshot> make_snapshot(const Database* database) {
    auto snapshot = std::make_unique<Snapshot>();
    // One copy per source value object, however many tuples point to it.
    std::unordered_map<const Value*, Value*> copies;
    for (const auto& [relation, table] : *database) {
        auto copy = std::make_shared<Valuation>();
        if (table != nullptr) {
            for (const auto& [tuple, value] : *table) {
                Tuple copied;
                copied.reserve(tuple.size());
                for (const Value* original : tuple) {
                    auto [known, fresh] = copies.try_emplace(original, nullptr);
                    if (fresh) {
                        snapshot->values.push_back(std::make_unique<Value>(original));
                        known->second = snapshot->values.back().get();
                    }
                    copied.push_back(known->second);
                }
                copy->add_element(std::move(copied), value);
            }
        }
        snapshot->database.emplace(relation, std::move(copy));
    }
    return snapshot;
}

bool bind_variables(const std::vector<Value*>& pattern, const std::vector<Value*>& values,
                    Bindings& bindings) {
    if (pattern.size() != values.size()) return false;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const Value* argument = pattern[i];
        if (argument->get_type() == VARIABLE) {
            auto [bound, fresh] = bindings.try_emplace(argument->text(), values[i]);
            if (!fresh && *bound->second != *values[i]) return false;
        } else if (*argument != *values[i]) {
            return false;
        }
    }
    return true;
}

std::vector<Value*> apply_bind(const std::vector<Value*>& arguments, const Bindings& bindings) {
    std::vector<Value*> bound;
    bound.reserve(arguments.size());
    for (Value* argument : arguments) {
        if (argument->get_type() == VARIABLE) {
            auto found = bindings.find(argument->text());
            if (found != bindings.end()) {
                bound.push_back(found->second);
                continue;
            }
        }
        bound.push_back(argument);
    }
    return bound;
}

}  // namespace Morvel
