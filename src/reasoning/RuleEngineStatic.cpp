// The rule engine: static tables, kept by one computation of a world's model for the next.
#include "reasoning/RuleEngine.h"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "base/Debug.h"
#include "base/Exception.h"
#include "base/Interpreter.h"
#include "base/Interrupt.h"
#include "model/Constraints.h"
#include "model/Domain.h"
#include "model/Fact.h"
#include "model/Relation.h"
#include "model/Rule.h"
#include "model/VariableSpace.h"
#include "reasoning/Evaluation.h"
#include "reasoning/ModelStore.h"
#include "reasoning/ModuleGeneric.h"
#include "reasoning/Result.h"
#include "reasoning/RuleEngineInternal.h"
#include "reasoning/Valuation.h"

namespace Morvel {

// ---- Static tables
//
// A relation is static when no rule deriving it reads anything but the module's facts and other
// static relations: not a relation the add or remove database touches, not a domain relation
// (domains grow with constants), not the head of a borrowed rule, not another module. Its rules
// see only static relations, so what they derive is the same in every computation of the model.
// When a computation meets no conflict (no inconsistent tuple anywhere, no unknown one in a
// relation rules derive), every value only grew from the facts into what it is; firing is then
// the same whatever the order, phase two derives phase one's model again and phase three finds
// nothing, so the model is the least one closed under the rules. Starting phase one from the
// static relations' final tables of an earlier such computation, without their rules, reaches
// that same model: run_on_static_tables checks at the end of phase one that no conflict arose,
// and otherwise puts back what it changed so that the full computation runs.

std::vector<std::string> RuleEngine::static_relations() const {
    const std::vector<Rule*>& rules = *store_.get_rules();
    const std::size_t own = store_.own_rule_count();
    std::unordered_map<std::string, bool> dynamic;
    for (const Database* overlay : {store_.get_add_database(), store_.get_remove_database()}) {
        overlay->for_each([&](const std::string& relation, const Valuation& table) {
            if (table.alive_rows() > 0) dynamic[relation] = true;
        });
    }
    for (const Domain* domain : *store_.get_domains()) dynamic[domain->get_name()] = true;
    for (std::size_t i = own; i < rules.size(); ++i) {
        dynamic[rules[i]->get_head()->get_relation()] = true;
    }
    for (bool changed = true; changed;) {
        changed = false;
        for (const Rule* rule : rules) {
            const std::string& head = rule->get_head()->get_relation();
            if (dynamic.count(head) > 0) continue;
            bool reads_dynamic = false;
            for (const std::vector<Fact*>* disjunct : *rule->get_body()) {
                for (const Fact* literal : *disjunct) {
                    reads_dynamic = reads_dynamic || literal->get_module() != store_.get_name() ||
                                    literal->get_bel_params() != nullptr ||
                                    dynamic.count(literal->get_relation()) > 0;
                }
            }
            if (reads_dynamic) {
                dynamic[head] = true;
                changed = true;
            }
        }
    }
    std::vector<std::string> statics;
    for (std::size_t i = 0; i < own; ++i) {
        const std::string& head = rules[i]->get_head()->get_relation();
        if (dynamic.count(head) == 0 &&
            std::find(statics.begin(), statics.end(), head) == statics.end()) {
            statics.push_back(head);
        }
    }
    return statics;
}

bool RuleEngine::met_no_conflict() const {
    bool conflict = false;
    store_.model().for_each([&conflict](const std::string&, const Valuation& table) {
        conflict = conflict || table.count(INCONSISTENT) > 0;
    });
    for (const Rule* rule : *store_.get_rules()) {
        const Valuation* table = store_.model().find(rule->get_head()->get_relation());
        conflict = conflict || (table != nullptr && table->count(UNKNOWN) > 0);
    }
    for (const auto& view : views_) conflict = conflict || view->table.count(INCONSISTENT) > 0;
    return !conflict;
}

bool RuleEngine::reads_beyond_growth() const {
    const std::vector<Rule*>& rules = *store_.get_rules();
    for (std::size_t index = 0; index < rules.size(); ++index) {
        if (index < skipped_.size() && skipped_[index]) continue;
        for (const std::vector<Fact*>* disjunct : *rules[index]->get_body()) {
            for (const Fact* literal : *disjunct) {
                if (literal->is_set_query() || literal->get_bel_params() != nullptr) return true;
                if (literal->get_module() == store_.get_name()) continue;
                const ModuleGeneric* other = interpreter_module(literal->get_module());
                if (other == nullptr) return true;
                const int type = other->get_module_type();
                if (type != MODULE_LOCAL_T && type != MODULE_INTERNAL_T &&
                    type != MODULE_EXTERNAL_T) {
                    return true;
                }
            }
        }
    }
    return false;
}

void RuleEngine::keep_static_tables() {
    // Only a world being planned over reasons again and again: add or remove rows, or borrowed
    // rules. Any other module would only hold its tables twice.
    const bool planning = !views_.empty() || !store_.get_remove_database()->holds_no_rows() ||
                          store_.own_rule_count() < store_.get_rules()->size();
    if (!reuse_static_tables_ || !planning || !met_no_conflict() || reads_beyond_growth()) return;
    const std::vector<std::string> statics = static_relations();
    if (statics.empty()) return;
    auto kept = std::make_unique<StaticTables>();
    for (const std::string& relation : statics) {
        std::shared_ptr<Valuation> table = store_.model().shared(relation);
        if (table == nullptr) return;
        kept->relations.push_back(relation);
        kept->tables.push_back(std::move(table));
    }
    store_.static_tables() = std::move(kept);
}

std::vector<std::string> RuleEngine::seed_static_tables(const StaticTables& kept) {
    const std::vector<std::string> statics = static_relations();
    Database& model = store_.model();
    std::vector<std::string> seeded;
    for (std::size_t k = 0; k < kept.relations.size(); ++k) {
        const std::string& relation = kept.relations[k];
        if (std::find(statics.begin(), statics.end(), relation) == statics.end()) continue;
        auto table = std::make_shared<Valuation>(*kept.tables[k]);
        table->forget_unknown_product();
        table->enable_change_log();
        model.share(relation, std::move(table));
        seeded.push_back(relation);
    }
    const std::vector<Rule*>& rules = *store_.get_rules();
    skipped_.assign(rules.size(), false);
    for (std::size_t i = 0; i < store_.own_rule_count(); ++i) {
        const std::string& head = rules[i]->get_head()->get_relation();
        skipped_[i] = std::find(seeded.begin(), seeded.end(), head) != seeded.end();
    }
    return seeded;
}

bool RuleEngine::run_on_static_tables() {
    const StaticTables* kept = store_.static_tables().get();
    if (!reuse_static_tables_ || kept == nullptr || space_ == nullptr || space_->recording()) {
        return false;
    }
    store_.initialize_database();
    open_views();
    reserve_rules();
    if (seed_static_tables(*kept).empty() || reads_beyond_growth()) return false;

    // What firing changes outside the model, put back when the computation does not apply.
    Database removed;
    store_.get_remove_database()->for_each(
        [&removed](const std::string& relation, const Valuation& table) {
            removed.share(relation, std::make_shared<Valuation>(table));
        });
    auto put_back = [&] {
        space_->undo_recorded();
        *store_.get_remove_database() = std::move(removed);
    };
    space_->record_additions();
    try {
        start_phase(TRUE, true);
        bool ignored = false;
        while (pass(TRUE, ignored)) {
        }
    } catch (Exception* error) {
        put_back();
        // Ctrl-C stops; any other failure is left for the full computation to meet where it
        // meets it.
        if (interrupt_requested()) throw error;
        delete error;
        return false;
    } catch (...) {
        put_back();
        throw;
    }
    if (!met_no_conflict()) {
        put_back();
        return false;
    }
    space_->keep_recorded();
    return true;
}

}  // namespace Morvel
