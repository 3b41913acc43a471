// The fixpoint of three phases that computes a local module's model (see ThreePhases.h).
#include "reasoning/ThreePhases.h"

#include <memory>
#include <string>

#include "model/Fact.h"
#include "model/Rule.h"
#include "reasoning/Database.h"
#include "reasoning/ModelStore.h"
#include "reasoning/Valuation.h"

namespace Morvel {

std::size_t database_fingerprint(const Database& database) {
    std::size_t fingerprint = 0;
    database.for_each([&fingerprint](const std::string&, const Valuation& table) {
        fingerprint += 2 * table.count(INCONSISTENT) + table.count(TRUE) + table.count(FALSE);
    });
    return fingerprint;
}

std::size_t phase_two_weight(const Valuation& table) {
    return table.alive_rows() + table.count(INCONSISTENT);
}

Database inconsistent_rows(const Database& model) {
    Database rows;
    model.for_each([&rows](const std::string& relation, const Valuation& table) {
        rows.share(relation, std::make_shared<Valuation>(table.rows_with(INCONSISTENT)));
    });
    return rows;
}

namespace {

// Phase one: the rules fire until a pass gains nothing. Returns, per pass, whether a rule
// changed the weight of its head relation.
std::vector<bool> phase_one(Passes& passes, bool first) {
    passes.start_phase(TRUE, first);
    std::vector<bool> weight_changes;
    for (bool gained = true; gained;) {
        bool changed = false;
        gained = passes.pass(TRUE, changed);
        weight_changes.push_back(changed);
    }
    return weight_changes;
}

// Phase two: from the facts again, keeping out of every head relation the tuples supported
// holds as inconsistent, until a pass changes no weight.
void phase_two(ModelStore& store, Passes& passes, const Database& supported) {
    passes.restart_from_facts();
    passes.start_phase(TRUE, true);
    for (const Rule* rule : *store.get_rules()) {
        const std::string& head = rule->get_head()->get_relation();
        store.model_table(head).remove_inconsistent(supported.existing(head));
    }
    while (passes.pass_without(supported)) {
    }
}

// Phase three: the conflicts come back and spread through the rules. Whether anything changed.
bool phase_three(ModelStore& store, Passes& passes, const Database& supported) {
    bool spread = false;
    Database& model = store.model();
    supported.for_each([&](const std::string& relation, const Valuation& table) {
        if (table.count(INCONSISTENT) == 0) return;
        Valuation& into = model.table(relation);
        if (&into == &table) return;  // phase two was skipped: the model holds them
        table.for_each([&](const ValueId* ids, logic_type value) {
            if (value == INCONSISTENT && into.add_ids(ids, INCONSISTENT)) spread = true;
        });
    });
    passes.start_phase(INCONSISTENT, true);
    bool ignored = false;
    while (passes.pass(INCONSISTENT, ignored)) spread = true;
    return spread;
}

}  // namespace

bool run_three_phases(ModelStore& store, Passes& passes) {
    for (bool first = true;; first = false) {
        const std::size_t before = database_fingerprint(store.model());
        passes.begin_iteration(first);
        const std::vector<bool> weight_changes = phase_one(passes, first);
        if (passes.settled_after_phase_one(first, weight_changes)) return true;

        // Phases two and three read only which tuples phase one found inconsistent; those rows
        // alone are kept, so that phase one's tables are freed before phase two builds its own.
        // When phase two would repeat phase one, it is skipped and the model read as it is.
        const bool repeated = passes.repeats_phase_one(first, store.model(), weight_changes);
        const Database supported = repeated ? store.model() : inconsistent_rows(store.model());
        if (!repeated) phase_two(store, passes, supported);
        passes.phase_two_ended();

        const bool spread = phase_three(store, passes, supported);
        passes.phase_three_ended(repeated, supported);
        if (database_fingerprint(store.model()) == before) return passes.at_fixpoint(first);
        if (std::optional<bool> verdict = passes.after_iteration(first, repeated, spread)) {
            return *verdict;
        }
    }
}

}  // namespace Morvel
