// ModuleBelief: several worlds answered together, under constraints of their own.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "model/Value.h"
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
    /// The worlds' answers merged by knowledge join; no rows while the belief's constraints fail.
    Result ask_for_result(Fact* fact) override;
    /// The worlds' evaluations of the expression merged likewise.
    Result evaluate_expression(Expression* expression) override;
    /// The expression evaluated once over the union of the worlds' models, so that a formula
    /// may combine what different worlds know.
    Result evaluate_expression_bf(Expression* expression) override;
    /// Resolves the worlds in the list (borrowed) and merges their domains; throws when two
    /// worlds give one domain name different types.
    void set_modules(std::vector<ModuleGeneric*>* modules) override;
    Constraints* get_constraints() override { return constraints_; }
    std::vector<Domain*>* get_domains() override { return &domains_; }
    void set_disable_constraints(bool flag) override { constraints_busy_ = flag; }
    bool constraints_disabled() const override { return constraints_busy_; }
    /// Whether the belief's own hard (when asked) and soft (when asked) constraints hold over
    /// its worlds.
    bool check_constraints_local(bool hard, bool soft) override;
    bool constraints_violated() override { return !check_constraints_local(true, true); }
    /// Beliefs declare no domains of their own.
    int get_domain_type(const std::string&) const { return INVALID; }
    void add_domain(Domain*) {}
    void add_relation(Relation*) {}
    std::vector<std::string>* get_members() { return members_; }
    std::vector<ModuleGeneric*>* get_member_modules() { return &member_modules_; }

  private:
    // Asks every world and merges the answers; a world that raises is left out.
    template <typename Ask>
    Result merge_worlds(Ask ask);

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
