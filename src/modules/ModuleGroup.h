// ModuleGroup: relations answered by asking member modules and combining their answers.
#pragma once

#include <memory>
#include <string>
#include <vector>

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

    Relation* get_relation(const std::string& name) override;
    std::string get_name() const override { return name_; }
    std::string print() override;
    std::vector<Relation*>* get_relations() override { return relations_; }
    int get_module_type() const override { return MODULE_GROUP_T; }
    void reason() override {}
    Result ask_for_result(Fact* fact) override;
    std::vector<Domain*>* get_domains() override { return domains_; }
    std::vector<std::string>* get_members() { return members_; }

  private:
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
