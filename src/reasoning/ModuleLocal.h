// ModuleLocal: a rule-based module with domains, relations, facts, rules and constraints.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "reasoning/ModuleGeneric.h"

namespace Morvel {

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
    void reason() override;
    Result ask_for_result(Fact* fact) override;
    Constraints* get_constraints() override { return constraints_; }
    std::vector<Domain*>* get_domains() override { return domains_; }
    void set_disable_constraints(bool flag) override { constraints_busy_ = flag; }
    Database* get_wsm_database() override { return &wsm_; }

    std::vector<Fact*>* get_facts() { return facts_; }
    std::vector<Rule*>* get_rules() { return rules_; }
    void add_domain(Domain* domain);
    void add_relation(Relation* relation);
    void add_fact(Fact* fact);
    void add_rule(Rule* rule);
    /// The type of the first domain with that name, or INVALID.
    int get_domain_type(const std::string& name) const;

protected:
    std::string name_;
    Constraints* constraints_;            // owned
    std::vector<Domain*>* domains_;       // owned, with the domains
    std::vector<Relation*>* relations_;   // owned, with the relations
    std::vector<Fact*>* facts_;           // owned, with the facts
    std::vector<Rule*>* rules_;           // owned, with the rules
    bool constraints_busy_ = false;
    std::vector<std::unique_ptr<Domain>> builtin_domains_;
    Database wsm_;
};

}  // namespace Morvel
