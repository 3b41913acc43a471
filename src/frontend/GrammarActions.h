// Helpers of the grammar actions: each builds what one production yields and registers it, so
// that a syntax error can free everything a parse built.
#pragma once

#include <string>
#include <vector>

#include "frontend/Disposable.h"
#include "frontend/ParserLine.h"
#include "model/Expression.h"
#include "modules/BooleanExpression.h"

namespace Morvel {

class Constraints;
class Domain;
class Fact;
class ModuleGeneric;
class Program;
class QuantifierEntry;
class Relation;
class Rule;
class Value;

/// Registers an object under its tag and returns it.
template <typename T>
T* registered(T* object, int tag) {
    addToDelete(object, tag);
    return object;
}

/// A new, registered, empty list.
template <typename T>
std::vector<T>* new_list(int tag) {
    return registered(new std::vector<T>(), tag);
}

/// Appends to a list built by the grammar and returns the list.
template <typename T, typename U>
std::vector<T>* append(std::vector<T>* list, U item) {
    list->push_back(item);
    return list;
}

/// A new registered list holding one element made from the token; the list is registered first.
template <typename Make, typename Token>
auto list_with(int tag, Make make, Token token) {
    using Element = decltype(make(token));
    auto* list = new_list<Element>(tag);
    list->push_back(make(token));
    return list;
}

// line: the fields every kind of line sets.
void set_line(parser_line& line, int kind, const std::string& text = "", bool flag = false);
// The text of an identifier, variable or string token.
std::string text_of(const Value* token);
// value, argument: a token's value, registered. The scanner's list of token values lets go of
// it, so it is not made twice; a value not on that list is copied.
Value* token_value(Value* token);

// program: modules
Program* make_program(std::vector<ModuleGeneric*>* modules);
// query: ( as_expression ) . expression
Expression* make_world_query(Value* path, Expression* expression);

// module: MODULE ID : constraints domains relations rules facts END .
ModuleGeneric* make_local_module(Value* name, Constraints* constraints,
                                 std::vector<Domain*>* domains, std::vector<Relation*>* relations,
                                 std::vector<Rule*>* rules, std::vector<Fact*>* facts);
// constraints: the four forms and the empty one (either list may be null).
Constraints* make_constraints(std::vector<Expression*>* hard, std::vector<Expression*>* soft);
// domain_declaration: type ID .
Domain* make_domain(const std::string& name, int type);
// parameters: ID (a domain named in the module, typed when the program is built)
Domain* make_domain_reference(Value* name);
// parameters: type
Domain* make_type_domain(int type);
// relation_declaration: ID ( parameters ) .
Relation* make_relation(Value* name, std::vector<Domain*>* parameters);

// Facts are stored as rows (FactList) while the parse goes, unless the disposable trace is on:
// a program may state millions of facts, and a parse object per fact would cost many times its
// row. With the trace on, every object of a fact is registered as usual, and the module moves
// its facts to rows once the parse is over (ModuleLocal::get_facts).
// values: value, and values , value: the arguments of a fact. As rows, one list is reused and the
// values are the tokens themselves.
std::vector<Value*>* start_fact_values(Value* token);
std::vector<Value*>* extend_fact_values(std::vector<Value*>* values, Value* token);
// fact_declaration: [NOT] ID ( values ) . -- a registered literal, or null once stored as a row
// of the module being parsed (its tokens are freed then).
Fact* make_fact(Value* relation, std::vector<Value*>* arguments, bool positive);
// fact_declarations: fact_declarations fact_declaration
std::vector<Fact*>* append_fact(std::vector<Fact*>* facts, Fact* fact);
// Drops the rows of a parse that did not reach its module's end.
void discard_fact_rows();

// rule_declaration: rule_head :- relations_list .
Rule* make_rule(Fact* head, std::vector<std::vector<Fact*>*>* body);
// rule_declaration: rule_head .  (the body is the always-true math test)
Rule* make_bodiless_rule(Fact* head);
// rule_head, relation_in_rule, fact_declaration: [NOT] [ID .] ID ( arguments )
Fact* make_literal(const std::string& module, Value* relation, std::vector<Value*>* arguments,
                   bool positive);
// relations_list: relation_in_rule_curly
std::vector<std::vector<Fact*>*>* start_body(Fact* literal);
// relations_list: relations_list , relation_in_rule_curly
std::vector<std::vector<Fact*>*>* extend_disjunct(std::vector<std::vector<Fact*>*>* body,
                                                  Fact* literal);
// relations_list: relations_list | relation_in_rule_curly
std::vector<std::vector<Fact*>*>* add_disjunct(std::vector<std::vector<Fact*>*>* body,
                                               Fact* literal);
// relation_in_rule_curly: relation_in_rule in { logic_list } | relation_in_rule = LOGIC
Fact* with_set(Fact* literal, std::vector<Value*>* set);
// relation_in_rule: [NOT] ( as_expression ) . ID ( arguments )
Fact* make_world_literal(Value* path, Value* relation, std::vector<Value*>* arguments,
                         bool positive);
// relation_in_rule: [NOT] ID . ( expression )
Fact* make_belief_literal(const std::string& world, Expression* expression, bool positive);
// relation_in_rule: [NOT] ( as_expression ) . ( expression ), and the belief literal of every
// other form named by a path: registered first, then the path is withdrawn and destroyed
Fact* make_path_literal(Value* path, Expression* expression, bool positive);
// relation_in_rule: NOT bel
Fact* negated(Fact* literal);
// bel: Bel [ as_expression ] ( expression )
Fact* make_bel_literal(const std::string& path, Expression* expression);
// as_expression: ID
Value* make_path(Value* world);
// as_expression: as_expression AS as_expression
Value* join_paths(Value* left, Value* right);
// The text of a belief-world path, whose value is withdrawn and destroyed.
std::string take_path(Value* path);

// quantifier_list: [quantifier_list] (EXISTS | FORALL) VARIABLE : ID
std::vector<QuantifierEntry*>* add_quantifier(std::vector<QuantifierEntry*>* list,
                                              const std::string& kind, Value* variable,
                                              Value* domain);
// simple_relation: ID ( arguments ) | ID ( )
Expression* make_simple_relation(Value* relation, std::vector<Value*>* arguments);
// expression_entry: [ID .] ID ( arguments ) [in { logic_list } | = LOGIC]
Expression* make_term(const std::string& module, Value* relation, std::vector<Value*>* arguments,
                      std::vector<Value*>* set);
// expression_entry: quantifier_list ( expression ) [in { logic_list } | = LOGIC]
Expression* make_quantified(std::vector<QuantifierEntry*>* quantifiers, Expression* body,
                            std::vector<Value*>* set);
// expression_entry: bel [in { logic_list } | = LOGIC]
Expression* make_bel_term(Fact* literal, std::vector<Value*>* set);
// expression_entry: the connectives and the negation (right is null)
Expression* make_binary(expression_type type, Expression* left, Expression* right);

// group: GROUP ID : domains relations when_info members END .
ModuleGeneric* make_group(Value* name, std::vector<Domain*>* domains,
                          std::vector<Relation*>* relations, std::vector<BooleanExpression*>* whens,
                          std::vector<std::string>* members);
// when_info: inconsitent_when true_when false_when
std::vector<BooleanExpression*>* make_whens(BooleanExpression* inconsistent_when,
                                            BooleanExpression* true_when,
                                            BooleanExpression* false_when);
// bexp5: a number or a counter
BooleanExpression* make_condition(Element_Type type, int data);
// Every two-operand condition: left's entries, right's entries, then the operator.
BooleanExpression* combine_condition(BooleanExpression* left, BooleanExpression* right,
                                     Element_Type type, int data);
// members_list, string_list, heuristics_list: [list] ID .
std::vector<std::string>* add_name(std::vector<std::string>* list, Value* name);
std::vector<std::string>* add_name(std::vector<std::string>* list, const std::string& name);

// belief: BELIEFS ID : constraints worlds END .
ModuleGeneric* make_belief(Value* name, Constraints* constraints, std::vector<std::string>* worlds);

// action: ACTION ID ( arguments ) : preconditions (to_add to_remove | composite) END .
ModuleGeneric* make_action(Value* name, std::vector<Value*>* parameters, Expression* precondition,
                           std::vector<Rule*>* add, std::vector<Rule*>* remove,
                           Expression* composite);
// preconditions: (empty), the always-true math test
Expression* make_default_precondition();
// expression_actions: a || b and a ; b
Expression* make_composition(expression_type type, Expression* left, Expression* right);
// expression_actions: condition => action / action
Expression* make_conditional(Expression* condition, Expression* then_action,
                             Expression* else_action);

// problem: PROBLEM ID : BELIEFS : ... END .
ModuleGeneric* make_problem(Value* name, std::vector<std::string>* beliefs,
                            std::vector<std::string>* actions, Expression* goal, Value* depth,
                            std::vector<std::string>* heuristics);
// heuristics_list_internal: [list] heuristics (the heuristic's value is destroyed)
std::vector<std::string>* add_heuristic(std::vector<std::string>* list, Value* heuristic);
// heuristics: a heuristic's name
Value* make_heuristic(const std::string& name);

/// Refuses the input when the parser's stack is deeper than the nesting any expression may have
/// ("Expression nested more than 100000 levels deep!"). Checked at every reduction, so over-deep
/// input is refused as soon as it is read, before it is built.
void check_parse_depth(std::size_t stack_size);

}  // namespace Morvel
