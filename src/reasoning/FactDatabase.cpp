// Fact databases: adding, merging, removing, reading and matching literals against relations,
// snapshots, and the binding of argument lists to tuples.
#include "reasoning/FactDatabase.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "base/Exception.h"
#include "reasoning/LiteralPattern.h"
#include "reasoning/Result.h"

namespace Morvel {

// The relation's table is fetched or created by name, and the tuple's value is joined with any
// value already stored for it.
void add_to_database(Database* database, const Fact* fact, logic_type value) {
    database->table(fact->get_relation()).add_element(*fact->get_params(), value);
}

void add_to_database(const Database* source, Database* target) {
    source->for_each([&](const std::string& relation, const Valuation& table) {
        Valuation& into = target->table(relation);
        // A table merged into itself gains nothing.
        if (&into == &table) return;
        // An empty target table with no unknown product takes the source's arity; a relation whose
        // arities still differ is skipped without notice.
        if (into.row_count() == 0 && !into.has_unknown_product()) into.set_arity(table.arity());
        if (into.arity() != table.arity()) return;
        // Rows are copied as value ids, each joined into the target by add_ids.
        table.for_each([&into](const ValueId* ids, logic_type value) { into.add_ids(ids, value); });
    });
}

void remove_from_database(Database* database, const Fact* fact) {
    Valuation* table = database->find(fact->get_relation());
    if (table != nullptr) table->remove_element(*fact->get_params());
}

logic_type value_in_database(const Database* database, const std::string& relation,
                             const Tuple& tuple) {
    if (database == nullptr) return UNKNOWN;
    const Valuation* table = database->find(relation);
    return table == nullptr ? UNKNOWN : table->get_logic_value(tuple);
}

bool ask_for_fact_in_database(const Database* database, const Fact* fact, Result& result,
                              const Database* remove_database, bool must_exist,
                              bool undecided_as_product) {
    // A null database is treated like a database without the relation, so must_exist alone decides
    // between throwing and answering no match.
    const Valuation* table = database != nullptr ? database->find(fact->get_relation()) : nullptr;
    if (table == nullptr) {
        if (must_exist) {
            throw new Exception("Relation " + fact->get_relation() + " not found in database.\n");
        }
        return false;
    }
    const Valuation* removed =
        remove_database != nullptr ? remove_database->find(fact->get_relation()) : nullptr;
    // A remove table with no live rows cannot mask anything, so it is dropped here and no row
    // lookups are spent on it.
    if (removed != nullptr && removed->alive_rows() == 0) removed = nullptr;

    const LiteralPattern pattern(*fact);
    // A removed row is neither stored nor undecided; the result's product would count it as
    // undecided, so a table holding one has its undecided tuples visited one by one.
    std::optional<std::vector<std::size_t>> undecided;
    // The product path is tried only when every row of the table is alive.
    if (undecided_as_product && table->alive_rows() == table->row_count()) {
        undecided = pattern.undecided_columns(*table);
    }
    bool matched = false;
    // One buffer, sized to the number of distinct variables, is reused for every match;
    // bindings_of overwrites each slot per row.
    std::vector<ValueId> row(pattern.variable_count());
    // Undecided tuples are visited one by one only when the product path was not chosen.
    pattern.match(*table, !undecided.has_value(), [&](const ValueId* ids, logic_type value) {
        pattern.bindings_of(ids, row.data());
        bool masked = false;
        // A masked row still counts as a match but enters the result as UNKNOWN; tables of a
        // different arity mask nothing.
        if (removed != nullptr && removed->arity() == table->arity()) {
            const Valuation::RowIndex listed = removed->find_row(ids);
            masked = listed != Valuation::NO_ROW && removed->row_alive(listed);
        }
        result.add_ids(row.data(), masked ? UNKNOWN : value);
        matched = true;
    });
    // Without a repeated variable each matching tuple is one row of the result, so the result's
    // undecided tuples (the product less its rows) are exactly the table's that match.
    if (undecided.has_value() && !undecided->empty() &&
        std::none_of(undecided->begin(), undecided->end(),
                     [&](std::size_t column) { return table->unknown_axis(column)->empty(); })) {
        // An empty column list means a constant lies off its axis, and an empty axis makes the
        // product empty; in both cases nothing is added and matched is left unchanged.
        result.set_undecided(*table, *undecided);
        matched = true;
    }
    return matched;
}

std::unique_ptr<Snapshot> make_snapshot(const Database* database) {
    auto snapshot = std::make_unique<Snapshot>();
    database->for_each([&](const std::string& relation, const Valuation& table) {
        // Each table is copied into a new shared Valuation under the same relation name.
        snapshot->database.share(relation, std::make_shared<Valuation>(table));
    });
    return snapshot;
}

bool bind_variables(const std::vector<Value*>& pattern, const std::vector<Value*>& values,
                    Bindings& bindings) {
    // Lists of different length never match.
    if (pattern.size() != values.size()) return false;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const Value* argument = pattern[i];
        if (argument->get_type() == VARIABLE) {
            // try_emplace binds a variable on first sight; a later occurrence must equal the
            // binding by content. Example: pattern (X, a, X) against (1, a, 2) binds X to 1,
            // passes a, then fails on 2, leaving X bound to 1.
            auto [bound, fresh] = bindings.try_emplace(argument->text(), values[i]);
            if (!fresh && *bound->second != *values[i]) return false;
        } else if (*argument != *values[i]) {
            return false;
        }
    }
    return true;
}

// Unbound variables pass through as variables, so (X, Y) with only X bound to 1 gives (1, Y).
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
