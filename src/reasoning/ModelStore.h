// ModelStore: what a model computation reads and changes of a local module: what the module
// states (rules, facts, domains, relations, constraints), the databases that overlay its model
// during planning, and the model itself, with the few operations that change it. Every way of
// computing a model (the plain computation, the rule engine, demand evaluation, partial models)
// works through this interface, never on the module as a whole.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "model/TruthValue.h"

namespace Morvel {

class Constraints;
class Database;
class Domain;
class Fact;
class FactList;
class Relation;
class Result;
class Rule;
class Valuation;
class Value;

/// The final tables of a module's static relations (those whose rules read only the module's
/// facts and other static relations, which add and remove databases and borrowed rules cannot
/// change), left by a model computation that met no conflict, for later computations to start
/// from instead of deriving them again.
struct StaticTables {
    std::vector<std::string> relations;
    std::vector<std::shared_ptr<const Valuation>> tables;
};

class ModelStore {
  public:
    virtual ~ModelStore() = default;

    // ---- What the module states.

    /// The module's name, which the literals of its own relations carry.
    virtual std::string get_name() const = 0;
    /// The rules in the order they run: the module's own, then any borrowed for a computation.
    virtual std::vector<Rule*>* get_rules() = 0;
    /// How many rules at the start of get_rules are the module's own.
    virtual std::size_t own_rule_count() const = 0;
    virtual FactList& get_facts() = 0;
    virtual std::vector<Domain*>* get_domains() = 0;
    virtual std::vector<Relation*>* get_relations() = 0;
    virtual Constraints* get_constraints() = 0;
    /// Whether the constraint check is switched off (as while the module is loaded).
    virtual bool constraints_disabled() const = 0;
    /// The first relation of the module with that name, or null.
    virtual const Relation* first_relation(const std::string& name) const = 0;

    // ---- What overlays the model (a world during planning).

    virtual Database* get_add_database() = 0;
    virtual Database* get_remove_database() = 0;

    // ---- The model.

    /// The model being computed, read as it stands.
    virtual Database& model() = 0;
    /// The table of the relation in the model; throws when it has none.
    Valuation& model_table(const std::string& relation);
    /// Resets the model to a fresh empty table per relation, the beginning facts and the domain
    /// facts.
    virtual void initialize_database() = 0;
    /// Adds every constant of every domain's pool to the domain's unary relation, as true.
    virtual void generate_domain_facts() = 0;
    /// Adds the head tuples (constants pooled first, which may extend the domains) with the
    /// value, and takes them out of the remove database; whether the model gained knowledge.
    virtual bool fire(const Fact* head, std::vector<std::vector<Value*>>& tuples,
                      logic_type value) = 0;
    /// Makes every tuple of the relation's domain product read as unknown where the model does
    /// not decide it; the undecided tuples are not stored.
    virtual void generate_unknown_facts(const Relation* relation) = 0;
    /// The module's answer to a literal of its own, as a rule body reads it: the model's rows
    /// with the add database's, masked by the remove database.
    virtual Result ask_for_result(Fact* fact) = 0;
    /// What an earlier model computation left for later ones (see RuleEngine), or null.
    virtual std::unique_ptr<StaticTables>& static_tables() = 0;
};

// ---- The order in which a model computation first meets the module's constants. Values equal
// in content but written apart (0.0 and -0.0) print as the one met first, so every path meets
// them in this order, and a model left for later has them interned at import in this order.

/// The beginning facts' arguments, then the constants of the domains' pools: what initialising
/// the model meets.
void intern_beginning_constants(ModelStore& store);
/// The rule's constants, head first, then every literal of every alternative as written: what a
/// computation meets when the rule first runs (rules first run in rule order, each after the
/// ones before it fired).
void intern_rule_constants(const Rule& rule);
/// All of the above, rules in order: what a deferred model's computation will meet.
void intern_constants_in_model_order(ModelStore& store);

}  // namespace Morvel
