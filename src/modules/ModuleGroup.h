// ModuleGroup: relations answered by asking member modules and combining their answers.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/TruthValue.h"
#include "modules/BooleanExpression.h"
#include "reasoning/ModuleGeneric.h"

namespace Morvel {

class ModuleGroup : public ModuleGeneric {
  public:
    /// Takes ownership of the three lists; appends the seven built-in domains.
    ModuleGroup(std::string name, std::vector<Domain*>* domains, std::vector<Relation*>* relations,
                std::vector<std::string>* members);
    ~ModuleGroup() override;

    /// Replaces the three conditions (each may be null); the group owns them.
    void add_whens(BooleanExpression* true_when, BooleanExpression* false_when,
                   BooleanExpression* inconsistent_when);

    void add_domain(Domain* domain) { domains_->push_back(domain); }
    void add_relation(Relation* relation) { relations_->push_back(relation); }

    Relation* get_relation(const std::string& name) override;
    std::string get_name() const override { return name_; }
    std::string print() override;
    std::vector<Relation*>* get_relations() override { return relations_; }
    int get_module_type() const override { return MODULE_GROUP_T; }
    void reason() override {}
    /// Asks every member the literal and combines their answers tuple by tuple.
    Result ask_for_result(Fact* fact) override;
    /// Asks every member to evaluate the expression and combines their answers likewise.
    Result evaluate_expression(Expression* expression) override;
    std::vector<Domain*>* get_domains() override { return domains_; }
    std::vector<std::string>* get_members() { return members_; }
    /// The type of the first domain of that name (declared or built-in), or INVALID.
    int get_domain_type(const std::string& name) const;
    const BooleanExpression* get_true_when() const { return true_when_.get(); }
    const BooleanExpression* get_false_when() const { return false_when_.get(); }
    const BooleanExpression* get_inconsistent_when() const { return inconsistent_when_.get(); }

    /// The combination of the members' answers to the literal or (when fact is null) the
    /// expression: each tuple some member reported gets the value the conditions, or without
    /// conditions the default rule, give its counts of true, false, inconsistent and unknown.
    Result ask_for_result_generic(Fact* fact, Expression* expression);

  private:
    // The group's value for a tuple that so many members answered true, false and inconsistent;
    // the other members count as unknown.
    logic_type combine_counts(std::int32_t true_count, std::int32_t false_count,
                              std::int32_t inconsistent) const;

    std::vector<Domain*>* domains_;  // owned, with the domains
    std::vector<std::unique_ptr<Domain>> builtin_domains_;
    std::vector<Relation*>* relations_;  // owned, with the relations
    std::vector<std::string>* members_;  // owned
    std::string name_;
    std::unique_ptr<BooleanExpression> true_when_;
    std::unique_ptr<BooleanExpression> false_when_;
    std::unique_ptr<BooleanExpression> inconsistent_when_;
};

}  // namespace Morvel
