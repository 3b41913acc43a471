// Expression evaluation over the module list, quantifiers over domain constants, constraint
// checks, and the evaluation of an expression inside one module.
#include "reasoning/Evaluation.h"

#include <algorithm>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "base/Debug.h"
#include "base/Exception.h"
#include "base/Interpreter.h"
#include "base/Interrupt.h"
#include "model/Constraints.h"
#include "model/Domain.h"
#include "model/Expression.h"
#include "reasoning/ComputedAnswers.h"
#include "reasoning/ModuleGeneric.h"
#include "reasoning/Valuation.h"

namespace Morvel {

namespace {

bool evaluation_traced() {
    return is_debug_enabled(DEBUG_EVALUATION);
}

bool constraints_traced() {
    return is_debug_enabled(DEBUG_CONSTRAINTS);
}

// Results appear in traces with type suffixes and with their unknown rows.
std::string traced(const Result& result) {
    return result.print(true, true);
}

// A result without variable columns has rows that bind nothing, so its first logic value stands
// for the whole answer.
bool is_closed(const Result& result) {
    return result.get_variable_names().empty();
}

// The evaluators below rate 2 only for a closed TRUE result.
bool is_closed_with(const Result& result, logic_type value) {
    return is_closed(result) && result.get_valuation().get_first_logic_value() == value;
}

}  // namespace

// Turns each row's value into a two-valued membership test: TRUE when Logic::selects places the
// value in the literal's set string, FALSE otherwise. The rows and their bindings stay as they
// were.
void apply_set_test(Result& result, const std::string& set) {
    result.transform_values(
        [&set](logic_type value) { return Logic::selects(set, value) ? TRUE : FALSE; });
}

namespace {

// Linear search by name, where the first module with the name wins. A null list finds nothing,
// which callers treat as an unloaded module.
ModuleGeneric* find_module(const std::vector<ModuleGeneric*>* modules, const std::string& name) {
    if (modules == nullptr) return nullptr;
    for (ModuleGeneric* module : *modules) {
        if (module->get_name() == name) return module;
    }
    return nullptr;
}

}  // namespace

// The answer is cached only while a ComputedAnswers is current and key_of gives a key for the
// literal and bindings. Otherwise every call asks the module again. The literal is copied before
// valuate_fact, so the caller's literal keeps its variables for later rows.
logic_type ask_computed_once(ModuleGeneric* computed, const Fact* literal,
                             const Bindings& bindings) {
    // Within a model computation each distinct question is asked once (ComputedAnswers).
    ComputedAnswers* asked = ComputedAnswers::current();
    std::optional<std::string> key;
    if (asked != nullptr) key = ComputedAnswers::key_of(literal, bindings);
    if (key.has_value()) {
        if (std::optional<logic_type> answer = asked->find(*key)) return *answer;
    }
    Fact question(literal);
    question.valuate_fact(bindings);
    // Only the first logic value of the module's result is kept as the answer to the bound
    // question.
    const logic_type answer =
        computed->ask_for_result(&question).get_valuation().get_first_logic_value();
    if (key.has_value()) asked->keep(std::move(*key), answer);
    return answer;
}

// Asks the computed module one bound question per holding context row and builds a result over the
// literal's own variables, one row per such context row. Example: the literal has variables (X,Y)
// and the context holds only X, with a row a. The row projects to (a, plug), the bindings become
// {X: a}, Y reaches the module unbound, and the answer gets the row (a, plug) with the module's
// truth value.
Result ask_computed_module(ModuleGeneric* computed, Fact* literal, const Result& context) {
    const std::vector<std::string> names = literal->get_variable_names();
    if (names.empty()) {
        // The only binding of a literal without variables is the empty one, whatever the
        // context holds, so one question gives what a question per context row would.
        bool asked = false;
        // The flag becomes true if any context row holds. An empty or all-false context asks
        // nothing and returns the empty result.
        context.get_valuation().for_each(
            [&asked](const ValueId*, logic_type value) { asked = asked || Logic::holds(value); });
        Result answer;
        if (asked) answer.add_element({}, ask_computed_once(computed, literal, Bindings()));
        return answer;
    }
    // Only the names the context holds are bound; the others reach the module unbound.
    const std::vector<std::string>& held = context.get_variable_names();
    // bound[i] records whether names[i] is a column of the context; only such names may be bound
    // in the questions.
    std::vector<bool> bound(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        bound[i] = std::find(held.begin(), held.end(), names[i]) != held.end();
    }
    // The unknown truth constant is what unknown filling puts where a row has no value: it binds
    // nothing.
    const ValueId plug = ValueIds::instance().intern(Result::dummy_plug());
    // Each row below copies the first names.size() ids, so row[i] is read as the value of
    // names[i]. Names that the context lacks come back as the plug.
    const Result projected = context.trim_variables(names);
    std::vector<std::vector<ValueId>> rows;
    // Only context rows that hold become questions. The rows are collected before any question is
    // asked.
    projected.get_valuation().for_each_ordered_if(
        Logic::holds,
        [&](const ValueId* ids, logic_type) { rows.emplace_back(ids, ids + names.size()); });
    Result answer;
    const ValueIds& table = ValueIds::instance();
    // Projected rows that repeat ask the same question again; ask_computed_once answers the
    // repeats from its cache while one is current.
    for (const std::vector<ValueId>& row : rows) {
        Bindings bindings;
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (bound[i] && row[i] != plug) bindings[names[i]] = table.value(row[i]);
        }
        const logic_type asked = ask_computed_once(computed, literal, bindings);
        // The answer gets its columns only with its first row, so a context with no holding row
        // leaves it the empty result with no columns.
        if (is_closed(answer)) answer = Result(names);
        answer.add_ids(row.data(), asked);
    }
    return answer;
}

namespace {

// An unqualified literal, or one naming the current module, is asked of that module. Any other
// name is looked up in the list. Internal and external modules are asked per context row through
// ask_computed_module, and every other module is asked for the whole literal. The rating is 2 only
// for a closed TRUE result.
Result evaluate_term(Expression* expression, ModuleGeneric* module,
                     std::vector<ModuleGeneric*>* modules, const Result& context, int& rating) {
    Fact* literal = expression->get_term();
    if (literal == nullptr) return Result();
    if (evaluation_traced()) std::cout << "Evaluating term " << literal->print(true) << "\n";

    Result result;
    const std::string& named = literal->get_module();
    if (named.empty()) {
        if (module == nullptr) {
            throw new Exception(
                "Empty module reference found in the query! This is not permitted.\n");
        }
        result = module->ask_for_result(literal);
    } else if (module != nullptr && named == module->get_name()) {
        result = module->ask_for_result(literal);
    } else {
        ModuleGeneric* found = find_module(modules, named);
        // A module that is not loaded knows nothing: unknown, without a message.
        if (found == nullptr) return Result();
        if (evaluation_traced()) std::cout << "Found matching module " << found->get_name() << "\n";
        const int type = found->get_module_type();
        if (type == MODULE_INTERNAL_T || type == MODULE_EXTERNAL_T) {
            result = ask_computed_module(found, literal, context);
        } else {
            if (evaluation_traced()) std::cout << " and it is NOT intermal/external!\n";
            result = found->ask_for_result(literal);
            if (evaluation_traced()) {
                std::cout << "term_result returned from ask_for_result: " << traced(result) << "\n";
            }
        }
    }

    // The set test runs after the answer is complete, so every returned row is reduced to TRUE or
    // FALSE.
    if (literal->is_set_query()) apply_set_test(result, literal->get_set_string());
    rating = is_closed_with(result, TRUE) ? 2 : 0;
    if (evaluation_traced()) {
        std::cout << "Returning from evaluate_expression_global - term! " << traced(result) << "\n";
    }
    return result;
}

// The body is evaluated with the neutral context of evaluate_expression_global, not the caller's
// context. The quantifiers then range over that result. So the same quantified expression gives
// the same result wherever it occurs.
Result evaluate_quantified(Expression* expression, ModuleGeneric* module,
                           std::vector<ModuleGeneric*>* modules, std::vector<Domain*>* domains,
                           int& rating) {
    ConstraintEntry* entry = expression->get_quantified_entry();
    if (entry == nullptr) return Result();

    if (evaluation_traced()) std::cout << "Asking inside quantified! *************************\n";
    int body_rating = 0;
    const Result body =
        evaluate_expression_global(entry->get_body(), module, modules, domains, body_rating);
    if (evaluation_traced()) {
        std::cout << "Asked and answered! " << traced(body) << "\n"
                  << "End of asking inside quantified! *************************\n";
    }

    // A belief module holds no constants of its own; its quantifiers range over every module
    // that holds the domain.
    ModuleGeneric* range_module =
        module != nullptr && module->get_module_type() == MODULE_BELIEF_T ? nullptr : module;
    // The ranging starts from no bindings, so only the quantified variables themselves key the
    // body.
    Bindings bindings;
    Result result = check_single_valuation(entry->get_quantifiers(), 0, body, bindings,
                                           entry->get_values(), domains, modules, range_module);
    if (evaluation_traced()) {
        std::cout << "Quantified expression checked with result " << traced(result) << "\n";
    }

    // When the entry lists truth values, the result becomes a test. A row is TRUE exactly when its
    // value is one of the listed LOGIC values, and FALSE otherwise. Non-LOGIC values, and codes
    // outside TRUE..INCONSISTENT, select nothing.
    if (entry->get_values() != nullptr) {
        // The array is indexed by logic value, so it has a slot for every value up to
        // INCONSISTENT.
        bool accepted[INCONSISTENT + 1] = {};
        for (const Value* value : *entry->get_values()) {
            if (value->get_type() != LOGIC) continue;
            const std::int32_t code = value->get_value_int();
            if (code >= TRUE && code <= INCONSISTENT) accepted[code] = true;
        }
        result.transform_values(
            [&accepted](logic_type value) { return accepted[value] ? TRUE : FALSE; });
    }
    rating = is_closed_with(result, TRUE) ? 2 : 0;
    if (evaluation_traced()) {
        std::cout << "Returning from evaluate_expression_global - q-expression! " << traced(result)
                  << "\n";
    }
    return result;
}

// The body result indexed by the variables that are bound once every quantifier is: restricting
// the body to one set of bindings is then a lookup instead of a pass over all its rows, which
// matters because the restriction runs once per combination of quantified constants.
struct IndexedBody {
    const Result* body;  // borrowed
    // These are the body's columns bound by the outer bindings or by some quantifier; restriction
    // matches on them.
    std::vector<std::string> key_names;
    std::vector<std::size_t> key_positions;
    // These are the columns no binding reaches; they remain as the columns of each restricted
    // result.
    std::vector<std::string> free_names;
    std::vector<std::size_t> free_positions;
    // Bit i is set for key column i, and only while indexed is true.
    std::uint32_t mask = 0;  // the key positions, when a mask can name every column
    // This is false when the body has more columns than MAX_KEY_COLUMNS. Restriction then scans
    // every live row instead of looking up.
    bool indexed = true;
};

// Every quantifier from index onward counts as bound, because each one will be bound before
// restrict_body runs. Example: a body over (X,Y,Z), with quantifiers X and Y from index 0 and no
// bindings, gives keys X and Y at positions 0 and 1 with mask 0b011. It leaves Z free at position
// 2.
IndexedBody index_body(const Result& body, const std::vector<QuantifierEntry*>& quantifiers,
                       std::size_t index, const Bindings& bindings) {
    std::set<std::string> bound;
    for (const auto& binding : bindings) bound.insert(binding.first);
    for (std::size_t i = index; i < quantifiers.size(); ++i) bound.insert(quantifiers[i]->get_id());

    IndexedBody indexed;
    indexed.body = &body;
    const std::vector<std::string>& names = body.get_variable_names();
    indexed.indexed = names.size() <= MAX_KEY_COLUMNS;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (bound.contains(names[i])) {
            indexed.key_names.push_back(names[i]);
            indexed.key_positions.push_back(i);
            if (indexed.indexed) indexed.mask |= 1u << i;
        } else {
            indexed.free_names.push_back(names[i]);
            indexed.free_positions.push_back(i);
        }
    }
    return indexed;
}

// The body rows that agree with the bindings, projected onto the free variables; rows that
// project alike combine by knowledge join. No agreeing row gives the empty result.
Result restrict_body(const IndexedBody& indexed, const Bindings& bindings) {
    const Valuation& rows = indexed.body->get_valuation();
    // The key spans the full arity, with zeros at free positions. Only the key positions are ever
    // compared.
    std::vector<ValueId> key(rows.arity(), 0);
    for (std::size_t k = 0; k < indexed.key_names.size(); ++k) {
        auto bound = bindings.find(indexed.key_names[k]);
        // A key variable that is unbound, or whose value was never interned, can match no row. The
        // empty result is then returned without touching the rows.
        if (bound == bindings.end()) return Result();
        const ValueId id = ValueIds::instance().find(bound->second);
        if (id == NO_VALUE_ID) return Result();
        key[indexed.key_positions[k]] = id;
    }
    Result answer(indexed.free_names);
    bool found = false;
    std::vector<ValueId> tuple(indexed.free_positions.size());
    // take re-checks every key position, so the lookup path and the scan path keep exactly the
    // same rows.
    auto take = [&](Valuation::RowIndex row) {
        const ValueId* ids = rows.row_ids(row);
        for (std::size_t position : indexed.key_positions) {
            if (ids[position] != key[position]) return;
        }
        for (std::size_t k = 0; k < tuple.size(); ++k) tuple[k] = ids[indexed.free_positions[k]];
        answer.add_ids(tuple.data(), static_cast<logic_type>(rows.row_value(row)));
        found = true;
    };
    if (indexed.indexed) {
        rows.lookup(indexed.mask, key.data(), take);
    } else {
        for (Valuation::RowIndex row = 0; row < rows.row_count(); ++row) {
            if (rows.row_alive(row)) take(row);
        }
    }
    // A restriction that matches nothing gives the empty result without columns, not a
    // column-bearing result with no rows.
    return found ? answer : Result();
}

// Binds a quantified variable for one constant and releases the binding again, also when the
// evaluation underneath throws. A binding that already exists stays in force and is kept.
class ScopedBinding {
  public:
    // emplace leaves an existing entry in place and reports false. added_ therefore records
    // whether this scope created the entry, and the destructor erases only then.
    ScopedBinding(Bindings& bindings, const std::string& name, Value* value)
        : bindings_(bindings), name_(name), added_(bindings.emplace(name, value).second) {}
    ScopedBinding(const ScopedBinding&) = delete;
    ScopedBinding& operator=(const ScopedBinding&) = delete;
    ~ScopedBinding() {
        if (added_) bindings_.erase(name_);
    }

  private:
    Bindings& bindings_;
    const std::string& name_;
    bool added_;
};

// Each level binds one quantifier to each constant of its domain, evaluates the remaining levels,
// and folds the per-constant results. For forall, each result is combined with the constant's own
// truth by IMPLICATION_OP, and the results are joined by AND_OP. For exists, AND_OP and OR_OP are
// used instead. Past the last quantifier, the body is restricted to the current bindings.
Result range_quantifiers(const std::vector<QuantifierEntry*>& quantifiers, std::size_t index,
                         const IndexedBody& body, Bindings& bindings, std::vector<Domain*>* domains,
                         std::vector<ModuleGeneric*>* modules, ModuleGeneric* module) {
    if (index >= quantifiers.size()) return restrict_body(body, bindings);

    const QuantifierEntry* quantifier = quantifiers[index];
    const bool forall = quantifier->get_type() == "forall";
    Result answer;
    bool first = true;
    // Without domains or modules, and also when no constant is found, the answer stays the empty
    // result.
    if (domains == nullptr || modules == nullptr) return answer;

    for (Domain* domain : *domains) {
        if (domain->get_name() != quantifier->get_domain()) continue;
        for (ModuleGeneric* holder : *modules) {
            // A given module limits the range to its own constants. With null, every module
            // holding the domain contributes, so a constant held by two modules is ranged over
            // twice.
            if (module != nullptr && holder->get_name() != module->get_name()) continue;
            if (!holder->contains_domain(domain)) continue;
            // Every module holds a unary relation named after each of its domains that lists
            // the domain's constants.
            Fact listing(holder->get_name(), domain->get_name(),
                         new std::vector<Value*>{new Value(std::string("X"))}, true, false);
            const Result constants = holder->ask_for_result(&listing);
            const std::vector<std::string>& names = constants.get_variable_names();
            auto column = std::find(names.begin(), names.end(), "X");
            // A listing result without an X column contributes no constants.
            if (column == names.end()) continue;
            const auto position = static_cast<std::size_t>(column - names.begin());

            // Only constants whose listing truth holds join the range, each together with that
            // truth, which later weights its result.
            std::vector<std::pair<Value*, logic_type>> range;
            constants.get_valuation().for_each_ordered([&](const ValueId* ids, logic_type truth) {
                if (Logic::holds(truth))
                    range.emplace_back(ValueIds::instance().value(ids[position]), truth);
            });
            for (const auto& [constant, truth] : range) {
                // The interrupt is checked once per constant, so long ranges can be stopped
                // between constants.
                poll_interrupt();
                Result next;
                {
                    // The binding exists only for the nested call and is released before next is
                    // combined, so sibling constants never see it.
                    ScopedBinding binding(bindings, quantifier->get_id(), constant);
                    next = range_quantifiers(quantifiers, index + 1, body, bindings, domains,
                                             modules, module);
                }
                next.apply_operation(forall ? IMPLICATION_OP : AND_OP, truth);
                // The first constant's result seeds the answer, and sum_Results_OP folds each
                // later result into it.
                if (first) {
                    answer = std::move(next);
                    first = false;
                } else {
                    answer.sum_Results_OP(next, forall ? AND_OP : OR_OP);
                }
            }
        }
    }
    return answer;
}

}  // namespace

// The context starts as one closed TRUE row that binds nothing, so the first term sees no outer
// bindings.
Result evaluate_expression_global(Expression* expression, ModuleGeneric* module,
                                  std::vector<ModuleGeneric*>* modules,
                                  std::vector<Domain*>* domains, int& rating) {
    Result context;
    context.add_element({}, TRUE);
    return evaluate_expression_global_internal(expression, module, modules, context, domains,
                                               rating);
}

namespace {

// What every branch of the evaluation carries along.
struct Scope {
    ModuleGeneric* module;
    std::vector<ModuleGeneric*>* modules;
    std::vector<Domain*>* domains;
};

Result evaluate_in(const Scope& scope, Expression* expression, const Result& context, int& rating) {
    return evaluate_expression_global_internal(expression, scope.module, scope.modules, context,
                                               scope.domains, rating);
}

void trace_return(const char* what, const Result& result) {
    if (evaluation_traced()) {
        std::cout << "Returning from evaluate_expression_global - " << what << "! "
                  << traced(result) << "\n";
    }
}

// The rating adds both sides, so two closed TRUE conjuncts rate 4.
Result evaluate_and(const Scope& scope, Expression* expression, const Result& context,
                    int& rating) {
    int left_rating = 0;
    int right_rating = 0;
    Result left = evaluate_in(scope, expression->get_left_expression(), context, left_rating);
    trace_return("and, left", left);
    // The left side's rows bind the variables of built-in literals on the right.
    const Result right = evaluate_in(scope, expression->get_right_expression(), left, right_rating);
    trace_return("and, right", right);
    left.sum_Results_OP(right, AND_OP);
    trace_return("and", left);
    rating = left_rating + right_rating;
    return left;
}

// Both sides see the caller's context rather than each other's rows. The rating is the lower one,
// so a disjunction rates 2 only when both sides do.
Result evaluate_or(const Scope& scope, Expression* expression, const Result& context, int& rating) {
    int left_rating = 0;
    int right_rating = 0;
    Result left = evaluate_in(scope, expression->get_left_expression(), context, left_rating);
    const Result right =
        evaluate_in(scope, expression->get_right_expression(), context, right_rating);
    left.sum_Results_OP(right, OR_OP);
    trace_return("or", left);
    rating = std::min(left_rating, right_rating);
    return left;
}

// The consequent is evaluated in the antecedent's rows, as a conjunction's right side is. The
// rating depends only on the combined result.
Result evaluate_implication(const Scope& scope, Expression* expression, const Result& context,
                            int& rating) {
    int left_rating = 0;
    int right_rating = 0;
    Result left = evaluate_in(scope, expression->get_left_expression(), context, left_rating);
    const Result right = evaluate_in(scope, expression->get_right_expression(), left, right_rating);
    left.sum_Results_OP(right, IMPLICATION_OP);
    trace_return("impl", left);
    rating = is_closed_with(left, TRUE) ? 2 : 0;
    return left;
}

// The rating is 2 for a closed TRUE after negation and -2 for a closed FALSE. Any other result
// keeps the 0 set by the dispatcher.
Result evaluate_negation(const Scope& scope, Expression* expression, const Result& context,
                         int& rating) {
    int operand_rating = 0;
    Result operand = evaluate_in(scope, expression->get_left_expression(), context, operand_rating);
    operand.negate();
    trace_return("not", operand);
    if (is_closed_with(operand, TRUE)) rating = 2;
    if (is_closed_with(operand, FALSE)) rating = -2;
    return operand;
}

}  // namespace

// The rating is reset first, so null expressions and the unhandled parallel and sequential kinds
// report 0 with the empty result.
Result evaluate_expression_global_internal(Expression* expression, ModuleGeneric* module,
                                           std::vector<ModuleGeneric*>* modules,
                                           const Result& context, std::vector<Domain*>* domains,
                                           int& rating) {
    rating = 0;
    if (expression == nullptr) return Result();
    // Polled at every node, so deep expressions can be interrupted between subexpressions.
    poll_interrupt();
    const Scope scope{module, modules, domains};
    switch (expression->get_type()) {
        case AND_EXPR:
            return evaluate_and(scope, expression, context, rating);
        case OR_EXPR:
            return evaluate_or(scope, expression, context, rating);
        case IMPLICATION_EXPR:
            return evaluate_implication(scope, expression, context, rating);
        case NEGATION_EXPR:
            return evaluate_negation(scope, expression, context, rating);
        case QUANTIFIED_EXPR:
            // Quantified expressions take no context, since their body is evaluated afresh.
            return evaluate_quantified(expression, module, modules, domains, rating);
        case TERM_EXPR:
            return evaluate_term(expression, module, modules, context, rating);
        case PARALLEL_EXPR:
        case SEQUENTIAL_EXPR:
            break;
    }
    return Result();
}

// A null quantifier list acts as an empty one. With no quantifier left to range over, the body is
// restricted straight away to the given bindings.
Result check_single_valuation(std::vector<QuantifierEntry*>* quantifiers, std::size_t index,
                              const Result& body, Bindings& bindings, std::vector<Value*>*,
                              std::vector<Domain*>* domains, std::vector<ModuleGeneric*>* modules,
                              ModuleGeneric* module) {
    const std::vector<QuantifierEntry*> none;
    const std::vector<QuantifierEntry*>& list = quantifiers != nullptr ? *quantifiers : none;
    const IndexedBody indexed = index_body(body, list, index, bindings);
    return range_quantifiers(list, index, indexed, bindings, domains, modules, module);
}

// busy guards against re-entry. A check that starts while another holding the same flag runs
// returns true at once, so a constraint that reaches its own module does not check the constraints
// again.
bool check_constraints(std::vector<Expression*>* constraints, bool& busy,
                       std::vector<Domain*>* domains, std::vector<ModuleGeneric*>* modules,
                       ModuleGeneric* module) {
    if (busy) return true;
    busy = true;
    // The flag is cleared however the check ends, also when a constraint raises an exception;
    // otherwise the module's constraints would never be checked again.
    struct ClearOnExit {
        bool& flag;
        ~ClearOnExit() { flag = false; }
    } clear_on_exit{busy};

    if (constraints_traced()) {
        std::cout << "**************** checking constraints from module "
                  << (module != nullptr ? module->get_name() : std::string()) << "\n";
    }
    if (constraints != nullptr) {
        for (Expression* constraint : *constraints) {
            if (constraints_traced()) {
                std::cout << "*** Next constraint - " << print_expression(constraint) << "\n";
            }
            int rating = 0;
            const Result answer =
                evaluate_expression_global(constraint, module, modules, domains, rating);
            if (constraints_traced()) std::cout << "Asked and answered! " << traced(answer) << "\n";
            // Unknown rows are ignored, but at least one row must be true.
            bool some_true = false;
            bool some_broken = false;
            answer.get_valuation().for_each([&](const ValueId*, logic_type value) {
                if (value == TRUE) some_true = true;
                if (value == FALSE || value == INCONSISTENT) some_broken = true;
            });
            // Example: rows TRUE and UNKNOWN pass, a lone UNKNOWN fails, and TRUE with FALSE
            // fails. An empty answer fails too, having no true row.
            if (some_broken || !some_true) {
                if (constraints_traced()) std::cout << "Returning FALSE\n";
                return false;
            }
        }
    }
    if (constraints_traced()) std::cout << "Returning TRUE\n";
    return true;
}

namespace {

// A quantified expression evaluated inside the module: its quantifiers range over the module's
// domains, with the interpreter's modules (none without an interpreter).
Result evaluate_quantified_in(ModuleGeneric& module, Expression* expression) {
    // Ranging needs the module's domains, so a module without any cannot evaluate a quantifier and
    // throws.
    std::vector<Domain*>* domains = module.get_domains();
    if (domains == nullptr) {
        throw new Exception("Quantified expression tried to be executed on non-domain module!\n");
    }
    std::vector<ModuleGeneric*> no_modules;
    // Without an interpreter the list is empty. No holder is then found, and the quantified result
    // is the empty result.
    std::vector<ModuleGeneric*>* modules = interpreter_modules();
    if (modules == nullptr) modules = &no_modules;
    int rating = 0;
    Result result = evaluate_expression_global(expression, &module, modules, domains, rating);
    if (evaluation_traced()) {
        std::cout << "Returning from evaluate_expression - quantified! " << traced(result) << "\n";
    }
    return result;
}

// A literal evaluated inside the module: the module's own answer, with its truth-value set.
Result evaluate_own_term(ModuleGeneric& module, Expression* expression) {
    // The literal's own module name is not consulted here; this module answers whatever the
    // literal names.
    Fact* literal = expression->get_term();
    if (literal == nullptr) return Result();
    if (evaluation_traced()) {
        std::cout << "Evaluating term (evaluate_expression) " << literal->print(true) << "\n";
    }
    Result result = module.ask_for_result(literal);
    if (literal->is_set_query()) apply_set_test(result, literal->get_set_string());
    return result;
}

}  // namespace

// Unlike evaluate_expression_global, no context flows between sides. The right side of a
// conjunction or implication is evaluated on its own, and no ratings are produced. Both sides are
// joined by the operator matching the expression type.
Result ModuleGeneric::evaluate_expression(Expression* expression) {
    if (expression == nullptr) return Result();
    switch (expression->get_type()) {
        case AND_EXPR:
        case OR_EXPR:
        case IMPLICATION_EXPR: {
            Result left = evaluate_expression(expression->get_left_expression());
            const Result right = evaluate_expression(expression->get_right_expression());
            const expression_type type = expression->get_type();
            left.sum_Results_OP(right, type == AND_EXPR  ? AND_OP
                                       : type == OR_EXPR ? OR_OP
                                                         : IMPLICATION_OP);
            if (evaluation_traced()) {
                const char* name = type == AND_EXPR ? "and" : type == OR_EXPR ? "or" : "impl";
                std::cout << "Returning from evaluate_expression - " << name << "! " << traced(left)
                          << "\n";
            }
            return left;
        }
        case NEGATION_EXPR: {
            Result operand = evaluate_expression(expression->get_left_expression());
            operand.negate();
            if (evaluation_traced()) {
                std::cout << "Returning from evaluate_expression - neg! " << traced(operand)
                          << "\n";
            }
            return operand;
        }
        case QUANTIFIED_EXPR:
            return evaluate_quantified_in(*this, expression);
        case TERM_EXPR:
            return evaluate_own_term(*this, expression);
        case PARALLEL_EXPR:
        case SEQUENTIAL_EXPR:
            break;
    }
    return Result();
}

Result ModuleGeneric::evaluate_expression_bf(Expression* expression) {
    // Through the virtual table, so a module that answers expressions its own way does here too.
    return evaluate_expression(expression);
}

}  // namespace Morvel
