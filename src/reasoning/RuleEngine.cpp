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
#include <functional>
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
#include "reasoning/ModuleLocal.h"
#include "reasoning/Result.h"
#include "reasoning/Valuation.h"

namespace Morvel {

namespace {

enum class Source { OWN, OTHER, COMPUTED };
enum class Mapping { PLAIN, NEGATED, SET };

constexpr int NO_SLOT = -1;
constexpr std::size_t MAX_INDEXED_ARITY = 32;

bool holds(logic_type value) {
    return value == TRUE || value == INCONSISTENT;
}

}  // namespace

struct RuleEngine::Literal {
    Fact* fact = nullptr;  // borrowed from the rule
    Source source = Source::OWN;
    Mapping mapping = Mapping::PLAIN;
    std::string set;
    const Valuation* table = nullptr;  // own: the model table of the phase; other: its table
    std::unique_ptr<Valuation> owned;  // another module's answer, when read through a question
    ModuleGeneric* module = nullptr;   // computed: the module asked
    std::vector<int> slot_at;          // per argument: the variable's slot, or NO_SLOT
    std::vector<ValueId> constant_at;  // per argument: the constant's id where there is no slot
    std::vector<std::string> names;    // computed: the literal's variables, with their slots
    std::vector<int> name_slots;
    // Own: how much of the table's change log the previous run read, for each target (runs for
    // true and for inconsistent read alike but fire on different witnesses).
    std::size_t bookmark[2] = {0, 0};
    std::map<std::vector<ValueId>, logic_type> answers;  // computed: per binding
    // Scratch for one step of a search; a literal occurs once in a search's order.
    std::vector<ValueId> key;
    std::vector<int> newly_bound;

    logic_type mapped(logic_type value) const {
        switch (mapping) {
            case Mapping::PLAIN:
                return value;
            case Mapping::NEGATED:
                return Logic::NOT(value);
            case Mapping::SET: {
                const std::size_t position = value == UNKNOWN ? 0
                                             : value == FALSE ? 1
                                             : value == TRUE  ? 2
                                                              : 3;
                return position < set.size() && set[position] == '1' ? TRUE : FALSE;
            }
        }
        return value;
    }
};

// What the module answers for one of its relations that the add or remove database touches:
// per tuple, the model's value joined with the added one, or unknown while the remove database
// lists the tuple. Kept up to date from the model's change log and the list of removed rows.
struct RuleEngine::OverlayView {
    std::string relation;
    const Valuation* added = nullptr;    // the add database's table, when it holds rows
    const Valuation* removed = nullptr;  // the remove database's table, when it holds rows
    const Valuation* model = nullptr;    // the model table the view was last updated from
    std::size_t model_read = 0;          // how much of the model's change log the view has seen
    std::vector<Valuation::RowIndex> listed;  // rows of removed alive at the last update
    Valuation table;

    bool lists(const ValueId* ids) const {
        if (removed == nullptr) return false;
        const Valuation::RowIndex row = removed->find_row(ids);
        return row != Valuation::NO_ROW && removed->row_alive(row);
    }

    // Sets the view's row of the tuple to what the module answers for it.
    void update(const ValueId* ids) {
        bool present = false;
        logic_type value = UNKNOWN;
        for (const Valuation* source : {model, added}) {
            if (source == nullptr) continue;
            const Valuation::RowIndex row = source->find_row(ids);
            if (row == Valuation::NO_ROW || !source->row_alive(row)) continue;
            const auto held = static_cast<logic_type>(source->row_value(row));
            value = present ? Logic::OR_RESULT(value, held) : held;
            present = true;
        }
        if (present && lists(ids)) value = UNKNOWN;
        const Valuation::RowIndex row = table.find_row(ids);
        if (!present) {
            if (row != Valuation::NO_ROW) table.remove_row(row);
        } else if (row == Valuation::NO_ROW || !table.row_alive(row)) {
            table.add_ids(ids, value);
        } else {
            table.set_row_value(row, value);
        }
    }

    // Updates the rows the model changed, or every row after the model's table was replaced,
    // and the rows the remove database no longer lists.
    void update_from(const Valuation& current, bool all) {
        if (all || model != &current) {
            model = &current;
            // Updating a row of the view itself changes its value or removes it, never inserts,
            // so the view can be walked while it is updated.
            for (const Valuation* source : {static_cast<const Valuation*>(&table), model, added}) {
                if (source == nullptr) continue;
                source->for_each([this](const ValueId* ids, logic_type) { update(ids); });
            }
        } else {
            for (std::size_t at = model_read; at < current.log_size(); ++at) {
                update(current.row_ids(current.log_at(at)));
            }
        }
        model_read = current.log_size();
        std::size_t kept = 0;
        for (const Valuation::RowIndex row : listed) {
            if (removed->row_alive(row)) {
                listed[kept++] = row;
            } else {
                update(removed->row_ids(row));
            }
        }
        listed.resize(kept);
    }
};

struct RuleEngine::CompiledRule {
    const Rule* rule = nullptr;  // borrowed
    bool plain = false;          // evaluated by ModuleLocal::reason_about_rule
    bool negated_head = false;
    std::string head_relation;
    std::string head_module;
    std::vector<int> head_slot;
    std::vector<ValueId> head_constant;
    std::vector<std::vector<bool>*> pooled;  // per head argument: constants pooled already
    std::vector<std::string> head_domains;
    const Relation* declared = nullptr;  // borrowed: the head relation's declaration
    std::size_t slot_count = 0;
    std::vector<std::vector<Literal>> disjuncts;
    Valuation* head_table = nullptr;
    Valuation* head_removed = nullptr;  // the remove database's table of the head relation
    // Whether the next run for a target must read the whole model instead of the change since
    // the previous run for it.
    bool fresh[2] = {true, true};
};

// A depth-first enumeration of the witnesses of one disjunct. At every step the literal whose
// lookup is expected to visit the fewest rows comes next, so that a search started from one row
// or one head tuple follows indexes instead of scanning. A computed module's literal is asked as
// soon as the literals written before it are joined; the set of witnesses does not depend on the
// order.
struct RuleEngine::Search {
    RuleEngine& engine;
    std::vector<Literal>& literals;
    std::vector<ValueId> slots;
    bool true_only;                           // only rows whose literal value is true may take part
    std::function<bool(bool all_true)> emit;  // returns true to stop the search
    std::vector<bool> used = std::vector<bool>(literals.size(), false);
    std::size_t joined = 0;
    bool stopped = false;

    bool accepts(logic_type value) const { return true_only ? value == TRUE : holds(value); }

    // Binds the literal's unbound slots to the row; false when the row disagrees. The slots it
    // bound are in literal.newly_bound until the literal is joined again, which a search does
    // only after leaving this step.
    bool bind(Literal& literal, const ValueId* ids) {
        literal.newly_bound.clear();
        for (std::size_t i = 0; i < literal.slot_at.size(); ++i) {
            const int slot = literal.slot_at[i];
            if (slot == NO_SLOT) {
                if (ids[i] != literal.constant_at[i]) return false;
            } else if (slots[slot] == NO_VALUE_ID) {
                slots[slot] = ids[i];
                literal.newly_bound.push_back(slot);
            } else if (slots[slot] != ids[i]) {
                return false;
            }
        }
        return true;
    }

    void unbind(Literal& literal) {
        for (int slot : literal.newly_bound) slots[slot] = NO_VALUE_ID;
        literal.newly_bound.clear();
    }

    // The literal to join next: a computed one as soon as it may be asked, otherwise the one
    // whose lookup is expected to visit the fewest rows.
    std::size_t next_literal() const {
        std::size_t best = literals.size();
        std::size_t best_cost = 0;
        for (std::size_t k = 0; k < literals.size(); ++k) {
            if (used[k]) continue;
            const Literal& literal = literals[k];
            if (literal.source == Source::COMPUTED) {
                bool ready = true;
                for (std::size_t before = 0; before < k; ++before) ready = ready && used[before];
                if (ready) return k;
                continue;
            }
            if (literal.table == nullptr) return k;
            std::uint32_t mask = 0;
            for (std::size_t i = 0; i < literal.slot_at.size(); ++i) {
                const int slot = literal.slot_at[i];
                if (slot == NO_SLOT || slots[slot] != NO_VALUE_ID) mask |= 1u << i;
            }
            const std::size_t cost = literal.table->rows_per_key(mask);
            if (best == literals.size() || cost < best_cost) {
                best = k;
                best_cost = cost;
            }
        }
        return best;
    }

    void step(bool all_true) {
        if (stopped) return;
        poll_interrupt();
        if (joined == literals.size()) {
            if (emit(all_true)) stopped = true;
            return;
        }
        const std::size_t k = next_literal();
        Literal& literal = literals[k];
        used[k] = true;
        ++joined;
        if (literal.source == Source::COMPUTED) {
            const logic_type value = literal.mapped(engine.ask_computed(literal, slots));
            if (accepts(value)) step(all_true && value == TRUE);
        } else {
            join(literal, all_true);
        }
        used[k] = false;
        --joined;
    }

    void join(Literal& literal, bool all_true) {
        const Valuation* table = literal.table;
        if (table == nullptr || table->arity() != literal.slot_at.size()) return;
        std::uint32_t mask = 0;
        literal.key.resize(literal.slot_at.size());
        for (std::size_t i = 0; i < literal.slot_at.size(); ++i) {
            const int slot = literal.slot_at[i];
            if (slot == NO_SLOT) {
                literal.key[i] = literal.constant_at[i];
            } else if (slots[slot] != NO_VALUE_ID) {
                literal.key[i] = slots[slot];
            } else {
                continue;
            }
            mask |= 1u << i;
        }
        table->lookup(mask, literal.key.data(), [&](Valuation::RowIndex row) {
            if (stopped) return;
            const logic_type value = literal.mapped(static_cast<logic_type>(table->row_value(row)));
            if (!accepts(value)) return;
            if (bind(literal, table->row_ids(row))) step(all_true && value == TRUE);
            unbind(literal);
        });
    }

    // A search that starts from one row of a literal's table.
    void seed(std::size_t k, const Valuation& table, Valuation::RowIndex row) {
        if (!table.row_alive(row)) return;
        Literal& literal = literals[k];
        const logic_type value = literal.mapped(static_cast<logic_type>(table.row_value(row)));
        if (!accepts(value)) return;
        if (bind(literal, table.row_ids(row))) {
            used[k] = true;
            ++joined;
            step(value == TRUE);
            used[k] = false;
            --joined;
        }
        unbind(literal);
    }
};

bool RuleEngine::reuses_static_tables = true;

bool RuleEngine::applies(ModuleLocal& module) {
    if (is_debug_enabled(DEBUG_EVALUATION) || is_debug_enabled(DEBUG_CONSTRAINTS)) return false;
    if (interpreter_modules() == nullptr) return false;
    // A row of another length than its relation's is never read the way a view would.
    bool fitting = true;
    for (const Database* overlay : {module.get_add_database(), module.get_remove_database()}) {
        overlay->for_each([&](const std::string& relation, const Valuation& table) {
            if (table.alive_rows() == 0) return;
            const Relation* declared = module.first_relation(relation);
            if (declared != nullptr && declared->get_params()->size() != table.arity()) {
                fitting = false;
            }
        });
    }
    if (!fitting) return false;
    const Constraints* constraints = module.get_constraints();
    if (constraints != nullptr && !module.constraints_disabled() && !constraints->empty()) {
        return false;
    }
    for (const Rule* rule : *module.get_rules()) {
        for (const Domain* domain : *module.get_domains()) {
            if (domain->get_name() == rule->get_head()->get_relation()) return false;
        }
    }
    return true;
}

RuleEngine::RuleEngine(ModuleLocal& module)
    : module_(module),
      space_(interpreter_variable_space()),
      unknown_id_(ValueIds::instance().intern(Result::dummy_plug())) {}

RuleEngine::~RuleEngine() = default;

void RuleEngine::reserve_rules() {
    rules_.resize(module_.get_rules()->size());
}

// A rule is compiled at its first run, in rule order, because compiling asks other modules
// (their constraints, or their answers), which the plain computation does at that point too: an
// error there is reported where the plain computation would report it.
RuleEngine::CompiledRule& RuleEngine::rule_at(std::size_t index) {
    std::unique_ptr<CompiledRule>& rule = rules_[index];
    if (rule == nullptr) {
        rule = compile_rule((*module_.get_rules())[index]);
        attach(*rule);
    }
    return *rule;
}

namespace {

// The slot of a variable, numbered in order of first appearance in the rule.
int slot_for(std::map<std::string, int>& slot_of, const std::string& name) {
    return slot_of.try_emplace(name, static_cast<int>(slot_of.size())).first->second;
}

}  // namespace

RuleEngine::Fixed RuleEngine::fixed_variables(const Rule* rule) const {
    Fixed fixed;
    if (selection_ == nullptr) return fixed;
    const Fact* head = rule->get_head();
    auto found = selection_->find(head->get_relation());
    if (found == selection_->end()) return fixed;
    for (const auto& [place, constant] : found->second) {
        const Value* argument = (*head->get_params())[place];
        if (argument->get_type() == VARIABLE) fixed.emplace(argument->text(), constant);
    }
    return fixed;
}

std::unique_ptr<RuleEngine::CompiledRule> RuleEngine::compile_rule(const Rule* rule) {
    auto compiled = std::make_unique<CompiledRule>();
    compiled->rule = rule;
    std::map<std::string, int> slot_of;
    const Fixed fixed = fixed_variables(rule);
    bool fits = compile_head(*compiled, fixed, slot_of);
    for (const std::vector<Fact*>* disjunct : *rule->get_body()) {
        fits = fits && compile_disjunct(*compiled, *disjunct, fixed, slot_of);
    }
    compiled->plain = !fits;
    compiled->slot_count = slot_of.size();
    return compiled;
}

bool RuleEngine::compile_head(CompiledRule& compiled, const Fixed& fixed,
                              std::map<std::string, int>& slot_of) {
    const Fact* head = compiled.rule->get_head();
    compiled.head_relation = head->get_relation();
    compiled.head_module = head->get_module();
    compiled.negated_head = head->get_value() == FALSE;
    const Relation* declared = module_.first_relation(head->get_relation());
    compiled.declared = declared;
    const std::vector<Value*>& head_args = *head->get_params();
    if (head->get_bel_params() != nullptr || declared == nullptr || head_args.empty() ||
        head_args.size() > MAX_INDEXED_ARITY || declared->get_params()->size() < head_args.size()) {
        return false;
    }
    bool has_variable = false;
    for (std::size_t i = 0; i < head_args.size(); ++i) {
        const Value* argument = head_args[i];
        const std::string domain = (*declared->get_params())[i]->get_name();
        compiled.head_domains.push_back(domain);
        compiled.pooled.push_back(&pooled_[compiled.head_module + "." + domain]);
        auto constant = fixed.end();
        if (argument->get_type() == VARIABLE) constant = fixed.find(argument->text());
        if (argument->get_type() == VARIABLE && constant == fixed.end()) {
            compiled.head_slot.push_back(slot_for(slot_of, argument->text()));
            compiled.head_constant.push_back(0);
            has_variable = true;
        } else {
            compiled.head_slot.push_back(NO_SLOT);
            compiled.head_constant.push_back(
                constant != fixed.end() ? constant->second : ValueIds::instance().intern(argument));
        }
    }
    // A head written without variables fires once per firing row of a product of the
    // disjuncts, which only the plain join computes. One whose variables all stand for
    // constants is still the written rule, read at those constants.
    return has_variable || !fixed.empty();
}

bool RuleEngine::compile_disjunct(CompiledRule& compiled, const std::vector<Fact*>& disjunct,
                                  const Fixed& fixed, std::map<std::string, int>& slot_of) {
    std::vector<Literal> literals(disjunct.size());
    std::vector<bool> bound;
    std::vector<bool> truth_typed;
    for (std::size_t k = 0; k < disjunct.size(); ++k) {
        Fact* fact = disjunct[k];
        Literal& literal = literals[k];
        const std::vector<Value*>& args = *fact->get_params();
        for (std::size_t i = 0; i < args.size(); ++i) {
            auto constant = fixed.end();
            if (args[i]->get_type() == VARIABLE) constant = fixed.find(args[i]->text());
            if (args[i]->get_type() == VARIABLE && constant == fixed.end()) {
                literal.slot_at.push_back(slot_for(slot_of, args[i]->text()));
                literal.constant_at.push_back(0);
            } else {
                literal.slot_at.push_back(NO_SLOT);
                literal.constant_at.push_back(constant != fixed.end()
                                                  ? constant->second
                                                  : ValueIds::instance().intern(args[i]));
            }
        }
        bound.resize(slot_of.size(), false);
        truth_typed.resize(slot_of.size(), false);
        for (std::size_t i = 0; i < args.size(); ++i) {
            const int slot = literal.slot_at[i];
            if (slot != NO_SLOT && may_hold_truth_value(*fact, i)) truth_typed[slot] = true;
        }
        if (!compile_literal(fact, bound, literal)) return false;
        for (int slot : literal.slot_at) {
            if (slot != NO_SLOT) bound[slot] = true;
        }
        for (int slot : literal.name_slots) bound[slot] = true;
    }
    // A computed module asked about a truth value may fail on the unknown one, which binds
    // nothing; the plain computation asks for every binding the literals before it hold, in
    // every run, so only it reports such a failure where it happens.
    for (const Literal& literal : literals) {
        if (literal.source != Source::COMPUTED) continue;
        for (int slot : literal.name_slots) {
            if (slot != NO_SLOT && truth_typed[slot]) return false;
        }
    }
    // Every disjunct must bind every head variable, or the plain join fills the missing ones
    // with the unknown truth constant.
    for (int slot : compiled.head_slot) {
        if (slot != NO_SLOT && (static_cast<std::size_t>(slot) >= bound.size() || !bound[slot])) {
            return false;
        }
    }
    compiled.disjuncts.push_back(std::move(literals));
    return true;
}

bool RuleEngine::may_hold_truth_value(const Fact& fact, std::size_t position) {
    ModuleGeneric* owner = fact.get_module() == module_.get_name()
                               ? static_cast<ModuleGeneric*>(&module_)
                               : interpreter_module(fact.get_module());
    if (owner == nullptr) return true;
    const int type = owner->get_module_type();
    if (type == MODULE_INTERNAL_T || type == MODULE_EXTERNAL_T) return false;
    const std::vector<Relation*>* relations = owner->get_relations();
    if (relations == nullptr) return true;
    for (const Relation* relation : *relations) {
        if (relation->get_name() != fact.get_relation()) continue;
        const std::vector<Domain*>& params = *relation->get_params();
        return position >= params.size() || params[position]->get_type() == LOGIC;
    }
    return true;
}

namespace {

// The slot of each name among the literal's variables (NO_SLOT for a name it does not hold).
std::vector<int> slots_of_names(const Fact& fact, const std::vector<int>& slot_at,
                                const std::vector<std::string>& names) {
    std::vector<int> slots;
    for (const std::string& name : names) {
        int slot = NO_SLOT;
        for (std::size_t i = 0; i < slot_at.size(); ++i) {
            const Value* argument = (*fact.get_params())[i];
            if (argument->get_type() == VARIABLE && argument->text() == name) slot = slot_at[i];
        }
        slots.push_back(slot);
    }
    return slots;
}

}  // namespace

bool RuleEngine::compile_literal(Fact* fact, const std::vector<bool>& bound, Literal& literal) {
    if (fact->get_bel_params() != nullptr) return false;
    if (fact->get_params()->size() > MAX_INDEXED_ARITY) return false;
    literal.fact = fact;
    if (fact->is_set_query()) {
        literal.mapping = Mapping::SET;
        literal.set = fact->get_set_string();
    } else if (fact->get_value() == FALSE) {
        literal.mapping = Mapping::NEGATED;
    }

    if (fact->get_module() == module_.get_name()) {
        literal.source = Source::OWN;
        // A truth-value set can turn a true row false when the row turns inconsistent, so a
        // witness of true values could vanish without the change leaving a witness to start a
        // search from: such a rule (only lent to reasoning; programs may not ask their own
        // module so) runs plainly.
        if (literal.mapping == Mapping::SET) return false;
        return module_.get_wsm_database()->find(fact->get_relation()) != nullptr;
    }
    ModuleGeneric* other = interpreter_module(fact->get_module());
    if (other == nullptr) return false;
    const int type = other->get_module_type();
    if (type == MODULE_INTERNAL_T || type == MODULE_EXTERNAL_T) {
        return compile_computed(*fact, other, bound, literal);
    }
    literal.source = Source::OTHER;
    return compile_other(*fact, other, literal);
}

bool RuleEngine::compile_computed(const Fact& fact, ModuleGeneric* module,
                                  const std::vector<bool>& bound, Literal& literal) {
    // Asked once per binding, so every variable must be bound by the literals before it.
    literal.source = Source::COMPUTED;
    literal.module = module;
    for (int slot : literal.slot_at) {
        if (slot != NO_SLOT && !bound[slot]) return false;
    }
    literal.names = fact.get_variable_names();
    literal.name_slots = slots_of_names(fact, literal.slot_at, literal.names);
    literal.slot_at.clear();
    literal.constant_at.clear();
    return true;
}

bool RuleEngine::compile_other(const Fact& fact, ModuleGeneric* other, Literal& literal) {
    const bool wants_unknown =
        literal.mapping == Mapping::SET && !literal.set.empty() && literal.set[0] == '1';
    auto* local = dynamic_cast<ModuleLocal*>(other);
    if (local != nullptr && local->get_add_database()->holds_no_rows() &&
        local->get_remove_database()->holds_no_rows()) {
        const Valuation* table = local->get_wsm_database()->find(fact.get_relation());
        if (table == nullptr) return false;
        if (!local->check_constraints_local(true, true)) {
            // A module whose constraints fail answers nothing.
            literal.owned = std::make_unique<Valuation>();
            literal.owned->set_arity(literal.slot_at.size());
            literal.table = literal.owned.get();
            return true;
        }
        // Its model is read in place, unless the literal needs the undecided tuples.
        if (!wants_unknown || !table->has_unknown_product()) {
            literal.table = table;
            return true;
        }
    }
    // Any other module is asked once; its answer lists the literal's distinct variables.
    const Result answer = other->ask_for_result(literal.fact);
    const std::vector<std::string> names = fact.get_variable_names();
    literal.owned = std::make_unique<Valuation>();
    literal.owned->set_arity(names.size());
    if (answer.get_variable_names() == names) {
        answer.get_valuation().for_each(
            [&](const ValueId* ids, logic_type value) { literal.owned->add_ids(ids, value); });
    }
    literal.slot_at = slots_of_names(fact, literal.slot_at, names);
    literal.constant_at.assign(literal.slot_at.size(), 0);
    literal.table = literal.owned.get();
    return true;
}

void RuleEngine::attach_tables() {
    for (auto& rule : rules_) {
        if (rule != nullptr) attach(*rule);
    }
}

void RuleEngine::attach(CompiledRule& rule) {
    if (rule.plain) return;
    Database& model = *module_.get_wsm_database();
    rule.head_table = &module_.model_table(rule.head_relation);
    rule.head_removed = module_.get_remove_database()->find(rule.head_relation);
    if (rule.head_removed != nullptr && rule.head_removed->arity() != rule.head_slot.size()) {
        rule.head_removed = nullptr;
    }
    for (auto& literals : rule.disjuncts) {
        for (Literal& literal : literals) {
            if (literal.source != Source::OWN) continue;
            const std::string& relation = literal.fact->get_relation();
            literal.table = model.find(relation);
            for (const auto& view : views_) {
                if (view->relation == relation) literal.table = &view->table;
            }
        }
    }
}

void RuleEngine::open_views() {
    Database& model = *module_.get_wsm_database();
    auto view_for = [&](const std::string& relation) -> OverlayView* {
        for (const auto& view : views_) {
            if (view->relation == relation) return view.get();
        }
        const Valuation* table = model.find(relation);
        if (table == nullptr) return nullptr;
        auto view = std::make_unique<OverlayView>();
        view->relation = relation;
        view->table.set_arity(table->arity());
        view->table.enable_change_log();
        views_.push_back(std::move(view));
        return views_.back().get();
    };
    module_.get_add_database()->for_each([&](const std::string& relation, const Valuation& table) {
        if (table.alive_rows() == 0) return;
        if (OverlayView* view = view_for(relation)) view->added = &table;
    });
    module_.get_remove_database()->for_each(
        [&](const std::string& relation, const Valuation& table) {
            if (table.alive_rows() == 0) return;
            OverlayView* view = view_for(relation);
            if (view == nullptr) return;
            view->removed = &table;
            for (Valuation::RowIndex row = 0; row < table.row_count(); ++row) {
                if (table.row_alive(row)) view->listed.push_back(row);
            }
        });
    update_views(true);
    removed_at_start_ = removed_rows();
}

void RuleEngine::update_views(bool all) {
    for (const auto& view : views_) {
        view->update_from(module_.model_table(view->relation), all);
    }
}

bool RuleEngine::withdrawn(const CompiledRule& rule, const ValueId* head) const {
    if (rule.head_removed == nullptr || rule.head_removed->alive_rows() == 0) return false;
    const Valuation::RowIndex row = rule.head_removed->find_row(head);
    return row != Valuation::NO_ROW && rule.head_removed->row_alive(row);
}

std::uint64_t RuleEngine::generation() const {
    return space_ == nullptr ? 0 : space_->generation();
}

std::size_t RuleEngine::removed_rows() const {
    std::size_t rows = 0;
    module_.get_remove_database()->for_each(
        [&rows](const std::string&, const Valuation& table) { rows += table.alive_rows(); });
    return rows;
}

void RuleEngine::start_phase(logic_type target, bool fresh) {
    attach_tables();
    for (auto& rule : rules_) {
        if (fresh && rule != nullptr) rule->fresh[target == TRUE ? 0 : 1] = true;
    }
}

logic_type RuleEngine::ask_computed(Literal& literal, const std::vector<ValueId>& slots) {
    std::vector<ValueId> binding;
    binding.reserve(literal.name_slots.size());
    for (int slot : literal.name_slots) binding.push_back(slots[slot]);
    auto [entry, fresh] = literal.answers.try_emplace(binding, UNKNOWN);
    if (!fresh) return entry->second;
    Bindings bindings;
    const ValueIds& ids = ValueIds::instance();
    for (std::size_t i = 0; i < literal.names.size(); ++i) {
        // As when a query asks: the unknown truth constant binds nothing.
        if (binding[i] != unknown_id_) bindings[literal.names[i]] = ids.value(binding[i]);
    }
    try {
        entry->second = ask_computed_once(literal.module, literal.fact, bindings);
    } catch (...) {
        literal.answers.erase(entry);
        throw;
    }
    return entry->second;
}

void RuleEngine::collect(CompiledRule& rule, logic_type target, bool fresh,
                         std::vector<ValueId>& heads) {
    const logic_type value = rule.negated_head ? Logic::NOT(target) : target;
    const int which = target == TRUE ? 0 : 1;
    // A fresh run for inconsistent starts from the inconsistent rows: a witness that is not all
    // true holds one, unless a computed module answers inconsistent.
    bool full = fresh;
    if (fresh && target == INCONSISTENT) {
        full = false;
        for (auto& literals : rule.disjuncts) {
            for (Literal& literal : literals) full = full || literal.source == Source::COMPUTED;
        }
    }
    std::vector<ValueId> head(rule.head_slot.size());
    for (auto& literals : rule.disjuncts) {
        Search search{*this, literals, std::vector<ValueId>(rule.slot_count, NO_VALUE_ID),
                      target == TRUE, nullptr};
        search.emit = [&](bool all_true) {
            // A witness fires for true when all its values are true; for inconsistent it makes
            // its head a candidate when some value is inconsistent.
            if (target == TRUE ? !all_true : all_true) return false;
            for (std::size_t i = 0; i < head.size(); ++i) {
                head[i] = rule.head_slot[i] == NO_SLOT ? rule.head_constant[i]
                                                       : search.slots[rule.head_slot[i]];
            }
            // A candidate for inconsistent that holds its value already is dropped here, before
            // the search for true witnesses it would need; a head for true goes to firing, which
            // looks it up once anyway.
            if (target == TRUE || !holds_already(rule, head.data(), value)) {
                heads.insert(heads.end(), head.begin(), head.end());
            }
            return false;
        };
        if (full) {
            search.step(true);
            continue;
        }
        for (std::size_t seed = 0; seed < literals.size(); ++seed) {
            Literal& literal = literals[seed];
            if (literal.table == nullptr || (literal.source != Source::OWN && !fresh)) continue;
            if (literal.table->arity() != literal.slot_at.size()) continue;
            const Valuation& table = *literal.table;
            if (fresh) {
                if (literal.mapping == Mapping::SET || table.count(INCONSISTENT) == 0) continue;
                for (Valuation::RowIndex row = 0; row < table.row_count(); ++row) {
                    if (table.row_value(row) == INCONSISTENT) search.seed(seed, table, row);
                }
                continue;
            }
            const std::size_t end = table.log_size();
            for (std::size_t at = literal.bookmark[which]; at < end; ++at) {
                search.seed(seed, table, table.log_at(at));
            }
        }
    }
}

bool RuleEngine::has_true_witness(CompiledRule& rule, const ValueId* head) {
    for (auto& literals : rule.disjuncts) {
        Search search{*this, literals, std::vector<ValueId>(rule.slot_count, NO_VALUE_ID), true,
                      [](bool) { return true; }};
        for (std::size_t i = 0; i < rule.head_slot.size(); ++i) {
            if (rule.head_slot[i] != NO_SLOT) search.slots[rule.head_slot[i]] = head[i];
        }
        search.step(true);
        if (search.stopped) return true;
    }
    return false;
}

std::vector<ValueId> RuleEngine::inconsistent_heads(CompiledRule& rule,
                                                    const std::vector<ValueId>& candidates) {
    const std::size_t arity = rule.head_slot.size();
    Valuation distinct;
    distinct.set_arity(arity);
    std::vector<ValueId> heads;
    for (std::size_t at = 0; at < candidates.size(); at += arity) {
        const ValueId* head = candidates.data() + at;
        if (!distinct.add_ids(head, TRUE)) continue;  // met before
        if (!has_true_witness(rule, head)) heads.insert(heads.end(), head, head + arity);
    }
    return heads;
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
        if (created) module_.generate_domain_facts();
        if (rule.head_table->add_ids(tuple, value)) gained = true;
        // A derived tuple is no longer withdrawn.
        if (withdrawn(rule, tuple))
            rule.head_removed->remove_row(rule.head_removed->find_row(tuple));
    }
    return gained;
}

bool RuleEngine::run_rule(CompiledRule& rule, logic_type target) {
    if (rule.plain) return module_.reason_about_rule(rule.rule, target);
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

bool RuleEngine::pass(logic_type target, bool* weight_changed) {
    bool gained = false;
    for (std::size_t index = 0; index < rules_.size(); ++index) {
        poll_interrupt();
        if (index < skipped_.size() && skipped_[index]) continue;
        const Rule* source = (*module_.get_rules())[index];
        Valuation& table = module_.model_table(source->get_head()->get_relation());
        const std::size_t weight = table.alive_rows() + table.count(INCONSISTENT);
        if (run_rule(rule_at(index), target)) gained = true;
        if (table.alive_rows() + table.count(INCONSISTENT) != weight) *weight_changed = true;
    }
    return gained;
}

bool RuleEngine::pass_without(const Database& supported) {
    bool changed = false;
    for (std::size_t index = 0; index < rules_.size(); ++index) {
        poll_interrupt();
        const std::string& relation = (*module_.get_rules())[index]->get_head()->get_relation();
        Valuation& table = module_.model_table(relation);
        const std::size_t weight = table.alive_rows() + table.count(INCONSISTENT);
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
        if (table.alive_rows() + table.count(INCONSISTENT) != weight) changed = true;
    }
    return changed;
}

std::vector<RuleEngine::HeadMark> RuleEngine::mark_heads() {
    std::vector<HeadMark> marks;
    for (const Rule* rule : *module_.get_rules()) {
        Valuation& table = module_.model_table(rule->get_head()->get_relation());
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
bool RuleEngine::repeats_phase_one(const Database& supported,
                                   const std::vector<bool>& weight_changes) const {
    // Phase two reads the same views as phase one only while no tuple left the remove database.
    if (generation() != generation_at_phase_one_ || weight_changes.empty() ||
        removed_rows() != removed_at_start_) {
        return false;
    }
    for (const auto& rule : rules_) {
        if (rule == nullptr) return false;
        const Valuation* table = supported.find(rule->head_relation);
        if (table == nullptr || table->count(INCONSISTENT) > 0) return false;
    }
    for (std::size_t pass = 0; pass + 1 < weight_changes.size(); ++pass) {
        if (!weight_changes[pass]) return false;
    }
    return true;
}

void RuleEngine::run() {
    module_.initialize_database();
    open_views();
    reserve_rules();
    const std::uint64_t generation_at_start = generation();
    run_phases();
    if (generation() == generation_at_start) keep_static_tables();
}

bool RuleEngine::run_selected(const Selection& selection) {
    selection_ = &selection;
    module_.initialize_database();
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

// The inconsistent rows of every relation of the model, in tables of the same arities.
Database inconsistent_rows(const Database& model) {
    Database rows;
    model.for_each([&rows](const std::string& relation, const Valuation& table) {
        rows.share(relation, std::make_shared<Valuation>(table.rows_with(INCONSISTENT)));
    });
    return rows;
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
bool RuleEngine::run_phases() {
    bool settled = false;
    std::vector<std::pair<std::string, Valuation>> first_model;
    for (bool first = true;; first = false) {
        Database& model = *module_.get_wsm_database();
        const std::size_t before = ModuleLocal::database_fingerprint(model);
        if (selection_ != nullptr && !first) first_model = copy_tables(model);

        // Phase one. After the first iteration a rule goes on from its last run of phase two:
        // what it derived then is in the model still, or inconsistent since phase three.
        start_phase(TRUE, first);
        generation_at_phase_one_ = generation();
        std::vector<bool> weight_changes;
        for (bool gained = true; gained;) {
            bool changed = false;
            gained = pass(TRUE, &changed);
            weight_changes.push_back(changed);
        }
        // Phase one found nothing new, so the inconsistent tuples are those this iteration's
        // phase two started from plus those phase three added; where phase three added only
        // tuples phase two never held, and no constant is new since, phase two and three would
        // run as before and end with the model there is.
        if (!first && settled && weight_changes.size() == 1 &&
            generation() == generation_at_phase_two_ && removed_rows() == removed_at_phase_two_) {
            return true;
        }

        const bool repeated = first && repeats_phase_one(model, weight_changes);
        // Phase two and three read only which tuples phase one found inconsistent; those rows
        // alone are kept, so that phase one's tables are freed before phase two builds its own.
        // Phase two is skipped when it would repeat phase one, and the model is read as it is.
        const Database supported = repeated ? model : inconsistent_rows(model);
        if (!repeated) {
            module_.initialize_database();
            update_views(true);
            generation_at_phase_two_ = generation();
            removed_at_phase_two_ = removed_rows();
            start_phase(TRUE, true);
            for (const Rule* rule : *module_.get_rules()) {
                const std::string& head = rule->get_head()->get_relation();
                const Valuation* conflicts = supported.find(head);
                if (conflicts == nullptr) {
                    throw new Exception("Relation " + head + " not found in database.\n");
                }
                module_.model_table(head).remove_inconsistent(*conflicts);
            }
            while (pass_without(supported)) {
            }
        }

        const std::vector<HeadMark> marks = mark_heads();

        // Phase three: the conflicts come back and spread through the rules.
        bool spread = false;
        supported.for_each([&](const std::string& relation, const Valuation& table) {
            if (table.count(INCONSISTENT) == 0) return;
            Valuation& into = model.table(relation);
            if (&into == &table) return;
            table.for_each([&](const ValueId* ids, logic_type value) {
                if (value == INCONSISTENT && into.add_ids(ids, INCONSISTENT)) spread = true;
            });
        });
        start_phase(INCONSISTENT, true);
        bool ignored = false;
        while (pass(INCONSISTENT, &ignored)) spread = true;

        settled = !repeated && only_new_heads_turned(marks, supported);
        if (ModuleLocal::database_fingerprint(model) == before) {
            return selection_ == nullptr || first || same_tables(first_model, model);
        }
        // The next iteration would find phase one's model unchanged, the same inconsistent
        // tuples and the same constants, so it would repeat this one and stop.
        if (repeated && !spread && generation() == generation_at_phase_one_ &&
            removed_rows() == removed_at_start_) {
            return true;
        }
        if (selection_ != nullptr && !first) return false;
    }
}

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
    const std::vector<Rule*>& rules = *module_.get_rules();
    const std::size_t own = module_.own_rule_count();
    std::unordered_map<std::string, bool> dynamic;
    for (const Database* overlay : {module_.get_add_database(), module_.get_remove_database()}) {
        overlay->for_each([&](const std::string& relation, const Valuation& table) {
            if (table.alive_rows() > 0) dynamic[relation] = true;
        });
    }
    for (const Domain* domain : *module_.get_domains()) dynamic[domain->get_name()] = true;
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
                    reads_dynamic = reads_dynamic || literal->get_module() != module_.get_name() ||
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
    module_.get_wsm_database()->for_each([&conflict](const std::string&, const Valuation& table) {
        conflict = conflict || table.count(INCONSISTENT) > 0;
    });
    for (const Rule* rule : *module_.get_rules()) {
        const Valuation* table = module_.get_wsm_database()->find(rule->get_head()->get_relation());
        conflict = conflict || (table != nullptr && table->count(UNKNOWN) > 0);
    }
    for (const auto& view : views_) conflict = conflict || view->table.count(INCONSISTENT) > 0;
    return !conflict;
}

bool RuleEngine::reads_beyond_growth() const {
    const std::vector<Rule*>& rules = *module_.get_rules();
    for (std::size_t index = 0; index < rules.size(); ++index) {
        if (index < skipped_.size() && skipped_[index]) continue;
        for (const std::vector<Fact*>* disjunct : *rules[index]->get_body()) {
            for (const Fact* literal : *disjunct) {
                if (literal->is_set_query() || literal->get_bel_params() != nullptr) return true;
                if (literal->get_module() == module_.get_name()) continue;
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
    const bool planning = !views_.empty() || !module_.get_remove_database()->holds_no_rows() ||
                          module_.own_rule_count() < module_.get_rules()->size();
    if (!reuses_static_tables || !planning || !met_no_conflict() || reads_beyond_growth()) return;
    const std::vector<std::string> statics = static_relations();
    if (statics.empty()) return;
    auto kept = std::make_unique<StaticTables>();
    for (const std::string& relation : statics) {
        std::shared_ptr<Valuation> table = module_.get_wsm_database()->shared(relation);
        if (table == nullptr) return;
        kept->relations.push_back(relation);
        kept->tables.push_back(std::move(table));
    }
    module_.static_tables() = std::move(kept);
}

bool RuleEngine::run_on_static_tables() {
    const StaticTables* kept = module_.static_tables().get();
    if (!reuses_static_tables || kept == nullptr || space_ == nullptr || space_->recording()) {
        return false;
    }
    module_.initialize_database();
    open_views();
    reserve_rules();
    const std::vector<std::string> statics = static_relations();
    Database& model = *module_.get_wsm_database();
    std::vector<std::string> seeded;
    for (std::size_t k = 0; k < kept->relations.size(); ++k) {
        const std::string& relation = kept->relations[k];
        if (std::find(statics.begin(), statics.end(), relation) == statics.end()) continue;
        auto table = std::make_shared<Valuation>(*kept->tables[k]);
        table->forget_unknown_product();
        table->enable_change_log();
        model.share(relation, std::move(table));
        seeded.push_back(relation);
    }
    const std::vector<Rule*>& rules = *module_.get_rules();
    skipped_.assign(rules.size(), false);
    for (std::size_t i = 0; i < module_.own_rule_count(); ++i) {
        const std::string& head = rules[i]->get_head()->get_relation();
        skipped_[i] = std::find(seeded.begin(), seeded.end(), head) != seeded.end();
    }
    if (seeded.empty() || reads_beyond_growth()) return false;

    // What firing changes outside the model, put back when the computation does not apply.
    Database removed;
    module_.get_remove_database()->for_each(
        [&removed](const std::string& relation, const Valuation& table) {
            removed.share(relation, std::make_shared<Valuation>(table));
        });
    auto put_back = [&] {
        space_->undo_recorded();
        *module_.get_remove_database() = std::move(removed);
    };
    space_->record_additions();
    try {
        start_phase(TRUE, true);
        bool ignored = false;
        while (pass(TRUE, &ignored)) {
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
