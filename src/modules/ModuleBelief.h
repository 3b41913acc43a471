// ModuleBelief: several worlds answered together, under constraints of their own.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "reasoning/ModuleGeneric.h"

namespace Morvel {

class ModuleBelief : public ModuleGeneric {
  public:
    /// Takes ownership of the constraints and the world names; appends "plugin", "math", "BEL".
    ModuleBelief(std::string name, Constraints* constraints, std::vector<std::string>* worlds);
    ~ModuleBelief() override;

    /// The relation the worlds agree on; throws when no world declares it or two differ.
    Relation* get_relation(const std::string& name) override;
    /// The same relation, or null where get_relation throws.
    Relation* find_relation(const std::string& name);
    std::string get_name() const override { return name_; }
    std::string print() override;
    int get_module_type() const override { return MODULE_BELIEF_T; }
    void reason() override {}
    Result ask_for_result(Fact* fact) override;
    /// Resolves the worlds in the list (borrowed) and merges their domains; throws when two
    /// worlds give one domain name different types.
    void set_modules(std::vector<ModuleGeneric*>* modules) override;
    Constraints* get_constraints() override { return constraints_; }
    std::vector<Domain*>* get_domains() override { return &domains_; }
    void set_disable_constraints(bool flag) override { constraints_busy_ = flag; }
    std::vector<std::string>* get_members() { return members_; }
    std::vector<ModuleGeneric*>* get_member_modules() { return &member_modules_; }

  private:
    // The declarations of that name among the worlds other than this belief, in world order;
    // none while a lookup of this belief is already running.
    std::vector<Relation*> declarations_of(const std::string& name);

    std::vector<std::string>* members_;           // owned
    std::vector<ModuleGeneric*> member_modules_;  // borrowed modules
    std::string name_;
    Constraints* constraints_;                        // owned
    std::vector<Domain*> domains_;                    // borrowed domains of the worlds
    std::vector<ModuleGeneric*>* modules_ = nullptr;  // borrowed
    bool constraints_busy_ = false;
    // Set while the worlds are asked for a relation, so that beliefs naming each other as worlds
    // cannot ask each other forever.
    bool relation_lookup_busy_ = false;
};

}  // namespace Morvel
