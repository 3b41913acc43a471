// The rule engine: rules compiled to joins over indexed tables, run in the passes of the plain
// model computation, each run after the first in a phase seeded by the tuples changed since.
//
// Why a partial run gives the same model. A run of a rule evaluates its body against the model
// and adds, for every head tuple whose body value equals the target, that tuple with the target
// (or its negation for a negated head). Values only grow in the knowledge order, so adding a
// tuple a second time with the same value changes nothing. The body value of a head tuple is
// the target true exactly when one disjunct has a witness (a binding of its literals to rows)
// whose literal values are all true; it is inconsistent exactly when no disjunct has such a
// witness and some disjunct has one whose values are true or inconsistent. Rows that join with
// unknown filling are false or unknown and never fire. So a head tuple can start to fire only
// through a witness that holds a row changed since the rule's previous run; every other tuple
// that fires now fired then already. Rows removed in phase two never create a witness.
//
// A module whose add or remove database holds rows (a world during planning) answers its own
// literals with the model's row and the added row joined, as unknown while the remove database
// lists the tuple, and a firing takes its tuple off that list. The rules then read views of
// those relations kept equal to that answer, so that every change of what a literal reads is in
// the change log of the table it reads.
#include "reasoning/RuleEngine.h"

#include <algorithm>
#include <map>
#include <string>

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
#include "reasoning/PlainComputation.h"
#include "reasoning/Result.h"
#include "reasoning/RuleEngineInternal.h"
#include "reasoning/Valuation.h"

namespace Morvel {

RuleEngine::RuleEngine(ModelStore& store, bool reuse_static_tables)
    : store_(store),
      reuse_static_tables_(reuse_static_tables),
      space_(interpreter_variable_space()),
      unknown_id_(ValueIds::instance().intern(Result::dummy_plug())) {}

RuleEngine::~RuleEngine() = default;

void RuleEngine::start_phase(logic_type target, bool fresh) {
    attach_tables();
    for (auto& rule : rules_) {
        if (fresh && rule != nullptr) rule->fresh[target == TRUE ? 0 : 1] = true;
    }
}

bool RuleEngine::holds_already(const CompiledRule& rule, const ValueId* head,
                               logic_type value) const {
    // Firing also registers the head's constants in their domains, so it is only without
    // effect once they are known to be there.
    if (!all_pooled(rule, head)) return false;
    if (withdrawn(rule, head)) return false;
    const Valuation::RowIndex present = rule.head_table->find_row(head);
    if (present == Valuation::NO_ROW || !rule.head_table->row_alive(present)) return false;
    const auto held = static_cast<logic_type>(rule.head_table->row_value(present));
    return Logic::OR_RESULT(held, value) == held;
}

bool RuleEngine::all_pooled(const CompiledRule& rule, const ValueId* head) const {
    for (std::size_t i = 0; i < rule.head_slot.size(); ++i) {
        const std::vector<bool>& pooled = *rule.pooled[i];
        if (head[i] >= pooled.size() || !pooled[head[i]]) return false;
    }
    return true;
}

bool RuleEngine::fire(CompiledRule& rule, const std::vector<ValueId>& heads, logic_type value) {
    bool gained = false;
    const ValueIds& ids = ValueIds::instance();
    const std::size_t arity = rule.head_slot.size();
    for (std::size_t at = 0; at < heads.size(); at += arity) {
        const ValueId* tuple = heads.data() + at;
        bool created = false;
        if (!all_pooled(rule, tuple)) {
            std::vector<Value*> values;
            for (std::size_t i = 0; i < arity; ++i) values.push_back(ids.value(tuple[i]));
            created = pool_tuple(space_, values, rule.head_module, rule.head_relation,
                                 rule.declared, [](std::size_t, Value*) {});
            for (std::size_t i = 0; i < arity; ++i) {
                std::vector<bool>& pooled = *rule.pooled[i];
                if (tuple[i] >= pooled.size()) pooled.resize(tuple[i] + 1, false);
                pooled[tuple[i]] = true;
            }
        }
        // A new constant extends its domain, and with it the domain's relation.
        if (created) store_.generate_domain_facts();
        if (rule.head_table->add_ids(tuple, value)) gained = true;
        // A derived tuple is no longer withdrawn.
        if (withdrawn(rule, tuple))
            rule.head_removed->remove_row(rule.head_removed->find_row(tuple));
    }
    return gained;
}

bool RuleEngine::run_rule(CompiledRule& rule, logic_type target) {
    if (rule.plain) return PlainComputation(store_).reason_about_rule(rule.rule, target);
    update_views(false);
    const int which = target == TRUE ? 0 : 1;
    const bool fresh = rule.fresh[which];
    rule.fresh[which] = false;
    // What this run reads; the next run starts where this one stopped, its own firing included.
    std::vector<std::size_t> ends;
    for (auto& literals : rule.disjuncts) {
        for (Literal& literal : literals) {
            ends.push_back(literal.source == Source::OWN && literal.table != nullptr
                               ? literal.table->log_size()
                               : 0);
        }
    }
    std::vector<ValueId> heads;
    collect(rule, target, fresh, heads);
    std::size_t k = 0;
    for (auto& literals : rule.disjuncts) {
        for (Literal& literal : literals) literal.bookmark[which] = ends[k++];
    }
    const logic_type value = rule.negated_head ? Logic::NOT(target) : target;
    // For true every head found fires (a head met twice fires once more without effect). For
    // inconsistent each distinct candidate is checked against the witnesses of true values.
    if (target == INCONSISTENT) heads = inconsistent_heads(rule, heads);
    return fire(rule, heads, value);
}

bool RuleEngine::pass(logic_type target, bool& weight_changed) {
    bool gained = false;
    for (std::size_t index = 0; index < rules_.size(); ++index) {
        poll_interrupt();
        if (index < skipped_.size() && skipped_[index]) continue;
        const Rule* source = (*store_.get_rules())[index];
        Valuation& table = store_.model_table(source->get_head()->get_relation());
        const std::size_t weight = phase_two_weight(table);
        if (run_rule(rule_at(index), target)) gained = true;
        if (phase_two_weight(table) != weight) weight_changed = true;
    }
    return gained;
}

bool RuleEngine::pass_without(const Database& supported) {
    bool changed = false;
    for (std::size_t index = 0; index < rules_.size(); ++index) {
        poll_interrupt();
        const std::string& relation = (*store_.get_rules())[index]->get_head()->get_relation();
        Valuation& table = store_.model_table(relation);
        const std::size_t weight = phase_two_weight(table);
        const std::size_t start = table.log_size();
        run_rule(rule_at(index), TRUE);
        // Tuples inconsistent before phase two stay out of it: only this run can have added one.
        const Valuation* conflicts = supported.find(relation);
        if (conflicts != nullptr && conflicts->count(INCONSISTENT) > 0 &&
            conflicts->arity() == table.arity()) {
            const std::size_t end = table.log_size();
            for (std::size_t at = start; at < end; ++at) {
                const Valuation::RowIndex row = table.log_at(at);
                if (!table.row_alive(row)) continue;
                const Valuation::RowIndex there = conflicts->find_row(table.row_ids(row));
                if (there != Valuation::NO_ROW && conflicts->row_value(there) == INCONSISTENT) {
                    table.remove_row(row);
                }
            }
        }
        if (phase_two_weight(table) != weight) changed = true;
    }
    return changed;
}

std::vector<RuleEngine::HeadMark> RuleEngine::mark_heads() {
    std::vector<HeadMark> marks;
    for (const Rule* rule : *store_.get_rules()) {
        Valuation& table = store_.model_table(rule->get_head()->get_relation());
        bool known = false;
        for (const HeadMark& mark : marks) known = known || mark.table == &table;
        if (!known) marks.push_back({&table, table.row_count(), table.log_size()});
    }
    return marks;
}

bool RuleEngine::only_new_heads_turned(const std::vector<HeadMark>& marks,
                                       const Database& supported) const {
    for (const auto& rule : rules_) {
        if (rule == nullptr || rule->plain) return false;
    }
    for (const HeadMark& mark : marks) {
        const Valuation& table = *mark.table;
        const Valuation* conflicts = nullptr;
        for (const auto& rule : rules_) {
            if (rule->head_table == mark.table) conflicts = supported.find(rule->head_relation);
        }
        for (std::size_t at = mark.log_size; at < table.log_size(); ++at) {
            const Valuation::RowIndex row = table.log_at(at);
            // A row from before phase three that is alive was held by phase two, unless it came
            // back as one of the tuples phase two kept out.
            if (row >= mark.rows || !table.row_alive(row)) continue;
            const Valuation::RowIndex there =
                conflicts == nullptr ? Valuation::NO_ROW : conflicts->find_row(table.row_ids(row));
            if (there == Valuation::NO_ROW || conflicts->row_value(there) != INCONSISTENT) {
                return false;
            }
        }
    }
    return true;
}

// Phase two starts from the beginning facts again and runs the rules as phase one did, leaving
// out the tuples phase one found inconsistent and stopping after the first pass in which no
// rule changes the weight of its head relation. In the first iteration phase one started from
// the same facts; when it found no head tuple inconsistent and made no new constant, phase two
// repeats it step by step, so where phase one's passes all changed a weight until its last one,
// phase two would end with phase one's model, which is kept instead of computed again.
bool RuleEngine::repeats_phase_one(bool first, const Database& model,
                                   const std::vector<bool>& weight_changes) {
    // Phase two reads the same views as phase one only while no tuple left the remove database.
    if (!first || generation() != generation_at_phase_one_ || weight_changes.empty() ||
        removed_rows() != removed_at_start_) {
        return false;
    }
    for (const auto& rule : rules_) {
        if (rule == nullptr) return false;
        const Valuation* table = model.find(rule->head_relation);
        if (table == nullptr || table->count(INCONSISTENT) > 0) return false;
    }
    for (std::size_t pass = 0; pass + 1 < weight_changes.size(); ++pass) {
        if (!weight_changes[pass]) return false;
    }
    return true;
}

void RuleEngine::run() {
    store_.initialize_database();
    open_views();
    reserve_rules();
    const std::uint64_t generation_at_start = generation();
    run_phases();
    if (generation() == generation_at_start) keep_static_tables();
}

bool RuleEngine::run_selected(const Selection& selection) {
    selection_ = &selection;
    store_.initialize_database();
    open_views();
    reserve_rules();
    return run_phases();
}

namespace {

// Copies of the model's tables, to tell later whether an iteration changed any row.
std::vector<std::pair<std::string, Valuation>> copy_tables(const Database& model) {
    std::vector<std::pair<std::string, Valuation>> copies;
    model.for_each([&copies](const std::string& relation, const Valuation& table) {
        copies.emplace_back(relation, table);
    });
    return copies;
}

bool same_rows(const Valuation& a, const Valuation& b) {
    if (a.alive_rows() != b.alive_rows()) return false;
    bool same = true;
    a.for_each([&](const ValueId* ids, logic_type value) {
        const Valuation::RowIndex row = b.find_row(ids);
        same = same && row != Valuation::NO_ROW && b.row_alive(row) && b.row_value(row) == value;
    });
    return same;
}

bool same_tables(const std::vector<std::pair<std::string, Valuation>>& copies,
                 const Database& model) {
    if (copies.size() != model.relation_count()) return false;
    for (const auto& [relation, copy] : copies) {
        const Valuation* table = model.find(relation);
        if (table == nullptr || !same_rows(copy, *table)) return false;
    }
    return true;
}

}  // namespace

// A computation of a selection (run_selected) reaches, at the end of every iteration, the
// selected tuples the whole computation reaches at the end of the same iteration: a selected
// head's witnesses hold only selected tuples, and a pass that changes no selected tuple repeats
// itself on them, whatever else still changes. The whole computation, however, stops at the
// first iteration whose fingerprint equals the previous one's, which could in principle happen
// while the selection is still changing. The first iteration only adds knowledge to the facts
// (phase two gives back as inconsistent every fact it keeps out), so its fingerprint equals the
// facts' only when nothing changed. So when the second iteration repeats the first, the selected
// tuples are those of any later iteration, and of the one where the whole computation stops.
void RuleEngine::begin_iteration(bool first) {
    if (selection_ != nullptr && !first) first_model_ = copy_tables(store_.model());
    generation_at_phase_one_ = generation();
}

void RuleEngine::restart_from_facts() {
    store_.initialize_database();
    update_views(true);
    generation_at_phase_two_ = generation();
    removed_at_phase_two_ = removed_rows();
}

// Phase one found nothing new, so the inconsistent tuples are those this iteration's phase two
// started from plus those phase three added; where phase three added only tuples phase two never
// held, and no constant is new since, phase two and three would run as before and end with the
// model there is.
bool RuleEngine::settled_after_phase_one(bool first, const std::vector<bool>& weight_changes) {
    return !first && settled_ && weight_changes.size() == 1 &&
           generation() == generation_at_phase_two_ && removed_rows() == removed_at_phase_two_;
}

void RuleEngine::phase_two_ended() {
    marks_ = mark_heads();
}

void RuleEngine::phase_three_ended(bool repeated, const Database& supported) {
    settled_ = !repeated && only_new_heads_turned(marks_, supported);
}

bool RuleEngine::at_fixpoint(bool first) {
    return selection_ == nullptr || first || same_tables(first_model_, store_.model());
}

std::optional<bool> RuleEngine::after_iteration(bool first, bool repeated, bool spread) {
    // The next iteration would find phase one's model unchanged, the same inconsistent tuples
    // and the same constants, so it would repeat this one and stop.
    if (repeated && !spread && generation() == generation_at_phase_one_ &&
        removed_rows() == removed_at_start_) {
        return true;
    }
    if (selection_ != nullptr && !first) return false;
    return std::nullopt;
}

}  // namespace Morvel
