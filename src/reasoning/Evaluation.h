// Expression evaluation: answering an expression tree bottom-up as a Result, ranging quantifiers
// over the constants of domains, and checking lists of constraints.
#pragma once

#include <cstddef>
#include <vector>

#include "model/Fact.h"
#include "reasoning/Result.h"

namespace Morvel {

class Domain;
class Expression;
class ModuleGeneric;
class QuantifierEntry;

/// Evaluates the expression with the initial context (a closed result with one true row).
/// module is the module the expression belongs to (null for a query at the prompt), modules the
/// interpreter's list of all modules, domains the domains quantifiers may range over (null for a
/// query). Sets rating to the goal rating of the expression.
Result evaluate_expression_global(Expression* expression, ModuleGeneric* module,
                                  std::vector<ModuleGeneric*>* modules,
                                  std::vector<Domain*>* domains, int& rating);

/// The recursive worker: the rows of context bind the variables of literals of internal and
/// external modules.
Result evaluate_expression_global_internal(Expression* expression, ModuleGeneric* module,
                                           std::vector<ModuleGeneric*>* modules,
                                           const Result& context, std::vector<Domain*>* domains,
                                           int& rating);

/// Evaluates the quantifiers from position index on over the body result: each quantified
/// variable ranges over the true or inconsistent constants of its domain, as answered by the
/// modules holding that domain (only the module named like module when one is given). With all
/// quantifiers bound, the answer is the body restricted to the bindings and projected onto its
/// free variables. values (the accepted truth values) is applied by the caller, not here.
Result check_single_valuation(std::vector<QuantifierEntry*>* quantifiers, std::size_t index,
                              const Result& body, Bindings& bindings, std::vector<Value*>* values,
                              std::vector<Domain*>* domains, std::vector<ModuleGeneric*>* modules,
                              ModuleGeneric* module);

/// Makes every row of the result true or false by the truth-value set's membership test
/// (Logic::selects).
void apply_set_test(Result& result, const std::string& set);

/// The answer of a computed (internal or external) module to the literal with the bindings
/// substituted: the first truth value of its answer. Within a model computation a question asked
/// before is answered as it was then (ComputedAnswers).
logic_type ask_computed_once(ModuleGeneric* computed, const Fact* literal,
                             const Bindings& bindings);

/// Asks a computed (internal or external) module, which answers only literals whose arguments
/// are bound: the context rows that hold (true or inconsistent), projected onto the literal's
/// variables, supply the bindings, and the module is asked once per distinct projected row, in
/// content order. The answer holds, for each such row, the bound values with the module's truth
/// value. A variable the context does not hold reaches the module unbound (the math module then
/// raises its numeric-read error) and stands as the unknown truth constant in the answer's row.
/// No holding row gives the empty result.
Result ask_computed_module(ModuleGeneric* computed, Fact* literal, const Result& context);

/// True when every constraint holds: no row false or inconsistent and at least one row true.
/// While busy is set the check passes at once; the check sets it while it runs, so constraints
/// that ask the module they belong to do not recurse into this check again.
bool check_constraints(std::vector<Expression*>* constraints, bool& busy,
                       std::vector<Domain*>* domains, std::vector<ModuleGeneric*>* modules,
                       ModuleGeneric* module);

}  // namespace Morvel
