// ModuleLocal: a rule-based module with domains, relations, facts, rules and constraints, which
// answers literals from its computed model and computes that model from its facts and rules.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/FactList.h"
#include "model/ValueIds.h"
#include "reasoning/Logic.h"
#include "reasoning/ModuleGeneric.h"
#include "reasoning/ModuleShape.h"
#include "reasoning/Valuation.h"

namespace Morvel {

struct StaticTables;
class Value;

class ModuleLocal : public ModuleGeneric {
  public:
    /// Takes ownership of the constraints and of the four lists with their elements; appends the
    /// seven built-in domains (integer, real, string, literal, date, date_time, logic).
    ModuleLocal(std::string name, Constraints* constraints, std::vector<Domain*>* domains,
                std::vector<Relation*>* relations, std::vector<Rule*>* rules,
                std::vector<Fact*>* facts);
    ~ModuleLocal() override;

    /// The first relation of that name; throws when there is none.
    Relation* get_relation(const std::string& name) override;
    std::string get_name() const override { return name_; }
    std::string print() override;
    std::vector<Relation*>* get_relations() override { return relations_; }
    int get_module_type() const override { return MODULE_LOCAL_T; }
    /// Computes the model: the beginning and domain facts, the rules applied to a fixpoint, and
    /// every undecided tuple of the relations' domain products recorded as unknown. The rule
    /// engine does the work where it applies (see RuleEngine::applies), reason_plainly otherwise;
    /// both give the same model.
    void reason() override;
    /// The model computation rule by rule: every pass evaluates every rule in full.
    void reason_plainly();
    /// Set by tests only: every module reasons plainly and stores its unknown tuples, which makes
    /// it the reference the rule engine is compared with.
    static bool plain_reasoning_only;
    /// reason() with the rules appended to the rule list for its duration. The module borrows
    /// them: the list is restored afterwards, also when reasoning throws.
    void reason_with_rules(std::vector<Rule*>* rules) override;
    /// The rows of the literal's relation in the model and the add database, those listed in the
    /// remove database as unknown. The empty result (unknown) when nothing matches, when there is
    /// no interpreter, or while the module's constraints are violated. Sign and set of the literal
    /// are left to the caller. Throws when the relation has no table in the model.
    Result ask_for_result(Fact* fact) override;

    /// Leaves the model uncomputed until something reads it. Only for a module of the shape
    /// given (see ModuleShape), which is not OTHER: every way of reading the model computes it
    /// first (settle), except a literal asked while answers_on_demand is set, which is answered
    /// by deriving what it needs (DemandEvaluation for a positive module, PartialModel for
    /// another). The model computed later is the one reason() would have computed now, as long
    /// as nothing but such questions comes in between; the shell settles every deferred module
    /// before any other command.
    void defer_reasoning(ModuleShape shape);
    bool reasoning_deferred() const { return deferred_; }
    /// Computes a deferred model; nothing when it is computed already.
    void settle();
    /// Set while a query typed at the prompt is answered: deferred modules answer its literals
    /// without computing their models.
    static bool answers_on_demand;
    /// Tests switch deferring off to compare.
    static bool defers_reasoning;
    Constraints* get_constraints() override { return constraints_; }
    std::vector<Domain*>* get_domains() override { return domains_; }
    void set_disable_constraints(bool flag) override { constraints_busy_ = flag; }
    bool constraints_disabled() const override { return constraints_busy_; }
    /// Checks the hard constraints (when hard) followed by the soft ones (when soft) against the
    /// module's present state; a check started while one of this module runs passes at once.
    bool check_constraints_local(bool hard, bool soft) override;
    Database* get_wsm_database() override {
        settle();
        return &wsm_;
    }
    /// How many rules at the start of the rule list are the module's own; reason_with_rules
    /// appends borrowed ones after them.
    std::size_t own_rule_count() const;
    /// What an earlier model computation left for later ones (see RuleEngine), or null.
    std::unique_ptr<StaticTables>& static_tables() { return static_tables_; }
    bool constraints_violated() override { return !check_constraints_local(true, true); }

    /// The facts the module states. A parse whose registry is traced builds them as parse
    /// objects, which move into the list at the first read, once the parse is over.
    FactList& get_facts();
    /// Takes the facts a parse stored as rows straight away.
    void set_facts(FactList facts) { fact_list_ = std::move(facts); }
    std::vector<Rule*>* get_rules() { return rules_; }
    void add_domain(Domain* domain);
    void add_relation(Relation* relation);
    void add_fact(Fact* fact);
    void add_rule(Rule* rule);
    /// The type of the first domain with that name, or INVALID.
    int get_domain_type(const std::string& name) const;

    /// 2 for each inconsistent tuple, 1 for each true or false one, 0 for each unknown one.
    static std::size_t database_fingerprint(const Database& database);
    /// Writes the model to standard output: a heading, then each relation (in name order) with
    /// its rows as Valuation::print writes them.
    void print_database() const;

    /// Evaluates the rule against the present model and adds the head tuples of the rows whose
    /// body value is the target (negated for a negated head); derived tuples leave the remove
    /// database. Returns whether the model gained knowledge.
    bool reason_about_rule(const Rule* rule, logic_type target);
    /// Resets the model to a fresh empty table per relation, the beginning facts and the domain
    /// facts.
    void initialize_database();
    /// Adds every constant of every domain's pool to the domain's unary relation, as true.
    void generate_domain_facts();
    /// Makes every tuple of the relation's domain product read as unknown where the model does not
    /// decide it (known tuples keep their values); the undecided tuples are not stored.
    void generate_unknown_facts(const Relation* relation);
    /// The pools of the relation's parameters, in order, as ids in content order: the axes of its
    /// domain product. Throws for a parameter of type variable.
    std::vector<std::vector<ValueId>> unknown_axes(const Relation* relation,
                                                   const Fact* literal = nullptr) const;
    /// Registers each constant of a tuple of the named relation in the variable space, under the
    /// module and the relation's parameter domain, and replaces it in the tuple by the pooled
    /// value, so that the model points only to values that live until the space is cleared.
    /// Returns whether any constant was new.
    bool add_to_variable_space(const std::string& module, const std::string& relation,
                               std::vector<Value*>& tuple);

    /// Adds the head tuples (constants interned first, which may extend the domains) with the
    /// value, and takes them out of the remove database; whether the model gained knowledge.
    bool fire(const Fact* head, std::vector<std::vector<Value*>>& tuples, logic_type value);
    // The table of the relation in the model; throws when it has none.
    Valuation& model_table(const std::string& relation);
    // The first relation of the module with that name, or null.
    const Relation* first_relation(const std::string& name) const;

  protected:
    // One pass over all rules in order, firing the rows of the target value; whether any rule
    // gained knowledge.
    bool apply_rules(logic_type target);
    // One pass firing true rows while keeping out every tuple inconsistent in the given database;
    // whether any rule changed the weight of its head relation.
    bool apply_rules_without(const Database& inconsistent);
    // The answer to one body literal, given the conjunction so far as the bindings for literals
    // of computed modules; sign and set not yet applied.
    Result answer_literal(Fact* literal, const Result& conjunction);
    // The rows of the literal in the given model and the add database, masked by the remove
    // database.
    Result answer_from(const Database* model, Fact* fact);
    // The answer ask_for_result gives from the model, without computing the whole model where
    // the literal's constants allow.
    Result answer_on_demand(Fact* fact);
    // The literal's tuples as the model holds them, computed without the whole model
    // (PartialModel), or nothing.
    std::optional<Valuation> partial_model(const Fact& fact);

    std::string name_;
    Constraints* constraints_;           // owned
    std::vector<Domain*>* domains_;      // owned, with the domains
    std::vector<Relation*>* relations_;  // owned, with the relations
    std::vector<Fact*>* facts_;          // owned, with the facts not yet moved to fact_list_
    FactList fact_list_;
    std::vector<Rule*>* rules_;  // owned, with the rules
    bool constraints_busy_ = false;
    std::vector<std::unique_ptr<Domain>> builtin_domains_;
    Database wsm_;
    std::size_t own_rules_ = SIZE_MAX;  // set while borrowed rules are appended
    std::unique_ptr<StaticTables> static_tables_;
    bool deferred_ = false;
    ModuleShape deferred_shape_ = ModuleShape::OTHER;
    int demand_answers_ = 0;  // literals answered by demand while deferred
};

}  // namespace Morvel
