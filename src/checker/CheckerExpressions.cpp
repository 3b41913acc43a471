// Checker: the checks inside modules (arguments, rules, facts, constraints, belief literals,
// composite actions) and of queries typed at the prompt.
#include "checker/Checker.h"

#include <string>

#include "base/Exception.h"
#include "model/AsExpr.h"
#include "model/Constraints.h"
#include "model/Domain.h"
#include "model/Expression.h"
#include "model/Fact.h"
#include "model/Relation.h"
#include "model/Rule.h"
#include "planning/ModuleAction.h"
#include "reasoning/ModuleGeneric.h"

namespace Morvel {

namespace {

// Literals whose module is exactly this name are belief literals: their relation text names the
// worlds, and their belief parameters hold an expression that is checked against each of those
// worlds.
const char* const BEL_MODULE = "BEL";

}  // namespace

// Counts first, then each argument by position. A variable is recorded in declared when that set
// is given, and it is typed in table with the domain type of its position, where the first use
// wins. A constant must have exactly the domain's type. Example: domains (int, string) with
// arguments (X, 3) types X as int and then throws at position 2, because 3 is not a string.
void Checker::check_parameters(const std::string& place, const std::string& relation,
                               const std::string& module, const std::vector<Domain*>& domains,
                               const std::vector<Value*>& arguments, VariableTable* table,
                               DeclaredSet* declared) const {
    // The count check comes before any argument is looked at, so a mismatch records no variable at
    // all.
    if (domains.size() != arguments.size()) {
        throw new Exception("Wrong number of parameters specified in module " + place +
                            " for relation " + relation + " from module " + module + "!\n");
    }
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const Value* argument = arguments[i];
        const variable_type expected = domains[i]->get_type();
        if (argument->get_type() == VARIABLE) {
            const std::string& name = argument->text();
            if (declared != nullptr) declared->insert(name);
            if (table == nullptr) continue;
            // emplace leaves a known name untouched; added is false exactly when the name was seen
            // before, and only then are the two types compared.
            const auto [entry, added] = table->emplace(name, expected);
            if (!added && entry->second != expected) {
                throw new Exception("Variable " + name + " was previously declared as " +
                                    variable_type2string(entry->second) + " (now in module " +
                                    place + " is " + variable_type2string(expected) + ")" +
                                    " in relation " + relation + " from module " + module + "!\n");
            }
        } else if (argument->get_type() != expected) {
            throw new Exception("Error in modue " + place + ". Parameter number " +
                                std::to_string(i + 1) + " should have type " +
                                variable_type2string(expected) + " not " +
                                variable_type2string(argument->get_type()) + " in relation " +
                                relation + " from module " + module + "!\n");
        }
    }
}

// Only local and belief modules may hold rules. The head is typed against the module's own
// relation. Each OR-branch of the body is then checked on its own, so every head variable must
// appear in every branch.
void Checker::check_rule(ModuleGeneric* module, const Rule* rule, const std::string& place,
                         const VariableTable* outer) {
    const int type = module->get_module_type();
    if (type != MODULE_LOCAL_T && type != MODULE_BELIEF_T) {
        throw new Exception("Module " + module->get_name() +
                            " does not provide information about relations!\n");
    }
    const Fact* head = rule->get_head();
    const Relation* head_relation = relation_of(module, head->get_relation());
    // This arity test gives a head-specific message before check_parameters would report the
    // mismatch in its general words.
    if (head_relation->get_params()->size() != head->get_params()->size()) {
        throw new Exception("Wrong number of parameters passed for relation " +
                            head->get_relation() + " in module " + place + "!\n");
    }
    VariableTable head_table;
    // No declared set is passed, so a variable that appears only in the head is not bound. The
    // check after each branch then demands that the body binds it.
    check_parameters(place, head_relation->get_name(), module->get_name(),
                     *head_relation->get_params(), *head->get_params(), &head_table, nullptr);

    for (const std::vector<Fact*>* branch : *rule->get_body()) {
        // Head variables keep their head types; the outer variables count as already met.
        VariableTable table = head_table;
        DeclaredSet declared;
        if (outer != nullptr) {
            for (const auto& [name, variable] : *outer) {
                table.emplace(name, variable);
                declared.insert(name);
            }
        }
        for (const Fact* literal : *branch) {
            // The worlds come from the relation text. check_bel adds the variables the belief
            // expression binds to both declared and table.
            if (literal->get_module() == BEL_MODULE) {
                const auto worlds = worlds_of(literal->get_relation());
                check_bel(place, literal->get_bel_params(), &declared, table, worlds.get());
                continue;
            }
            // An empty module name refers to the rule's own module.
            ModuleGeneric* target = literal->get_module().empty()
                                        ? module
                                        : require_module(literal->get_module(), false);
            const Relation* relation = relation_of(target, literal->get_relation());
            // The test compares the module name as written, so it applies when the literal names
            // its own module explicitly.
            if (literal->is_set_query() && literal->get_module() == module->get_name()) {
                throw new Exception("Fact " + literal->get_module() + "." +
                                    literal->get_relation() +
                                    " with a set query (in {...}) is asking for a relation "
                                    "within its module!\n");
            }
            check_parameters(place, literal->get_relation(), target->get_name(),
                             *relation->get_params(), *literal->get_params(), &table, &declared);
        }
        // The table is ordered, so the first unbound name in alphabetical order is the one
        // reported. Example: head p(X, Y) with the branch q(X) throws for Y.
        for (const auto& entry : table) {
            if (declared.count(entry.first) == 0) {
                throw new Exception("Variable '" + entry.first + "' defined in rule's '" +
                                    head->get_relation() + "' head in module '" + place +
                                    "' is not defined in one of the OR-branches in body!\n");
            }
        }
    }
}

// A fresh table per fact means one variable used at two positions of different types throws.
// Binding does not matter for facts, so no declared set is kept.
void Checker::check_fact(ModuleGeneric* module, const Fact* fact) const {
    const Relation* relation = relation_of(module, fact->get_relation());
    VariableTable table;
    check_parameters(module->get_name(), fact->get_relation(), module->get_name(),
                     *relation->get_params(), *fact->get_params(), &table, nullptr);
}

// The domains are indexed once for all expressions. Each top-level constraint starts with an empty
// table, so variable types do not carry from one constraint to the next. A null or empty list
// returns before any indexing is done.
void Checker::check_constraints(const std::string& module, const std::string& place,
                                const std::vector<Expression*>* expressions,
                                const std::vector<Domain*>* domains) {
    if (expressions == nullptr || expressions->empty()) return;
    const DomainIndex index = index_domains(domains);
    for (const Expression* expression : *expressions) {
        VariableTable table;
        check_constraints_recursive(expression, table, module, place, index);
    }
}

void Checker::check_constraints_recursive(const Expression* expression, VariableTable& table,
                                          const std::string& module, const std::string& place,
                                          const DomainIndex& domains) {
    if (expression == nullptr) return;
    switch (expression->get_type()) {
        case OR_EXPR: {
            // Nothing typed in one side of a disjunction is known in the other or after it.
            VariableTable left = table;
            check_constraints_recursive(expression->get_left_expression(), left, module, place,
                                        domains);
            VariableTable right = table;
            check_constraints_recursive(expression->get_right_expression(), right, module, place,
                                        domains);
            break;
        }
        // A negation shares the caller's table, so a variable typed inside it stays typed after
        // it.
        case NEGATION_EXPR:
            check_constraints_recursive(expression->get_left_expression(), table, module, place,
                                        domains);
            break;
        case QUANTIFIED_EXPR: {
            const ConstraintEntry* entry = expression->get_quantified_entry();
            // The quantified variables live only in this copy, so they are visible in the body and
            // nowhere after it.
            VariableTable scope = table;
            declare_quantified(*entry, scope, module, place, domains);
            check_constraints_recursive(entry->get_body(), scope, module, place, domains);
            break;
        }
        case TERM_EXPR:
            check_constraint_literal(expression->get_term(), table, module, place);
            break;
        // Both sides share one table, so a variable typed on the left fixes its type on the right.
        case AND_EXPR:
        case IMPLICATION_EXPR:
            check_constraints_recursive(expression->get_left_expression(), table, module, place,
                                        domains);
            check_constraints_recursive(expression->get_right_expression(), table, module, place,
                                        domains);
            break;
        default:
            // The message really ends in the two characters "/n".
            throw new Exception("Unexpected operand used in " + place + "/n");
    }
}

// The domain is found by name in the index, and every domain of that name adds the quantifier's
// variable with its own type. Thus a variable that is already in scope, or a domain name listed
// twice (two types under one name), makes emplace fail and throws.
void Checker::declare_quantified(const ConstraintEntry& entry, VariableTable& scope,
                                 const std::string& module, const std::string& place,
                                 const DomainIndex& domains) {
    for (const QuantifierEntry* quantifier : *entry.get_quantifiers()) {
        const auto found = domains.find(quantifier->get_domain());
        if (found == domains.end()) {
            throw new Exception("Domain '" + quantifier->get_domain() + "' used in " + place +
                                " of module '" + module + "' does not exist in that module!\n");
        }
        for (const variable_type type : found->second) {
            if (!scope.emplace(quantifier->get_id(), type).second) {
                throw new Exception("Variable '" + quantifier->get_id() +
                                    "' used multiple times (possibly redeclared) in " + place +
                                    " of module '" + module + "'!\n");
            }
        }
    }
}

void Checker::check_constraint_literal(const Fact* literal, VariableTable& table,
                                       const std::string& module, const std::string& place) {
    // Here the module name is passed as the place, and no declared set is given, so only the types
    // of the variables are recorded.
    if (literal->get_module() == BEL_MODULE) {
        const auto worlds = worlds_of(literal->get_relation());
        check_bel(module, literal->get_bel_params(), nullptr, table, worlds.get());
        return;
    }
    // An empty module name resolves to the constraint's own module; the error message shows the
    // name as it was written.
    ModuleGeneric* target =
        find_module(literal->get_module().empty() ? module : literal->get_module(), false);
    if (target == nullptr) {
        throw new Exception("Module '" + literal->get_module() + "' used in " + place +
                            " of module '" + module + "' does not exist!\n");
    }
    const Relation* relation = relation_of(target, literal->get_relation());
    check_parameters(place, literal->get_relation(), target->get_name(), *relation->get_params(),
                     *literal->get_params(), &table, nullptr);
}

// Terms and quantified parts go to check_bel_recursively, which checks them against the worlds.
// Node types that are not listed are passed over without a check.
void Checker::check_bel(const std::string& place, const Expression* expression,
                        DeclaredSet* declared, VariableTable& table, const AsExpr* worlds) {
    if (expression == nullptr) return;
    switch (expression->get_type()) {
        case OR_EXPR: {
            // Only what both sides bind is bound after the disjunction.
            VariableTable left_table = table;
            VariableTable right_table = table;
            DeclaredSet left_declared;
            DeclaredSet right_declared;
            // Each side gets its own declared set even when the caller passed none, so that the
            // intersection below can still be computed.
            check_bel(place, expression->get_left_expression(), &left_declared, left_table, worlds);
            check_bel(place, expression->get_right_expression(), &right_declared, right_table,
                      worlds);
            // Example: the left side binds X and Y and the right side binds only X. Then only X
            // counts as bound after the disjunction.
            if (declared != nullptr) {
                for (const std::string& name : left_declared) {
                    if (right_declared.count(name) != 0) declared->insert(name);
                }
            }
            for (const auto& [name, type] : left_table) {
                // The left side's type is kept. emplace does not replace a name the caller already
                // had.
                if (right_table.count(name) != 0) table.emplace(name, type);
            }
            break;
        }
        // A negation shares the caller's sets, so the variables bound inside it count as bound
        // afterwards.
        case NEGATION_EXPR:
            check_bel(place, expression->get_left_expression(), declared, table, worlds);
            break;
        case QUANTIFIED_EXPR:
        case TERM_EXPR:
            check_bel_recursively(place, worlds, expression, declared, table);
            break;
        case AND_EXPR:
        case IMPLICATION_EXPR:
            check_bel(place, expression->get_left_expression(), declared, table, worlds);
            check_bel(place, expression->get_right_expression(), declared, table, worlds);
            break;
        default:
            break;
    }
}

// An as-node checks the same node against both of its operands, sharing one table and one declared
// set. So a literal over several worlds must fit each world's relation, and each variable must
// have the same type in all of them.
void Checker::check_bel_recursively(const std::string& place, const AsExpr* worlds,
                                    const Expression* node, DeclaredSet* declared,
                                    VariableTable& table) {
    if (worlds == nullptr) return;
    if (worlds->is_as) {
        check_bel_recursively(place, worlds->left_operand, node, declared, table);
        check_bel_recursively(place, worlds->right_operand, node, declared, table);
        return;
    }
    // A world that is not found throws here, even when the node would use none of its relations.
    ModuleGeneric* world = require_module(worlds->world_name, false);
    if (node->get_type() == TERM_EXPR) {
        const Fact* literal = node->get_term();
        const Relation* relation = relation_of(world, literal->get_relation());
        check_parameters(place, literal->get_relation(), world->get_name(), *relation->get_params(),
                         *literal->get_params(), &table, declared);
        return;
    }
    // A quantified node is checked like a constraint of the world itself, against an index of that
    // world's domains that is built for each call.
    check_constraints_recursive(node, table, world->get_name(), "BEL expression",
                                index_domains(world->get_domains()));
}

// Only the structure is checked: the implication conditions are checked as constraints over the
// environment, and the called actions must exist with the right argument count. The types of a
// called action's arguments are not checked here.
void Checker::check_composite(const Expression* expression, const std::string& action,
                              ModuleGeneric* environment) {
    if (expression == nullptr) return;
    switch (expression->get_type()) {
        case IMPLICATION_EXPR: {
            // Each precondition starts with an empty table, so variables do not carry into the
            // branches or between conditions.
            VariableTable table;
            check_constraints_recursive(expression->get_left_expression(), table,
                                        environment->get_name(),
                                        "'" + action + "' (action's preconditions)",
                                        index_domains(environment->get_domains()));
            check_composite(expression->get_right_expression(), action, environment);
            // A missing else branch is null and returns at the top of the recursive call.
            check_composite(expression->get_else_expression(), action, environment);
            break;
        }
        case TERM_EXPR: {
            const Fact* literal = expression->get_term();
            const std::string& name = literal->get_relation();
            ModuleGeneric* called = require_module(name, false);
            if (called->get_module_type() != MODULE_ACTION_T) {
                throw new Exception("Module '" + name +
                                    "' not being an action used in composite expression in "
                                    "action " +
                                    action + "\n");
            }
            // The cast relies on the module type that was tested just above.
            const std::size_t expected = static_cast<ModuleAction*>(called)->get_args()->size();
            const std::size_t given = literal->get_params()->size();
            if (expected != given) {
                throw new Exception("Action '" + name + "' expects " + std::to_string(expected) +
                                    " arguments but " + std::to_string(given) +
                                    " given - in composite expression of action " + action + "\n");
            }
            break;
        }
        case PARALLEL_EXPR:
        case SEQUENTIAL_EXPR:
            check_composite(expression->get_left_expression(), action, environment);
            check_composite(expression->get_right_expression(), action, environment);
            break;
        default:
            // This message has no line break of its own.
            throw new Exception(
                "Allowed relations between actions in composite expression are '||', ';' and "
                "'=>'. Unexpected operator found in composite action " +
                action);
    }
}

// Compound nodes copy the root's module text into their children before recursing into them, so
// every node ends up with the root's text. Only term leaves are actually checked.
void Checker::check_expression(Expression* expression) {
    if (expression == nullptr) return;
    // Each recursive call opens its own scope. Only the outermost one builds the index, and it
    // drops that index when it ends; the inner ones find an index active and build nothing.
    IndexScope scope(*this);
    switch (expression->get_type()) {
        case QUANTIFIED_EXPR:
            throw new Exception(
                "Quantified expression found without module context. This is not allowed due to "
                "a lack of possibility of domain validation.\n");
        case TERM_EXPR:
            check_query(expression->get_term());
            break;
        case NEGATION_EXPR:
            expression->get_left_expression()->set_module(expression->get_module());
            check_expression(expression->get_left_expression());
            break;
        case AND_EXPR:
        case OR_EXPR:
        case IMPLICATION_EXPR:
            expression->get_left_expression()->set_module(expression->get_module());
            check_expression(expression->get_left_expression());
            expression->get_right_expression()->set_module(expression->get_module());
            check_expression(expression->get_right_expression());
            break;
        default:
            break;  // compositions of actions are not queries and need no check
    }
}

void Checker::check_query(const Fact* literal) {
    if (literal->get_module().empty()) {
        throw new Exception("Empty module reference found in the query! This is not permitted.\n");
    }
    // The module is required before the belief test, so BEL itself must be a module that can be
    // found.
    ModuleGeneric* module = require_module(literal->get_module(), false);
    // A fresh table per literal means the variables of different conjuncts of a query are typed
    // independently.
    VariableTable table;
    if (literal->get_module() == BEL_MODULE) {
        const auto worlds = worlds_of(literal->get_relation());
        check_bel(BEL_MODULE, literal->get_bel_params(), nullptr, table, worlds.get());
        return;
    }
    const Relation* relation = relation_of(module, literal->get_relation());
    // The literal's module serves as both the place and the module in any message.
    check_parameters(literal->get_module(), literal->get_relation(), literal->get_module(),
                     *relation->get_params(), *literal->get_params(), &table, nullptr);
}

}  // namespace Morvel
