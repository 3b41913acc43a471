// ModuleGeneric: the interface every kind of module offers to the interpreter and to other modules.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "reasoning/Database.h"

namespace Morvel {

class Constraints;
class Domain;
class Expression;
class Fact;
class ModelStore;
class Relation;
class Result;
class Rule;

/// Module kinds as get_module_type reports them.
enum module_type {
    MODULE_LOCAL_T = 0,
    MODULE_INTERNAL_T = 1,
    MODULE_EXTERNAL_T = 2,
    MODULE_GROUP_T = 3,
    MODULE_BELIEF_T = 4,
    MODULE_ACTION_T = 5,
    MODULE_PROBLEM_T = 6,
    MODULE_BEL_T = 7,
};

class ModuleGeneric {
  public:
    ModuleGeneric();
    ModuleGeneric(const ModuleGeneric&) = delete;
    ModuleGeneric& operator=(const ModuleGeneric&) = delete;
    virtual ~ModuleGeneric();

    /// The relation of that name, or null; modules with relations throw when it is missing.
    virtual Relation* get_relation(const std::string& name);
    virtual std::string get_name() const = 0;
    virtual std::string print() = 0;
    virtual std::vector<Relation*>* get_relations();
    virtual int get_module_type() const = 0;
    virtual void reason() = 0;
    virtual void reason_with_rules(std::vector<Rule*>* rules);
    virtual Result ask_for_result(Fact* fact) = 0;
    virtual Result evaluate_expression(Expression* expression);
    virtual Result evaluate_expression_bf(Expression* expression);
    virtual std::vector<std::string> get_references(Fact* fact);
    virtual void set_modules(std::vector<ModuleGeneric*>* modules);
    virtual Constraints* get_constraints();
    virtual std::vector<Domain*>* get_domains();
    virtual bool contains_domain(const Domain* domain);
    virtual bool contains_relation(const Relation* relation);
    virtual void set_disable_constraints(bool flag);
    /// Whether the module's constraint check is disabled (set_disable_constraints), so that a
    /// caller that disables it for a while can put back what it found.
    virtual bool constraints_disabled() const { return false; }
    virtual bool check_constraints_local(bool hard, bool soft);
    virtual Database* get_wsm_database();
    virtual Database* get_add_database();
    virtual Database* get_remove_database();
    /// Replaces the add database with one the caller keeps alive (borrowed).
    virtual void set_add_database(Database* database);
    /// Replaces the remove database with one the caller keeps alive (borrowed).
    virtual void set_remove_database(Database* database);
    virtual bool constraints_violated();
    /// A module whose model is computed from its rules and facts (a local module) as its model
    /// computation sees it; null for every other kind.
    virtual ModelStore* model_store() { return nullptr; }

  private:
    std::unique_ptr<Database> own_add_database_;
    std::unique_ptr<Database> own_remove_database_;
    Database* add_database_;     // borrowed: the module's own or one set by the planner
    Database* remove_database_;  // borrowed: the module's own or one set by the planner
};

}  // namespace Morvel
