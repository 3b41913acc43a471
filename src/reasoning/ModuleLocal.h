// ModuleLocal: a rule-based module with domains, relations, facts, rules and constraints, which
// answers literals from its model. It holds the model; ModelComputation computes it, reading and
// changing the module only as a ModelStore.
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
#include "reasoning/ModelStore.h"
#include "reasoning/ModuleGeneric.h"
#include "reasoning/ModuleShape.h"
#include "reasoning/Valuation.h"

namespace Morvel {

struct StaticTables;
class Value;

class ModuleLocal : public ModuleGeneric, private ModelStore {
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
    /// every undecided tuple of the relations' domain products recorded as unknown
    /// (ModelComputation decides how).
    void reason() override;
    /// reason() with the rules appended to the rule list for its duration. The module borrows
    /// them: the list is restored afterwards, also when reasoning throws.
    void reason_with_rules(std::vector<Rule*>* rules) override;
    /// The rows of the literal's relation in the model and the add database, those listed in the
    /// remove database as unknown. The empty result (unknown) when nothing matches, when there is
    /// no interpreter, or while the module's constraints are violated. Sign and set of the literal
    /// are left to the caller. Throws when the relation has no table in the model.
    Result ask_for_result(Fact* fact) override;
    ModelStore* model_store() override { return this; }

    /// Leaves the model uncomputed until something reads it. Only for a module of the shape
    /// given (ModelComputation::deferral_shape), which is not OTHER: every way of reading the
    /// model computes it first (settle), except a literal of a typed query, which is answered
    /// by computing what it needs (ModelComputation::compute_part). The model computed later is
    /// the one reason() would have computed now, as long as nothing but such questions comes in
    /// between; the shell settles every deferred module before any other command.
    void defer_reasoning(ModuleShape shape);
    bool reasoning_deferred() const { return deferred_; }
    /// Computes a deferred model; nothing when it is computed already.
    void settle();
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
    Database* get_add_database() override { return ModuleGeneric::get_add_database(); }
    Database* get_remove_database() override { return ModuleGeneric::get_remove_database(); }
    bool constraints_violated() override { return !check_constraints_local(true, true); }

    /// The facts the module states. A parse whose registry is traced builds them as parse
    /// objects, which move into the list at the first read, once the parse is over.
    FactList& get_facts() override;
    /// Takes the facts a parse stored as rows straight away.
    void set_facts(FactList facts) { fact_list_ = std::move(facts); }
    std::vector<Rule*>* get_rules() override { return rules_; }
    /// How many rules at the start of the rule list are the module's own; reason_with_rules
    /// appends borrowed ones after them.
    std::size_t own_rule_count() const override;
    void add_domain(Domain* domain);
    void add_relation(Relation* relation);
    void add_fact(Fact* fact);
    void add_rule(Rule* rule);
    /// The type of the first domain with that name, or INVALID.
    int get_domain_type(const std::string& name) const;
    /// The first relation of the module with that name, or null.
    const Relation* first_relation(const std::string& name) const override;

    /// Writes the model to standard output: a heading, then each relation (in name order) with
    /// its rows as Valuation::print writes them.
    void print_database() const;

  private:
    // ---- The model as a computation reads and changes it (ModelStore).
    Database& model() override { return wsm_; }
    void initialize_database() override;
    void generate_domain_facts() override;
    bool fire(const Fact* head, std::vector<std::vector<Value*>>& tuples,
              logic_type value) override;
    void generate_unknown_facts(const Relation* relation) override;
    std::unique_ptr<StaticTables>& static_tables() override { return static_tables_; }

    // The pools of the relation's parameters, in order, as ids in content order: the axes of its
    // domain product, cut to the literal's constants where it has them. Throws for a parameter
    // of type variable.
    std::vector<std::vector<ValueId>> unknown_axes(const Relation* relation,
                                                   const Fact* literal = nullptr) const;
    // The rows of the literal in the given model and the add database, masked by the remove
    // database.
    Result answer_from(const Database* model, Fact* fact);
    // The answer ask_for_result gives from the model, computed from what the literal needs
    // without the whole model; nothing when only the whole model can answer.
    std::optional<Result> answer_on_demand(Fact* fact);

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
