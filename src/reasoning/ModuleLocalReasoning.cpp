// ModuleLocal: computing the model of a local module from its facts and rules, in a fixpoint of
// three phases, and filling the domain relations and the unknown tuples from the variable space.
// Every pass evaluates every rule in full; the lookups inside it are indexed.
#include <utility>

#include "reasoning/ModuleLocal.h"

#include "base/Debug.h"
#include "base/Exception.h"
#include "base/Interpreter.h"
#include "model/Domain.h"
#include "model/Fact.h"
#include "model/Relation.h"
#include "model/Rule.h"
#include "model/VariableSpace.h"
#include "reasoning/FactDatabase.h"
#include "reasoning/Result.h"
#include "reasoning/Valuation.h"

namespace Morvel {

namespace {

[[noreturn]] void missing_relation(const std::string& relation) {
    throw new Exception("Relation " + relation + " not found in database.\n");
}

const Valuation& table_in(const Database& database, const std::string& relation) {
    auto entry = database.find(relation);
    if (entry == database.end() || entry->second == nullptr) missing_relation(relation);
    return *entry->second;
}

VariableSpace* variable_space() {
    return interpreter_variable_space();
}

// The pool that enumerates a domain of the given type, or null for a type that has none.
const VariableSpace::Pool* pool_of(VariableSpace& space, variable_type type,
                                   const std::string& module, const std::string& domain) {
    switch (type) {
        case INTEGER:
            return &space.get_integer_space(module, domain);
        case REAL:
            return &space.get_real_space(module, domain);
        case STRING:
            return &space.get_string_space(module, domain);
        case LITERAL:
            return &space.get_const_space(module, domain);
        case DATE:
            return &space.get_date_space(module, domain);
        case DATE_TIME:
            return &space.get_datetime_space(module, domain);
        case LOGIC:
            return &space.get_logic_space(module, domain);
        default:
            return nullptr;
    }
}

// Whether a set string (unknown, false, true, inconsistent) selects the truth value.
bool selects(const std::string& set, logic_type value) {
    switch (value) {
        case UNKNOWN:
            return set[0] == '1';
        case FALSE:
            return set[1] == '1';
        case TRUE:
            return set[2] == '1';
        case INCONSISTENT:
            return set[3] == '1';
    }
    return false;
}

// The weight that phase two watches: 2 per inconsistent tuple, 1 per other tuple.
std::size_t phase_two_weight(const Valuation& table) {
    std::size_t weight = 0;
    for (const auto& row : table) weight += row.second == INCONSISTENT ? 2 : 1;
    return weight;
}

// Registers the constants of a tuple of the relation (null: not declared) in the variable space
// and puts the pooled values in their places; whether any was new.
bool intern_tuple(const std::string& module, const std::string& relation, const Relation* declared,
                  std::vector<Value*>& tuple) {
    bool created = false;
    VariableSpace* space = variable_space();
    for (std::size_t i = 0; i < tuple.size(); ++i) {
        if (tuple[i]->get_type() == VARIABLE) continue;
        if (declared == nullptr) {
            throw new Exception("Relation " + relation + " could not be found!\n");
        }
        const std::vector<Domain*>& params = *declared->get_params();
        if (space == nullptr || i >= params.size()) continue;
        tuple[i] = space->get_pointer(tuple[i], module, params[i]->get_name(), created);
    }
    return created;
}

// Puts the rule list back to its former length when the borrowed rules are done with, also when
// reasoning throws: the module frees the rules in its list, and the appended ones are not its own.
class RestoreRules {
  public:
    RestoreRules(std::vector<Rule*>& rules, std::size_t length) : rules_(rules), length_(length) {}
    RestoreRules(const RestoreRules&) = delete;
    RestoreRules& operator=(const RestoreRules&) = delete;
    ~RestoreRules() {
        if (rules_.size() > length_) rules_.resize(length_);
    }

  private:
    std::vector<Rule*>& rules_;
    std::size_t length_;
};

}  // namespace

Valuation& ModuleLocal::model_table(const std::string& relation) {
    auto entry = wsm_.find(relation);
    if (entry == wsm_.end() || entry->second == nullptr) missing_relation(relation);
    return *entry->second;
}

void ModuleLocal::reason() {
    initialize_database();
    for (;;) {
        // Iterations repeat until one ends with the fingerprint it started from; that number is
        // all that is needed of the starting model, so no copy of it is kept.
        const std::size_t before = database_fingerprint(wsm_);

        // Phase one: everything the rules support.
        while (apply_rules(TRUE)) {
        }

        // Phase two: derive again from the facts, without the tuples found inconsistent, so that
        // nothing rests on a conflict. The copy keeps the phase-one tables alive; the model gets
        // fresh ones.
        const Database supported = wsm_;
        initialize_database();
        for (const Rule* rule : *rules_) {
            const std::string& head = rule->get_head()->get_relation();
            model_table(head).remove_inconsistent(table_in(supported, head));
        }
        while (apply_rules_without(supported)) {
        }

        // Phase three: the conflicts come back and spread through the rules.
        for (const auto& [relation, table] : supported) {
            if (table == nullptr) continue;
            for (const auto& [tuple, value] : *table) {
                if (value != INCONSISTENT) continue;
                auto [entry, inserted] = wsm_.try_emplace(relation);
                if (inserted || entry->second == nullptr)
                    entry->second = std::make_shared<Valuation>();
                entry->second->add_element(tuple, INCONSISTENT);
            }
        }
        while (apply_rules(INCONSISTENT)) {
        }

        if (database_fingerprint(wsm_) == before) break;
    }
    for (const Relation* relation : *relations_) generate_unknown_facts(relation);
    if (is_debug_enabled(DEBUG_DATABASE)) print_database();
}

void ModuleLocal::reason_with_rules(std::vector<Rule*>* rules) {
    if (rules == nullptr || rules->empty()) {
        reason();
        return;
    }
    RestoreRules restore(*rules_, rules_->size());
    rules_->insert(rules_->end(), rules->begin(), rules->end());
    reason();
}

bool ModuleLocal::apply_rules(logic_type target) {
    bool gained = false;
    for (const Rule* rule : *rules_) {
        if (reason_about_rule(rule, target)) gained = true;
    }
    return gained;
}

bool ModuleLocal::apply_rules_without(const Database& inconsistent) {
    bool changed = false;
    for (const Rule* rule : *rules_) {
        const std::string& head = rule->get_head()->get_relation();
        const std::size_t weight = phase_two_weight(model_table(head));
        reason_about_rule(rule, TRUE);
        Valuation& table = model_table(head);
        table.remove_inconsistent(table_in(inconsistent, head));
        if (phase_two_weight(table) != weight) changed = true;
    }
    return changed;
}

Result ModuleLocal::answer_literal(Fact* literal, const Result& conjunction) {
    if (literal->get_module() == name_) return ask_for_result(literal);
    ModuleGeneric* module = interpreter_module(literal->get_module());
    if (module == nullptr) {
        throw new Exception("Module " + literal->get_module() + " does not exist in program!\n");
    }
    const int type = module->get_module_type();
    if (type != MODULE_INTERNAL_T && type != MODULE_EXTERNAL_T)
        return module->ask_for_result(literal);

    // A computed module is asked once per binding of the literal's variables that the
    // conjunction so far makes true or inconsistent.
    const std::vector<std::string> names = literal->get_variable_names();
    const Result projected = conjunction.trim_variables(names);
    const std::vector<std::string>& columns = projected.get_variable_names();
    std::vector<std::ptrdiff_t> column_of(names.size(), -1);
    for (std::size_t n = 0; n < names.size(); ++n) {
        for (std::size_t c = 0; c < columns.size(); ++c) {
            if (columns[c] == names[n]) {
                column_of[n] = static_cast<std::ptrdiff_t>(c);
                break;
            }
        }
    }

    Valuation rows;
    Bindings bindings;
    for (const auto& [tuple, value] : projected.get_valuation()) {
        if (value != TRUE && value != INCONSISTENT) continue;
        bindings.clear();
        for (std::size_t c = 0; c < columns.size() && c < tuple.size(); ++c) {
            // The stand-in for a missing value binds nothing: the variable reaches the module
            // unbound, and the module reports that as it does for any unbound argument.
            if (tuple[c] != Result::dummy_plug()) bindings.try_emplace(columns[c], tuple[c]);
        }
        Tuple row;
        row.reserve(names.size());
        for (std::ptrdiff_t c : column_of) row.push_back(c < 0 ? Result::dummy_plug() : tuple[c]);

        Fact question(literal);
        question.valuate_fact(bindings);
        const Result reply = module->ask_for_result(&question);
        rows.add_element(std::move(row), reply.get_valuation().get_first_logic_value());
        // Without variables every row asks the same question and would get the same answer.
        if (names.empty()) break;
    }
    // No qualifying row leaves the answer empty, without variables, as joining nothing would.
    if (rows.empty()) return Result();
    return Result(names, std::move(rows));
}

bool ModuleLocal::reason_about_rule(const Rule* rule, logic_type target) {
    const Fact* head = rule->get_head();
    const std::vector<std::string> head_names = head->get_variable_names();

    Result body;
    for (const std::vector<Fact*>* disjunct : *rule->get_body()) {
        Result conjunction;
        conjunction.add_element({}, TRUE);
        for (Fact* literal : *disjunct) {
            Result answer = answer_literal(literal, conjunction);
            if (literal->is_set_query()) {
                // The set string already accounts for the literal's sign.
                const std::string set = literal->get_set_string();
                for (auto& row : answer.get_valuation_destructive()) {
                    row.second = selects(set, row.second) ? TRUE : FALSE;
                }
            } else if (literal->get_value() == FALSE) {
                answer.negate();
            }
            conjunction.sum_Results_OP(answer, AND_OP);
        }
        // Variables only in the body are read existentially: their rows collapse by TUP.
        body.sum_Results_OP(conjunction.trim_variables(head_names), OR_OP);
    }

    // Held by a pointer of its own: deriving a new constant refills the domain tables meanwhile.
    auto entry = wsm_.find(head->get_relation());
    if (entry == wsm_.end() || entry->second == nullptr) missing_relation(head->get_relation());
    const std::shared_ptr<Valuation> table = entry->second;
    Database* remove_database = get_remove_database();
    auto listed = remove_database->find(head->get_relation());
    Valuation* removed = listed != remove_database->end() ? listed->second.get() : nullptr;

    // The head's declaration, found once for all rows.
    const Relation* declared = first_relation(head->get_relation());
    bool gained = false;
    const std::vector<std::string>& names = body.get_variable_names();
    Bindings bindings;
    for (const auto& [row, value] : body.get_valuation()) {
        if (value != target) continue;
        bindings.clear();
        for (std::size_t i = 0; i < names.size() && i < row.size(); ++i) {
            bindings.try_emplace(names[i], row[i]);
        }
        std::vector<Value*> tuple = apply_bind(*head->get_params(), bindings);
        if (intern_tuple(head->get_module(), head->get_relation(), declared, tuple)) {
            generate_domain_facts();
        }
        const logic_type derived = head->get_value() == FALSE ? Logic::NOT(value) : value;
        if (table->add_element(tuple, derived)) gained = true;
        // A derived fact is no longer withdrawn.
        if (removed != nullptr) removed->remove_element(tuple);
    }
    return gained;
}

void ModuleLocal::initialize_database() {
    wsm_.clear();
    for (const Relation* relation : *relations_) {
        wsm_.try_emplace(relation->get_name(), std::make_shared<Valuation>());
    }
    for (const Fact* fact : *facts_) {
        model_table(fact->get_relation()).add_element(*fact->get_params(), fact->get_value());
    }
    generate_domain_facts();
}

void ModuleLocal::generate_domain_facts() {
    VariableSpace* space = variable_space();
    for (const Domain* domain : *domains_) {
        if (domain->get_type() == VARIABLE) {
            throw new Exception("Attempt to generate domain relation from variable\n");
        }
        if (space == nullptr) continue;
        const VariableSpace::Pool* pool =
            pool_of(*space, domain->get_type(), name_, domain->get_name());
        if (pool == nullptr) continue;
        Valuation& table = model_table(domain->get_name());
        for (const auto& [key, value] : *pool) table.add_element({value.get()}, TRUE);
    }
}

void ModuleLocal::generate_unknown_facts(const Relation* relation) {
    // The pools of the parameters, in order; a parameter without constants empties the product.
    std::vector<const VariableSpace::Pool*> pools;
    bool empty_product = false;
    VariableSpace* space = variable_space();
    for (const Domain* domain : *relation->get_params()) {
        if (domain->get_type() == VARIABLE) {
            throw new Exception("Trying to generate unknown fact with VARIABLE parameter type!\n");
        }
        const VariableSpace::Pool* pool =
            space == nullptr
                ? nullptr
                : pool_of(*space, domain->get_type(), relation->get_module(), domain->get_name());
        if (pool == nullptr || pool->empty()) empty_product = true;
        pools.push_back(pool);
    }
    Valuation& table = model_table(relation->get_name());
    if (empty_product) return;
    if (pools.empty()) {
        table.add_element({}, UNKNOWN);
        return;
    }

    // Every combination, the last parameter varying fastest; adding unknown keeps known values.
    std::vector<VariableSpace::Pool::const_iterator> at;
    Tuple tuple;
    for (const VariableSpace::Pool* pool : pools) {
        at.push_back(pool->begin());
        tuple.push_back(pool->begin()->second.get());
    }
    for (;;) {
        table.add_element(tuple, UNKNOWN);
        std::size_t position = pools.size();
        while (position > 0) {
            --position;
            if (++at[position] != pools[position]->end()) {
                tuple[position] = at[position]->second.get();
                break;
            }
            at[position] = pools[position]->begin();
            tuple[position] = at[position]->second.get();
            if (position == 0) return;
        }
    }
}

bool ModuleLocal::add_to_variable_space(const std::string& module, const std::string& relation,
                                        std::vector<Value*>& tuple) {
    return intern_tuple(module, relation, first_relation(relation), tuple);
}

const Relation* ModuleLocal::first_relation(const std::string& name) const {
    for (const Relation* relation : *relations_) {
        if (relation->get_name() == name) return relation;
    }
    return nullptr;
}

}  // namespace Morvel
