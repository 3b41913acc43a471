// Checker: validates a parsed program or a query, completes the program for reasoning and
// computes the order in which its modules reason.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/Value.h"

namespace Morvel {

class AsExpr;
class ConstraintEntry;
class Domain;
class Expression;
class Fact;
class ModuleBelief;
class ModuleGeneric;
class ModuleGroup;
class ModuleLocal;
class ModuleProblem;
class Program;
class Relation;
class Rule;

class Checker {
  public:
    /// Variable name to the type of its first use; recording a known name never changes it.
    using VariableTable = std::map<std::string, variable_type>;
    /// The variables met so far in the part of a body already checked.
    using DeclaredSet = std::set<std::string>;
    /// Domain name to the types of all domains of that name, in list order.
    using DomainIndex = std::unordered_map<std::string, std::vector<variable_type>>;

    /// Borrows the interpreter's module list.
    explicit Checker(std::vector<ModuleGeneric*>* modules);
    ~Checker();
    Checker(const Checker&) = delete;
    Checker& operator=(const Checker&) = delete;

    /// Replaces the borrowed module list (after the interpreter has rebuilt it).
    void set_modules(std::vector<ModuleGeneric*>* modules) { modules_ = modules; }

    /// Checks the program and completes it: beliefs resolve their worlds, local modules get one
    /// relation per domain, problems get their environments and default actions, and the
    /// reasoning order is stored in the program. Throws an Exception on the first violation; the
    /// program pointer is reset either way.
    void check(Program* program);

    /// Checks a query typed at the prompt and gives every node the module text of the root.
    void check_expression(Expression* expression);

    /// The module of that name: the program's modules first (while a program is checked), then
    /// the interpreter's list; with graph_lookup, loaded local modules are passed over. Throws
    /// "Cannot find module ...!" when there is none; never returns null. The dependency graph
    /// resolves names with the plain lookup: a module of an earlier import is found there and,
    /// having reasoned already, adds no dependency.
    ModuleGeneric* get_pointer_to_module(const std::string& name, bool graph_lookup);

  private:
    // Name lookups of one check or query check, so that no lookup scans a module list.
    struct LookupIndex {
        // The first module of each name in the interpreter's list.
        std::unordered_map<std::string, ModuleGeneric*> loaded;
        // The same with loaded local modules passed over.
        std::unordered_map<std::string, ModuleGeneric*> loaded_not_local;
        // The first declaration position of each name in the program being checked.
        std::unordered_map<std::string, std::size_t> program;
    };
    // Builds the lookup index unless one is active, and drops what it built when it ends.
    class IndexScope {
      public:
        explicit IndexScope(Checker& checker);
        ~IndexScope();
        IndexScope(const IndexScope&) = delete;
        IndexScope& operator=(const IndexScope&) = delete;

      private:
        Checker& checker_;
        bool built_;
    };
    struct DependencyGraph;
    /// Name to the number of declarations of that name in one list.
    using NameCounts = std::unordered_map<std::string, std::size_t>;

    // Lookup without building an index (one must be active); null when there is no such module,
    // so that a caller can report the name in its own words.
    ModuleGeneric* find_module(const std::string& name, bool graph_lookup) const;
    // The same, raising "Cannot find module ...!" instead of returning null.
    ModuleGeneric* require_module(const std::string& name, bool graph_lookup) const;
    // The declaration position of a module of the program being checked, or -1 for a module that
    // is not part of it (a loaded or built-in module).
    long program_position(const ModuleGeneric* module) const;

    // Program and module checks.
    void check_module(ModuleLocal* module);
    void check_module(ModuleGroup* module);
    void check_module(ModuleBelief* module);
    void check_module(ModuleProblem* module);
    void check_not_loaded(const std::string& name) const;
    void check_domain(const std::string& module, const Domain* domain, const NameCounts& counts,
                      bool belief) const;
    void check_relation(const std::string& module, const Relation* relation,
                        const NameCounts& counts) const;
    void add_domain_facts(ModuleLocal* module);
    void check_members(ModuleGroup* group, const std::string& member);
    void check_action(ModuleProblem* problem, ModuleGeneric* environment,
                      const std::string& action_name);

    // Rule, fact, constraint, belief, composite and query checks.
    void check_parameters(const std::string& place, const std::string& relation,
                          const std::string& module, const std::vector<Domain*>& domains,
                          const std::vector<Value*>& arguments, VariableTable* table,
                          DeclaredSet* declared) const;
    void check_rule(ModuleGeneric* module, const Rule* rule, const std::string& place,
                    const VariableTable* outer);
    void check_fact(ModuleGeneric* module, const Fact* fact) const;
    void check_constraints(const std::string& module, const std::string& place,
                           const std::vector<Expression*>* expressions,
                           const std::vector<Domain*>* domains);
    void check_constraints_recursive(const Expression* expression, VariableTable& table,
                                     const std::string& module, const std::string& place,
                                     const DomainIndex& domains);
    // Types each variable a quantifier introduces by its domain, into the quantifier's scope.
    static void declare_quantified(const ConstraintEntry& entry, VariableTable& scope,
                                   const std::string& module, const std::string& place,
                                   const DomainIndex& domains);
    // Checks a literal of a constraint: its module and relation exist, its arguments fit.
    void check_constraint_literal(const Fact* literal, VariableTable& table,
                                  const std::string& module, const std::string& place);
    void check_bel(const std::string& place, const Expression* expression, DeclaredSet* declared,
                   VariableTable& table, const AsExpr* worlds);
    void check_bel_recursively(const std::string& place, const AsExpr* worlds,
                               const Expression* node, DeclaredSet* declared, VariableTable& table);
    void check_composite(const Expression* expression, const std::string& action,
                         ModuleGeneric* environment);
    void check_query(const Fact* literal);

    // Dependency graph and reasoning order.
    void check_cycles();
    // Adds the module's node and the edges to the modules it uses: members, worlds, modules
    // named in its constraints and in its rules.
    void add_module_to_graph(ModuleGeneric* module, std::size_t position, DependencyGraph& graph);
    void add_all_constraints_to_graph(ModuleGeneric* module, std::size_t position,
                                      DependencyGraph& graph);
    void add_constraints_to_graph(std::size_t module, const std::string& kind,
                                  const std::vector<Expression*>* expressions,
                                  DependencyGraph& graph);
    void add_constraints_to_graph_recursive(const Expression* expression, std::size_t module,
                                            const std::string& kind, DependencyGraph& graph);
    void add_rules_to_graph(ModuleLocal* module, std::size_t position, DependencyGraph& graph);
    void add_dependency(DependencyGraph& graph, std::size_t from, const ModuleGeneric* used,
                        bool allow_self) const;

    // The relation of that name from the module, raising the module's own message when it has
    // none ("Relation ... not found in module ...!" for a module without relations at all).
    static Relation* relation_of(ModuleGeneric* module, const std::string& name);
    // The worlds named by the text of a belief literal: one world, or a parsed as-expression.
    static std::unique_ptr<AsExpr> worlds_of(const std::string& text);
    // Domain name to the types of the domains of that name (empty for an absent list).
    static DomainIndex index_domains(const std::vector<Domain*>* domains);

    std::vector<ModuleGeneric*>* modules_;  // borrowed: the interpreter's list
    Program* program_ = nullptr;            // borrowed, only while check runs
    // The loaded modules followed by the program's: the worlds a belief of the program may name.
    // Kept until the next check, since the belief reads it until it has reasoned.
    std::vector<ModuleGeneric*> visible_modules_;
    // Names of the program's action modules in declaration order, only while check runs.
    std::vector<std::string> action_names_;
    // Name lookups of the running check or query check.
    std::unique_ptr<LookupIndex> index_;
};

}  // namespace Morvel
