// The rule engine: compiling a rule into literals over tables, each argument a variable's slot
// or a constant id, and pointing the literals at the tables of the present phase.
#include "reasoning/RuleEngine.h"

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
#include "reasoning/Result.h"
#include "reasoning/RuleEngineInternal.h"
#include "reasoning/Valuation.h"

namespace Morvel {

void RuleEngine::reserve_rules() {
    rules_.resize(store_.get_rules()->size());
}

// A rule is compiled at its first run, in rule order, because compiling asks other modules
// (their constraints, or their answers), which the plain computation does at that point too: an
// error there is reported where the plain computation would report it.
RuleEngine::CompiledRule& RuleEngine::rule_at(std::size_t index) {
    std::unique_ptr<CompiledRule>& rule = rules_[index];
    if (rule == nullptr) {
        rule = compile_rule((*store_.get_rules())[index]);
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
    intern_rule_constants(*rule);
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
    const Relation* declared = store_.first_relation(head->get_relation());
    compiled.declared = declared;
    const std::vector<Value*>& head_args = *head->get_params();
    if (head->get_bel_params() != nullptr || declared == nullptr || head_args.empty() ||
        head_args.size() > MAX_KEY_COLUMNS || declared->get_params()->size() < head_args.size()) {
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
    const std::vector<Relation*>* relations = nullptr;
    if (fact.get_module() == store_.get_name()) {
        relations = store_.get_relations();
    } else {
        ModuleGeneric* owner = interpreter_module(fact.get_module());
        if (owner == nullptr) return true;
        const int type = owner->get_module_type();
        if (type == MODULE_INTERNAL_T || type == MODULE_EXTERNAL_T) return false;
        relations = owner->get_relations();
    }
    if (relations == nullptr) return true;
    for (const Relation* relation : *relations) {
        if (relation->get_name() != fact.get_relation()) continue;
        const std::vector<Domain*>& params = *relation->get_params();
        return position >= params.size() || params[position]->get_type() == LOGIC;
    }
    return true;
}

std::vector<int> RuleEngine::slots_of_names(const Fact& fact, const std::vector<int>& slot_at,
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

bool RuleEngine::compile_literal(Fact* fact, const std::vector<bool>& bound, Literal& literal) {
    if (fact->get_bel_params() != nullptr) return false;
    if (fact->get_params()->size() > MAX_KEY_COLUMNS) return false;
    literal.fact = fact;
    if (fact->is_set_query()) {
        literal.mapping = Mapping::SET;
        literal.set = fact->get_set_string();
    } else if (fact->get_value() == FALSE) {
        literal.mapping = Mapping::NEGATED;
    }

    if (fact->get_module() == store_.get_name()) {
        literal.source = Source::OWN;
        // A truth-value set can turn a true row false when the row turns inconsistent, so a
        // witness of true values could vanish without the change leaving a witness to start a
        // search from: such a rule (only lent to reasoning; programs may not ask their own
        // module so) runs plainly.
        if (literal.mapping == Mapping::SET) return false;
        return store_.model().find(fact->get_relation()) != nullptr;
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
        literal.mapping == Mapping::SET && Logic::selects(literal.set, UNKNOWN);
    // Another local module (every module of that type is one).
    ModuleGeneric* local = other->get_module_type() == MODULE_LOCAL_T ? other : nullptr;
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
    Database& model = store_.model();
    rule.head_table = &store_.model_table(rule.head_relation);
    rule.head_removed = store_.get_remove_database()->find(rule.head_relation);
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

}  // namespace Morvel
