// What the grammar actions build, production by production.
#include "frontend/GrammarActions.h"

#include <algorithm>

#include "base/Debug.h"
#include "base/Exception.h"
#include "frontend/Program.h"
#include "frontend/Scanner.h"
#include "model/Constraints.h"
#include "model/Domain.h"
#include "model/Fact.h"
#include "model/FactList.h"
#include "model/Relation.h"
#include "model/Rule.h"
#include "model/Value.h"
#include "modules/ModuleBelief.h"
#include "modules/ModuleGroup.h"
#include "planning/ModuleAction.h"
#include "planning/ModuleProblem.h"
#include "reasoning/ModuleLocal.h"

namespace Morvel {

namespace {

// Deeper expressions and belief-world paths are refused: printing, checking, evaluating and
// freeing them recurse once per level, and no real program comes near this.
constexpr std::size_t MAX_NESTING = 100000;
// A written path is rebuilt whole at every as-operator, so its bound is lower.
constexpr std::size_t MAX_PATH_NESTING = 10000;

[[noreturn]] void refuse_nesting() {
    throw new Exception("Expression nested more than " + std::to_string(MAX_NESTING) +
                        " levels deep!\n");
}

}  // namespace

void check_parse_depth(std::size_t stack_size) {
    // Every nesting level takes at most four places on the parser's stack (a conditional action:
    // its condition, "=>", its action and "/"), so input past this bound is nested deeper than
    // any expression may be and is refused before anything of it is built.
    if (stack_size > 4 * MAX_NESTING + 1000) refuse_nesting();
}

namespace {

// Refuses an expression nested too deeply (it is registered, so the failed parse frees it).
Expression* bounded(Expression* expression) {
    if (expression->get_depth() > MAX_NESTING) refuse_nesting();
    return expression;
}

// The number of as-operators nested in a written belief-world path.
std::size_t path_depth(const std::string& path) {
    std::size_t depth = 0, deepest = 0;
    for (char c : path) {
        if (c == '<') deepest = std::max(deepest, ++depth);
        if (c == '>' && depth > 0) --depth;
    }
    return deepest;
}

// Untagged objects are freed by these after a syntax error.
void destroy_condition(void* object) {
    delete static_cast<BooleanExpression*>(object);
}
void destroy_whens(void* object) {
    delete static_cast<std::vector<BooleanExpression*>*>(object);
}
void destroy_expression(void* object) {
    delete static_cast<Expression*>(object);
}

// A term expression over a registered literal.
Expression* term_of(Fact* literal) {
    return bounded(registered(new Expression(TERM_EXPR, nullptr, nullptr, literal), EXPRESSION));
}

// A registered list holding one registered value made from text.
std::vector<Value*>* list_of_text_value(const std::string& text) {
    auto* list = new_list<Value*>(VALUE_VECTOR);
    list->push_back(registered(new Value(text), VALUE));
    return list;
}

// The always-true literal math.logic_value(true).
Fact* always_true_literal() {
    return registered(new Fact("math", "logic_value", list_of_text_value("true"), true, false),
                      FACT);
}

}  // namespace

void set_line(parser_line& line, int kind, const std::string& text, bool flag) {
    line.kind = kind;
    line.text = text;
    line.flag = flag;
    line.fact = nullptr;
    line.program = nullptr;
}

std::string text_of(const Value* token) {
    return token->get_value_string();
}

Value* token_value(Value* token) {
    // The token was scanned a moment ago: a value token is read ahead at most once.
    constexpr std::size_t RECENT = 4;
    const std::size_t end = toDelete.size();
    for (std::size_t back = 1; back <= RECENT && back <= end; ++back) {
        std::unique_ptr<Value>& held = toDelete[end - back];
        if (held.get() == token) return registered(held.release(), VALUE);
    }
    return registered(new Value(token), VALUE);
}

Program* make_program(std::vector<ModuleGeneric*>* modules) {
    return registered(new Program(modules), PROGRAM);
}

Expression* make_world_query(Value* path, Expression* expression) {
    Expression* term = term_of(make_path_literal(path, expression, true));
    term->set_module("BEL");
    return term;
}

namespace {

// The rows of the facts parsed so far in the module being parsed, and the arguments of the fact
// being parsed (tokens, borrowed from the scanner's list).
std::unique_ptr<FactList> fact_rows;
std::vector<Value*> fact_arguments;

bool facts_as_rows() {
    return !is_debug_enabled(DEBUG_DISPOSABLE);
}

// Frees the tokens of a fact stored as a row, so that a long list of facts does not keep every
// token until the parse ends. They are the latest tokens with a value, in order, but for one
// token the parser may have read ahead; anything else leaves them to the end of the parse.
void release_fact_tokens(const Value* relation, const std::vector<Value*>& arguments) {
    const std::size_t count = arguments.size() + 1;
    const std::size_t end = toDelete.size();
    for (std::size_t ahead = 0; ahead <= 1; ++ahead) {
        if (count + ahead > end) return;
        const std::size_t first = end - ahead - count;
        if (toDelete[first].get() != relation) continue;
        for (std::size_t i = 0; i < arguments.size(); ++i) {
            if (toDelete[first + 1 + i].get() != arguments[i]) return;
        }
        toDelete.erase(toDelete.begin() + static_cast<std::ptrdiff_t>(first),
                       toDelete.begin() + static_cast<std::ptrdiff_t>(first + count));
        return;
    }
}

}  // namespace

std::vector<Value*>* start_fact_values(Value* token) {
    if (!facts_as_rows()) return list_with(VALUE_VECTOR, token_value, token);
    fact_arguments.clear();
    fact_arguments.push_back(token);
    return &fact_arguments;
}

std::vector<Value*>* extend_fact_values(std::vector<Value*>* values, Value* token) {
    if (!facts_as_rows()) return append(values, token_value(token));
    values->push_back(token);
    return values;
}

Fact* make_fact(Value* relation, std::vector<Value*>* arguments, bool positive) {
    if (!facts_as_rows()) return make_literal("", relation, arguments, positive);
    if (fact_rows == nullptr) fact_rows = std::make_unique<FactList>();
    fact_rows->add(text_of(relation), *arguments, positive ? TRUE : FALSE);
    release_fact_tokens(relation, *arguments);
    arguments->clear();
    return nullptr;
}

std::vector<Fact*>* append_fact(std::vector<Fact*>* facts, Fact* fact) {
    return fact == nullptr ? facts : append(facts, fact);
}

void discard_fact_rows() {
    fact_rows.reset();
    fact_arguments.clear();
}

ModuleGeneric* make_local_module(Value* name, Constraints* constraints,
                                 std::vector<Domain*>* domains, std::vector<Relation*>* relations,
                                 std::vector<Rule*>* rules, std::vector<Fact*>* facts) {
    auto* module =
        registered(new ModuleLocal(text_of(name), constraints, domains, relations, rules, facts),
                   MODULE_LOCAL);
    if (fact_rows != nullptr) {
        module->set_facts(std::move(*fact_rows));
        fact_rows.reset();
    }
    return module;
}

Constraints* make_constraints(std::vector<Expression*>* hard, std::vector<Expression*>* soft) {
    return registered(new Constraints(hard, soft), CONSTRAINTS);
}

Domain* make_domain(const std::string& name, int type) {
    return registered(new Domain(name, static_cast<variable_type>(type)), DOMAIN_suf);
}

Domain* make_domain_reference(Value* name) {
    return make_domain(text_of(name), INVALID);
}

Domain* make_type_domain(int type) {
    return registered(new Domain(static_cast<variable_type>(type)), DOMAIN_suf);
}

Relation* make_relation(Value* name, std::vector<Domain*>* parameters) {
    return registered(new Relation(text_of(name), parameters, ""), RELATION);
}

Rule* make_rule(Fact* head, std::vector<std::vector<Fact*>*>* body) {
    return registered(new Rule(head, body), RULE);
}

Rule* make_bodiless_rule(Fact* head) {
    // The body's lists are registered before the literal they hold, as for any other body.
    auto* body = new_list<std::vector<Fact*>*>(FACT_VECTOR_VECTOR);
    auto* disjunct = new_list<Fact*>(FACT_VECTOR);
    body->push_back(disjunct);
    disjunct->push_back(always_true_literal());
    return make_rule(head, body);
}

Fact* make_literal(const std::string& module, Value* relation, std::vector<Value*>* arguments,
                   bool positive) {
    return registered(new Fact(module, text_of(relation), arguments, positive, !positive), FACT);
}

std::vector<std::vector<Fact*>*>* start_body(Fact* literal) {
    auto* body = new_list<std::vector<Fact*>*>(FACT_VECTOR_VECTOR);
    auto* disjunct = new_list<Fact*>(FACT_VECTOR);
    disjunct->push_back(literal);
    body->push_back(disjunct);
    return body;
}

std::vector<std::vector<Fact*>*>* extend_disjunct(std::vector<std::vector<Fact*>*>* body,
                                                  Fact* literal) {
    body->back()->push_back(literal);
    return body;
}

std::vector<std::vector<Fact*>*>* add_disjunct(std::vector<std::vector<Fact*>*>* body,
                                               Fact* literal) {
    return append(body, append(new_list<Fact*>(FACT_VECTOR), literal));
}

Fact* with_set(Fact* literal, std::vector<Value*>* set) {
    literal->set_set(set);
    return literal;
}

Fact* make_world_literal(Value* path, Value* relation, std::vector<Value*>* arguments,
                         bool positive) {
    Expression* inner = term_of(make_literal("", relation, arguments, true));
    return make_path_literal(path, inner, positive);
}

Fact* make_belief_literal(const std::string& world, Expression* expression, bool positive) {
    return registered(new Fact("BEL", world, expression, positive, !positive), FACT);
}

Fact* make_path_literal(Value* path, Expression* expression, bool positive) {
    // The literal that takes the path's text is registered before the path is withdrawn.
    Fact* literal = make_belief_literal(text_of(path), expression, positive);
    take_path(path);
    return literal;
}

Fact* negated(Fact* literal) {
    literal->set_value(FALSE);
    return literal;
}

Fact* make_bel_literal(const std::string& path, Expression* expression) {
    Fact* literal = registered(new Fact("BEL", path, expression, true, false), FACT);
    literal->set_bel_free_query(false);
    return literal;
}

Value* make_path(Value* world) {
    return registered(new Value(text_of(world)), VALUE);
}

Value* join_paths(Value* left, Value* right) {
    const std::string left_text = take_path(left);
    const std::string right_text = take_path(right);
    if (std::max(path_depth(left_text), path_depth(right_text)) + 1 > MAX_PATH_NESTING) {
        throw new Exception("Belief world path nested more than " +
                            std::to_string(MAX_PATH_NESTING) + " levels deep!\n");
    }
    return registered(new Value("<" + left_text + "," + right_text + ">"), VALUE);
}

std::string take_path(Value* path) {
    std::string text = text_of(path);
    removeFromDelete(path, VALUE);
    delete path;
    return text;
}

std::vector<QuantifierEntry*>* add_quantifier(std::vector<QuantifierEntry*>* list,
                                              const std::string& kind, Value* variable,
                                              Value* domain) {
    if (list == nullptr) list = new_list<QuantifierEntry*>(QUANTIFIERS_VECTOR);
    auto* entry = new QuantifierEntry(kind, text_of(variable), text_of(domain));
    return append(list, registered(entry, QUANTIFIER_ENTRY));
}

Expression* make_simple_relation(Value* relation, std::vector<Value*>* arguments) {
    Expression* term = term_of(make_literal("", relation, arguments, true));
    term->set_simple_relation_flag(true);
    return term;
}

Expression* make_term(const std::string& module, Value* relation, std::vector<Value*>* arguments,
                      std::vector<Value*>* set) {
    Fact* literal = make_literal(module, relation, arguments, true);
    if (set != nullptr) literal->set_set(set);
    return term_of(literal);
}

Expression* make_quantified(std::vector<QuantifierEntry*>* quantifiers, Expression* body,
                            std::vector<Value*>* set) {
    if (set == nullptr) set = list_of_text_value("true");
    auto* entry = registered(new ConstraintEntry(quantifiers, body, set), CONSTRAINT_ENTRY);
    return bounded(registered(new Expression(entry), EXPRESSION));
}

Expression* make_bel_term(Fact* literal, std::vector<Value*>* set) {
    if (set != nullptr) literal->set_set(set);
    Expression* term = term_of(literal);
    term->set_module("BEL");
    return term;
}

Expression* make_binary(expression_type type, Expression* left, Expression* right) {
    return bounded(registered(new Expression(type, left, right), EXPRESSION));
}

ModuleGeneric* make_group(Value* name, std::vector<Domain*>* domains,
                          std::vector<Relation*>* relations, std::vector<BooleanExpression*>* whens,
                          std::vector<std::string>* members) {
    auto* group =
        registered(new ModuleGroup(text_of(name), domains, relations, members), MODULE_GROUP);
    // The group owns its conditions from here on, even while a failed parse is freed.
    group->add_whens((*whens)[1], (*whens)[2], (*whens)[0]);
    for (BooleanExpression* condition : *whens) removeUntaggedFromDelete(condition);
    removeUntaggedFromDelete(whens);
    delete whens;
    return group;
}

std::vector<BooleanExpression*>* make_whens(BooleanExpression* inconsistent_when,
                                            BooleanExpression* true_when,
                                            BooleanExpression* false_when) {
    auto* whens = new std::vector<BooleanExpression*>{inconsistent_when, true_when, false_when};
    addUntaggedToDelete(whens, destroy_whens);
    return whens;
}

BooleanExpression* make_condition(Element_Type type, int data) {
    auto* condition = new BooleanExpression();
    condition->add_element(type, data);
    addUntaggedToDelete(condition, destroy_condition);
    return condition;
}

BooleanExpression* combine_condition(BooleanExpression* left, BooleanExpression* right,
                                     Element_Type type, int data) {
    // The entries of the smaller operand move into the larger one's object, so that the long
    // chains the grammar builds to the right are not copied at every step.
    BooleanExpression* kept = left;
    BooleanExpression* merged = right;
    if (left->size() < right->size()) {
        right->prepend_boolean_expression(*left);
        kept = right;
        merged = left;
    } else {
        left->add_boolean_expression(*right);
    }
    removeUntaggedFromDelete(merged);
    delete merged;
    kept->add_element(type, data);
    return kept;
}

std::vector<std::string>* add_name(std::vector<std::string>* list, Value* name) {
    return add_name(list, text_of(name));
}

std::vector<std::string>* add_name(std::vector<std::string>* list, const std::string& name) {
    if (list == nullptr) list = new_list<std::string>(MEMBERS_VECTOR);
    list->push_back(name);
    return list;
}

ModuleGeneric* make_belief(Value* name, Constraints* constraints,
                           std::vector<std::string>* worlds) {
    return registered(new ModuleBelief(text_of(name), constraints, worlds), MODULE_BELIEF);
}

ModuleGeneric* make_action(Value* name, std::vector<Value*>* parameters, Expression* precondition,
                           std::vector<Rule*>* add, std::vector<Rule*>* remove,
                           Expression* composite) {
    return registered(
        new ModuleAction(text_of(name), parameters, precondition, add, remove, composite),
        MODULE_ACTION);
}

Expression* make_default_precondition() {
    return term_of(always_true_literal());
}

Expression* make_composition(expression_type type, Expression* left, Expression* right) {
    // Compositions carry no tag. Each stays listed for a failed parse even once a parent or the
    // action holds it, since nothing frees its parts while the registry frees a failed parse.
    auto* composition = new Expression(type, left, right);
    addUntaggedToDelete(composition, destroy_expression);
    return bounded(composition);
}

Expression* make_conditional(Expression* condition, Expression* then_action,
                             Expression* else_action) {
    auto* conditional = new Expression(IMPLICATION_EXPR, condition, then_action, else_action);
    addUntaggedToDelete(conditional, destroy_expression);
    return bounded(conditional);
}

ModuleGeneric* make_problem(Value* name, std::vector<std::string>* beliefs,
                            std::vector<std::string>* actions, Expression* goal, Value* depth,
                            std::vector<std::string>* heuristics) {
    auto* problem = new ModuleProblem(text_of(name), beliefs, actions, goal, depth->get_value_int(),
                                      heuristics);
    return registered(problem, MODULE_PROBLEM);
}

std::vector<std::string>* add_heuristic(std::vector<std::string>* list, Value* heuristic) {
    list = add_name(list, text_of(heuristic));
    removeFromDelete(heuristic, VALUE);
    delete heuristic;
    return list;
}

Value* make_heuristic(const std::string& name) {
    return registered(new Value(name), VALUE);
}

}  // namespace Morvel
