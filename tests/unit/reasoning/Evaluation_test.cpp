// Expression evaluation against small table-driven modules: context passing to built-in literals,
// joins, negation, implication, set queries, quantifiers over domains, ratings, constraint checks
// and the trace lines of the evaluation and constraints switches.
#include "reasoning/Evaluation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "TestSupport.h"
#include "base/Exception.h"
#include "model/Constraints.h"
#include "model/Domain.h"
#include "model/Expression.h"
#include "model/Fact.h"
#include "modules/Math.h"
#include "reasoning/ModuleGeneric.h"
#include "shell/Application.h"

namespace Morvel {
namespace {

// A module that answers literals from a fixed table, the way a local module reads its model: the
// rows whose tuples match the literal's arguments, over the literal's variables, or the empty
// result when nothing matches. It records every literal it is asked.
class TableModule : public ModuleGeneric {
  public:
    // The type defaults to MODULE_LOCAL_T. One test passes MODULE_BELIEF_T, and with a belief
    // module as the current module a quantifier takes its domain constants from every listed
    // module that holds the domain, not only from this one.
    explicit TableModule(std::string name, int type = MODULE_LOCAL_T)
        : name_(std::move(name)), type_(type) {}

    // Rows are kept per relation in insertion order, and ask_for_result scans them in that order.
    // Nothing here merges a second row with the same tuple, so adding d(c) twice leaves two rows
    // for c.
    void add(const std::string& relation, Tuple tuple, logic_type value) {
        table_[relation].emplace_back(std::move(tuple), value);
    }
    // Declares a domain; the module then reports a domain list.
    void declare_domain(const std::string& name, variable_type type) {
        // Each domain is owned through a unique_ptr, so the raw pointers in domains_ keep pointing
        // at the same Domain objects however the owning vector grows.
        owned_domains_.push_back(std::make_unique<Domain>(name, type));
        domains_.push_back(owned_domains_.back().get());
        // The flag separates a module with no domains, which reports nullptr, from one that
        // declared some. The non-domain error in ModuleEvaluatesQuantifiersOverItsDomains depends
        // on the nullptr case.
        has_domains_ = true;
    }

    std::string get_name() const override { return name_; }
    std::string print() override { return ""; }
    int get_module_type() const override { return type_; }
    void reason() override {}
    // The list is returned by pointer into the module, so it is valid only while the module lives
    // and it sees later declare_domain calls.
    std::vector<Domain*>* get_domains() override { return has_domains_ ? &domains_ : nullptr; }

    // The literal is matched against every row of its relation. Each matching row adds the values
    // of the literal's variables, in the order of get_variable_names, with the row's truth value.
    // For example, with p(a)=true and p(b)=false, the literal p(X) gives "X: a = true" and "X: b =
    // false". A closed literal has no names, so each matching row adds an empty tuple and the
    // answer is closed.
    Result ask_for_result(Fact* fact) override {
        // The literal is recorded before any matching, so literals that match nothing still count
        // in asked.
        asked.push_back(fact->print(false));
        // The hook runs while the ask is in progress. BusyFlagMakesANestedCheckPassAtOnce uses it
        // to start a nested constraint check inside an outer one.
        if (on_ask) on_ask();
        const std::vector<std::string> names = fact->get_variable_names();
        Result result(names);
        bool matched = false;
        for (const auto& [tuple, value] : table_[fact->get_relation()]) {
            Bindings bindings;
            if (!matches(*fact->get_params(), tuple, bindings)) continue;
            Tuple row;
            // Each variable name is looked up with at, which throws std::out_of_range if matches
            // left a name unbound.
            for (const std::string& name : names) row.push_back(bindings.at(name));
            result.add_element(row, value);
            matched = true;
        }
        // With no matching row the answer is the default Result, with no variable names and no
        // rows, not a Result that has names but no rows. Several tests check for exactly this
        // empty shape.
        return matched ? result : Result();
    }

    // Holds the printed form of every literal asked, in order, for tests to compare or count.
    std::vector<std::string> asked;
    // An optional callback run on each ask. It is empty unless a test sets it.
    std::function<void()> on_ask;

  private:
    // Arities must agree. A non-variable argument must equal the tuple value at its position. A
    // variable binds on its first occurrence and must meet the same value again later, so r(X, X)
    // matches only rows whose two values are equal.
    static bool matches(const std::vector<Value*>& arguments, const Tuple& tuple,
                        Bindings& bindings) {
        if (arguments.size() != tuple.size()) return false;
        for (std::size_t i = 0; i < tuple.size(); ++i) {
            const Value* argument = arguments[i];
            if (argument->get_type() != VARIABLE) {
                if (!(*argument == *tuple[i])) return false;
                continue;
            }
            // emplace leaves an existing binding in place and reports added as false. A repeated
            // variable is then compared with the value it already has.
            auto [bound, added] = bindings.emplace(argument->text(), tuple[i]);
            if (!added && !(*bound->second == *tuple[i])) return false;
        }
        return true;
    }

    std::string name_;
    int type_;
    // Maps relation name to its rows, each a tuple and its truth value.
    std::map<std::string, std::vector<std::pair<Tuple, logic_type>>> table_;
    std::vector<std::unique_ptr<Domain>> owned_domains_;
    std::vector<Domain*> domains_;
    bool has_domains_ = false;
};

// The math module, recording the literals it is asked (after substitution).
class CountingMath : public Math {
  public:
    // Only recording is added. Every answer still comes from Math::ask_for_result, so results are
    // those of the math module itself.
    CountingMath() : Math(nullptr) {}
    Result ask_for_result(Fact* fact) override {
        // The printed literal shows the arguments as asked, so substituted values appear. For
        // example, lt(X, 3) with X bound to 1 is recorded as "math.lt(1, 3) : true".
        asked.push_back(fact->print(false));
        return Math::ask_for_result(fact);
    }
    std::vector<std::string> asked;
};

// ------------------------------------------------------------------ building expressions

Value* var(const std::string& name) {
    // var and lit build a Value from text in the same way. The traces show "X" printed as a
    // variable and "a" as a literal, so the Value constructor chooses the kind and the two helpers
    // differ only at the call site.
    return new Value(name);
}
Value* lit(const std::string& text) {
    return new Value(text);
}
Value* num(std::int32_t n) {
    // Integers print with "(integer)" in the traces and compare with the integer constants of the
    // fixture.
    return new Value(n, INTEGER);
}

// A non-empty set makes the literal a set query. Each result row then becomes true or false by
// whether its truth value is in the set. With an empty set the literal is plain.
Expression* term(const std::string& module, const std::string& relation, std::vector<Value*> args,
                 const std::vector<std::string>& set = {}) {
    auto* fact = new Fact(module, relation, new std::vector<Value*>(std::move(args)), true, false);
    if (!set.empty()) {
        auto* members = new std::vector<Value*>();
        for (const std::string& member : set) members->push_back(new Value(member));
        fact->set_set(members);
    }
    return new Expression(TERM_EXPR, nullptr, nullptr, fact);
}
Expression* both(Expression* left, Expression* right) {
    return new Expression(AND_EXPR, left, right, nullptr);
}
Expression* either(Expression* left, Expression* right) {
    return new Expression(OR_EXPR, left, right, nullptr);
}
Expression* implies(Expression* left, Expression* right) {
    return new Expression(IMPLICATION_EXPR, left, right, nullptr);
}
Expression* negation(Expression* operand) {
    return new Expression(NEGATION_EXPR, operand, nullptr, nullptr);
}

// Holds a quantifier kind, "exists" or "forall", its variable and the name of the domain it ranges
// over.
struct Q {
    std::string kind, variable, domain;
};
// Quantifiers are listed outermost first; NestedQuantifiers shows that their order changes the
// answer. The quantified answer becomes true when its value is among the accepted values and false
// otherwise; the default accepts only true.
Expression* quantified(const std::vector<Q>& quantifiers, Expression* body,
                       const std::vector<std::string>& values = {"true"}) {
    auto* list = new std::vector<QuantifierEntry*>();
    for (const Q& q : quantifiers)
        list->push_back(new QuantifierEntry(q.kind, q.variable, q.domain));
    auto* accepted = new std::vector<Value*>();
    for (const std::string& value : values) accepted->push_back(new Value(value));
    return new Expression(new ConstraintEntry(list, body, accepted));
}

// Redirects std::cout into a string for its lifetime.
class CoutCapture {
  public:
    // buffer_ is declared before old_, so it is already constructed when old_'s initializer hands
    // its buffer to std::cout. The destructor puts the old buffer back before buffer_ is
    // destroyed.
    CoutCapture() : old_(std::cout.rdbuf(buffer_.rdbuf())) {}
    ~CoutCapture() { std::cout.rdbuf(old_); }
    std::string text() const { return buffer_.str(); }

  private:
    std::ostringstream buffer_;
    std::streambuf* old_;
};

// A running interpreter, so that debug switches exist; its console goes to string streams.
class Interpreter {
  public:
    // Output written to std::cout while the Application is constructed is captured, so it stays
    // out of the test log.
    Interpreter() {
        CoutCapture banner;
        app_ = std::make_unique<Application>(&input_, &output_, &errors_);
    }
    ~Interpreter() {
        // Output written to std::cout while the Application is torn down is captured as well.
        CoutCapture farewell;
        app_.reset();
        // The static pointer is cleared after destruction, so no later code reaches the destroyed
        // application through it.
        Application::app_instance = nullptr;
    }
    // The name is wrapped in double quotes, as a debug command gives it, and true turns the switch
    // on.
    void enable(const std::string& name) { app_->process_debug("\"" + name + "\"", true); }
    Application& app() { return *app_; }

  private:
    std::istringstream input_;
    std::ostringstream output_;
    std::ostringstream errors_;
    std::unique_ptr<Application> app_;
};

// ------------------------------------------------------------------ fixture

class EvaluationTest : public ::testing::Test {
  protected:
    // The list of modules for global evaluation holds the table module m and the math module.
    // Constants live in the map for the whole test, so tuples and results can keep raw pointers to
    // them.
    void SetUp() override {
        modules = {&m, &math};
        for (const char* text : {"a", "b", "c", "d"})
            constants[text] = std::make_unique<Value>(text);
        for (std::int32_t n = 0; n <= 9; ++n) {
            constants[std::to_string(n)] = std::make_unique<Value>(n, INTEGER);
        }
    }

    // A constant of the tables: a literal a..d or an integer 0..9.
    Value* k(const std::string& text) { return constants.at(text).get(); }

    // The expression is owned for the length of the call. module is the current module, where
    // nullptr stands for a query at the prompt, and domains may be nullptr when no domains are
    // known.
    Result eval(Expression* expression, ModuleGeneric* module = nullptr,
                std::vector<Domain*>* domains = nullptr) {
        std::unique_ptr<Expression> owned(expression);
        // rating is passed as a variable that the evaluation writes; tests read it back after the
        // call.
        return evaluate_expression_global(expression, module, &modules, domains, rating);
    }
    std::string eval_text(Expression* expression, ModuleGeneric* module = nullptr,
                          std::vector<Domain*>* domains = nullptr) {
        return eval(expression, module, domains).print(false, true);
    }
    std::string eval_error(Expression* expression, ModuleGeneric* module = nullptr) {
        std::unique_ptr<Expression> owned(expression);
        // The evaluation is run inside thrown_message, and the result is the message of whatever
        // it throws.
        return thrown_message(
            [&] { evaluate_expression_global(expression, module, &modules, nullptr, rating); });
    }

    std::map<std::string, std::unique_ptr<Value>> constants;
    TableModule m{"m"};
    CountingMath math;
    std::vector<ModuleGeneric*> modules;
    // Starts at -99, a value no tested expression produces, so a rating the evaluation never wrote
    // is easy to spot.
    int rating = -99;
};

// ------------------------------------------------------------------ terms

TEST_F(EvaluationTest, LiteralWithoutModuleNeedsACurrentModule) {
    m.add("p", {k("a")}, TRUE);
    // An empty module name needs a current module. With none given, the evaluation raises this
    // error.
    EXPECT_EQ(eval_error(term("", "p", {var("X")})),
              "Empty module reference found in the query! This is not permitted.\n");
    // With m as the current module, the same literal goes to m and answers X: a.
    EXPECT_EQ(eval_text(term("", "p", {var("X")}), &m), "X: a = true\n");
}

TEST_F(EvaluationTest, CurrentModuleAnswersItsOwnLiteralsEvenWhenNotListed) {
    TableModule local("w");
    // local is not in the modules list. It is reached only as the current module named by the
    // literal.
    local.add("p", {k("a")}, TRUE);
    EXPECT_EQ(eval_text(term("w", "p", {var("X")}), &local), "X: a = true\n");
    // Without being the current module it is not found.
    EXPECT_EQ(eval_text(term("w", "p", {var("X")}), &m), "unknown\n");
    // A single ask shows that the second query, made with m as the current module, never reached
    // local.
    EXPECT_EQ(local.asked.size(), 1u);
}

TEST_F(EvaluationTest, ModuleMissingFromTheListGivesTheEmptyResult) {
    // An unlisted module gives the empty result and a rating of 0.
    const Result plain = eval(term("nosuch", "p", {var("X")}));
    EXPECT_TRUE(plain.get_variable_names().empty());
    EXPECT_EQ(plain.get_valuation().size(), 0u);
    EXPECT_EQ(plain.print(false, false), "unknown\n");
    EXPECT_EQ(rating, 0);
    // No set test is applied to it: it stays unknown instead of becoming true or false.
    EXPECT_EQ(eval_text(term("nosuch", "p", {lit("a")}, {"unknown"})), "unknown\n");
    EXPECT_EQ(eval_text(term("nosuch", "p", {lit("a")}, {"true", "false"})), "unknown\n");
}

TEST_F(EvaluationTest, SetQueryMapsEachRowThroughItsTruthValueSet) {
    // With one row of each truth value, the output shows how each value maps through a set. For
    // example, c is unknown, so it is true under {"unknown"} and false under {"false"}.
    m.add("p", {k("a")}, TRUE);
    m.add("p", {k("b")}, FALSE);
    m.add("p", {k("c")}, UNKNOWN);
    m.add("p", {k("d")}, INCONSISTENT);
    EXPECT_EQ(eval_text(term("m", "p", {var("X")}, {"unknown"})),
              "X: a = false\nX: b = false\nX: c = true\nX: d = false\n");
    EXPECT_EQ(eval_text(term("m", "p", {var("X")}, {"true", "inconsistent"})),
              "X: a = true\nX: b = false\nX: c = false\nX: d = true\n");
    EXPECT_EQ(eval_text(term("m", "p", {var("X")}, {"false"})),
              "X: a = false\nX: b = true\nX: c = false\nX: d = false\n");
    // A closed literal in a set is closed true or false and rated like any closed literal.
    EXPECT_EQ(eval_text(term("m", "p", {lit("b")}, {"false"})), "true\n");
    EXPECT_EQ(rating, 2);
}

// ------------------------------------------------------------------ connectives

TEST_F(EvaluationTest, ConjunctionJoinsOnSharedVariablesWithUnknownFilling) {
    // Row by row: a is true AND true = true; b is true AND false = false; c is false AND unknown
    // (absent from q) = false; d is unknown (absent from p) AND true = unknown.
    m.add("p", {k("a")}, TRUE);
    m.add("p", {k("b")}, TRUE);
    m.add("p", {k("c")}, FALSE);
    m.add("q", {k("a")}, TRUE);
    m.add("q", {k("b")}, FALSE);
    m.add("q", {k("d")}, TRUE);
    // a and b meet; c is missing on the right (false and unknown); d is missing on the left.
    EXPECT_EQ(eval_text(both(term("m", "p", {var("X")}), term("m", "q", {var("X")}))),
              "X: a = true\nX: b = false\nX: c = false\nX: d = unknown\n");
}

TEST_F(EvaluationTest, ConjunctionBindsBuiltInArgumentsFromTheLeftSide) {
    // The rows give X the values 1 to 4 with the truth values true, true, false and inconsistent.
    m.add("p", {k("1")}, TRUE);
    m.add("p", {k("2")}, TRUE);
    m.add("p", {k("3")}, FALSE);
    m.add("p", {k("4")}, INCONSISTENT);
    // Row 3 is false, so lt is not asked for it and it stays false. Row 4 is inconsistent, lt(4,
    // 3) is false, and the joined row is false.
    const Result result =
        eval(both(term("m", "p", {var("X")}), term("math", "lt", {var("X"), num(3)})));
    EXPECT_EQ(result.print(false, true), "X: 1 = true\nX: 2 = true\nX: 3 = false\nX: 4 = false\n");
    // Only the true and inconsistent bindings reach the module, each with X substituted.
    EXPECT_EQ(math.asked, (std::vector<std::string>{"math.lt(1, 3) : true", "math.lt(2, 3) : true",
                                                    "math.lt(4, 3) : true"}));
}

TEST_F(EvaluationTest, BuiltInIsAskedOncePerDistinctBindingOfItsVariables) {
    // X=1 appears in two rows, with Y=a and Y=b. Both rows share one ask of lt(1, 2).
    m.add("r", {k("1"), k("a")}, TRUE);
    m.add("r", {k("1"), k("b")}, TRUE);
    m.add("r", {k("2"), k("a")}, INCONSISTENT);
    m.add("r", {k("5"), k("a")}, FALSE);
    const Result result =
        eval(both(term("m", "r", {var("X"), var("Y")}), term("math", "lt", {var("X"), num(2)})));
    // X=5 is only false, so it is never asked. X=2 is inconsistent, lt(2, 2) is false, and the row
    // becomes false.
    EXPECT_EQ(math.asked,
              (std::vector<std::string>{"math.lt(1, 2) : true", "math.lt(2, 2) : true"}));
    EXPECT_EQ(result.print(false, true),
              "X: 1, Y: a = true\nX: 1, Y: b = true\nX: 2, Y: a = false\nX: 5, Y: a = false\n");

    // A built-in literal without variables is asked once, however many rows the context has.
    math.asked.clear();
    // The closed lt(1, 2) is true, so each row keeps its own value: the inconsistent row stays
    // inconsistent and the false row stays false.
    EXPECT_EQ(
        eval_text(both(term("m", "r", {var("X"), var("Y")}), term("math", "lt", {num(1), num(2)}))),
        "X: 1, Y: a = true\nX: 1, Y: b = true\nX: 2, Y: a = inconsistent\n"
        "X: 5, Y: a = false\n");
    EXPECT_EQ(math.asked.size(), 1u);
}

// The only context row is false, so the built-in is skipped altogether and its unbound X never
// causes an error.
TEST_F(EvaluationTest, BuiltInWithoutHoldingContextRowsIsNotAsked) {
    m.add("p", {k("3")}, FALSE);
    EXPECT_EQ(eval_text(both(term("m", "p", {var("X")}), term("math", "lt", {var("X"), num(9)}))),
              "X: 3 = false\n");
    EXPECT_TRUE(math.asked.empty());
}

TEST_F(EvaluationTest, UnboundBuiltInVariableRaisesTheNumericReadMessage) {
    // With nothing binding X the literal asked keeps the variable, which is no number.
    const std::string message = "Trying to get numeric value from nonnumeric variable(variable)\n";
    // A built-in standing alone has no context binding X, so it raises the message.
    EXPECT_EQ(eval_error(term("math", "lt", {var("X"), num(3)})), message);
    m.add("p", {k("1")}, TRUE);
    // p binds X but not Y or Z, so sum still meets an unbound variable.
    EXPECT_EQ(eval_error(both(term("m", "p", {var("X")}),
                              term("math", "sum", {var("X"), var("Y"), var("Z")}))),
              message);
    // A disjunction gives both sides the outer context, so its left side binds nothing.
    EXPECT_EQ(
        eval_error(either(term("m", "p", {var("X")}), term("math", "lt", {var("X"), num(3)}))),
        message);
}

TEST_F(EvaluationTest, NegationAndImplication) {
    // p gives true, false and inconsistent for a, b and c, against q's false, false and true.
    m.add("p", {k("a")}, TRUE);
    m.add("p", {k("b")}, FALSE);
    m.add("p", {k("c")}, INCONSISTENT);
    m.add("q", {k("a")}, FALSE);
    m.add("q", {k("b")}, FALSE);
    m.add("q", {k("c")}, TRUE);

    // Negation swaps true and false, and the inconsistent c stays inconsistent.
    EXPECT_EQ(eval_text(negation(term("m", "p", {var("X")}))),
              "X: a = false\nX: b = true\nX: c = inconsistent\n");
    // a is true implies false = false; b is false implies false = true; c is inconsistent implies
    // true = true.
    EXPECT_EQ(eval_text(implies(term("m", "p", {var("X")}), term("m", "q", {var("X")}))),
              "X: a = false\nX: b = true\nX: c = true\n");
    // The right side of an implication gets the left side's bindings.
    // Only a and c hold on the left, so eq is asked for them alone; IMPLICATION(i, f) is i.
    EXPECT_EQ(
        eval_text(implies(term("m", "p", {var("X")}), term("math", "eq", {var("X"), lit("a")}))),
        "X: a = true\nX: b = true\nX: c = inconsistent\n");
    EXPECT_EQ(math.asked,
              (std::vector<std::string>{"math.eq(a, a) : true", "math.eq(c, a) : true"}));
    // A premise missing from the left side enters as unknown.
    m.add("q", {k("d")}, FALSE);
    // d exists only in q, so the premise is unknown and unknown implies false gives unknown.
    EXPECT_EQ(eval_text(implies(term("m", "p", {var("X")}), term("m", "q", {var("X")}))),
              "X: a = false\nX: b = true\nX: c = true\nX: d = unknown\n");
}

TEST_F(EvaluationTest, DisjunctionCombinesByTruthOrder) {
    // Row a joins false with inconsistent and row b joins unknown with true.
    m.add("p", {k("a")}, FALSE);
    m.add("p", {k("b")}, UNKNOWN);
    m.add("q", {k("a")}, INCONSISTENT);
    m.add("q", {k("b")}, TRUE);
    // OR(false, inconsistent) is inconsistent and OR(unknown, true) is true.
    EXPECT_EQ(eval_text(either(term("m", "p", {var("X")}), term("m", "q", {var("X")}))),
              "X: a = inconsistent\nX: b = true\n");
}

// Parallel and sequential nodes are not evaluated. Neither side is asked, and the answer is empty
// with a rating of 0.
TEST_F(EvaluationTest, CompositionNodesGiveTheEmptyResult) {
    m.add("p", {k("a")}, TRUE);
    for (expression_type type : {PARALLEL_EXPR, SEQUENTIAL_EXPR}) {
        const Result result = eval(
            new Expression(type, term("m", "p", {lit("a")}), term("m", "p", {lit("a")}), nullptr));
        EXPECT_TRUE(result.get_variable_names().empty());
        EXPECT_EQ(result.get_valuation().size(), 0u);
        EXPECT_EQ(rating, 0);
    }
    EXPECT_TRUE(m.asked.empty());
}

// The closed cases below show each closed true literal adding 2 and each negated closed true
// literal adding -2, with conjunction summing the sides. Disjunction takes the smaller side, so
// true OR NOT true gives -2. Answers with variables, and answers from an absent module, rate 0.
TEST_F(EvaluationTest, GoalRatings) {
    m.add("p", {k("a")}, TRUE);
    m.add("p", {k("b")}, FALSE);
    m.add("p", {k("c")}, TRUE);
    auto pa = [] { return term("m", "p", {lit("a")}); };
    auto pb = [] { return term("m", "p", {lit("b")}); };
    struct Case {
        const char* what;
        std::function<Expression*()> build;
        int expected;
    };
    const Case cases[] = {
        {"closed true literal", pa, 2},
        {"closed false literal", pb, 0},
        {"literal with a variable", [] { return term("m", "p", {var("X")}); }, 0},
        {"negated closed true literal", [&] { return negation(pa()); }, -2},
        {"negated closed false literal", [&] { return negation(pb()); }, 2},
        {"negated literal with a variable", [] { return negation(term("m", "p", {var("X")})); }, 0},
        {"conjunction of two closed true literals", [&] { return both(pa(), pa()); }, 4},
        {"conjunction of true and negated true", [&] { return both(pa(), negation(pa())); }, 0},
        {"conjunction of two negated true", [&] { return both(negation(pa()), negation(pa())); },
         -4},
        {"disjunction takes the smaller rating", [&] { return either(pa(), negation(pa())); }, -2},
        {"true implication", [&] { return implies(pb(), pa()); }, 2},
        {"false implication", [&] { return implies(pa(), pb()); }, 0},
        {"literal of an absent module", [] { return term("nosuch", "p", {lit("a")}); }, 0},
    };
    for (const Case& test : cases) {
        // The rating is reset before each case, so every expectation reflects that case alone.
        rating = -99;
        eval(test.build());
        EXPECT_EQ(rating, test.expected) << test.what;
    }
}

// ------------------------------------------------------------------ quantifiers

class QuantifierTest : public EvaluationTest {
  protected:
    // m gets two literal domains. d holds a and b through its unary relation d, and e holds no
    // constants.
    void SetUp() override {
        EvaluationTest::SetUp();
        m.declare_domain("d", LITERAL);
        m.declare_domain("e", LITERAL);
        m.add("d", {k("a")}, TRUE);
        m.add("d", {k("b")}, TRUE);
    }
    std::string quantified_text(const std::vector<Q>& quantifiers, Expression* body,
                                const std::vector<std::string>& values = {"true"}) {
        // m is passed as the current module together with its own domain list, as a module
        // checking its constraints would pass them.
        return eval_text(quantified(quantifiers, body, values), &m, m.get_domains());
    }
};

TEST_F(QuantifierTest, ExistsAndForallOverTheConstantsOfADomain) {
    m.add("p", {k("a")}, TRUE);
    m.add("p", {k("b")}, FALSE);
    // exists holds because p(a) is true. forall fails because p(b) is false, and the resulting
    // closed false rates 0.
    EXPECT_EQ(quantified_text({{"exists", "X", "d"}}, term("m", "p", {var("X")})), "true\n");
    EXPECT_EQ(rating, 2);
    EXPECT_EQ(quantified_text({{"forall", "X", "d"}}, term("m", "p", {var("X")})), "false\n");
    EXPECT_EQ(rating, 0);
    // The accepted values turn the quantified answer into true or false.
    EXPECT_EQ(quantified_text({{"forall", "X", "d"}}, term("m", "p", {var("X")}), {"false"}),
              "true\n");
    EXPECT_EQ(
        quantified_text({{"exists", "X", "d"}}, term("m", "p", {var("X")}), {"false", "unknown"}),
        "false\n");
    // After the body, the domain's constants were asked for with the unary relation of the domain.
    ASSERT_GE(m.asked.size(), 2u);
    // The body is asked first with X still free. Only after that are the constants asked through
    // the domain's relation.
    EXPECT_EQ(m.asked[0], "m.p(X) : true");
    EXPECT_EQ(m.asked[1], "m.d(X) : true");
}

TEST_F(QuantifierTest, DomainWithoutConstantsOrWithoutHolderLeavesUnknown) {
    m.add("p", {k("a")}, TRUE);
    // e has no constants, so forall over it stays unknown instead of becoming true.
    EXPECT_EQ(quantified_text({{"forall", "X", "e"}}, term("m", "p", {var("X")})), "unknown\n");
    EXPECT_EQ(rating, 0);
    EXPECT_EQ(quantified_text({{"exists", "X", "nosuch"}}, term("m", "p", {var("X")})),
              "unknown\n");
    // A domain of that name but another type is not the module's domain.
    Domain other_type("d", INTEGER);
    std::vector<Domain*> domains{&other_type};
    EXPECT_EQ(
        eval_text(quantified({{"exists", "X", "d"}}, term("m", "p", {var("X")})), &m, &domains),
        "unknown\n");
    // A query at the prompt has no domains at all.
    EXPECT_EQ(eval_text(quantified({{"exists", "X", "d"}}, term("m", "p", {var("X")}))),
              "unknown\n");
}

TEST_F(QuantifierTest, OnlyHoldingConstantsCountAndInconsistentOnesWeaken) {
    // c (false) and d (unknown) in the domain relation are not holding constants, so the false
    // values of p(c) and p(d) do not count against forall.
    m.add("d", {k("c")}, FALSE);
    m.add("d", {k("d")}, UNKNOWN);
    m.add("p", {k("a")}, TRUE);
    m.add("p", {k("b")}, TRUE);
    m.add("p", {k("c")}, FALSE);
    m.add("p", {k("d")}, FALSE);
    EXPECT_EQ(quantified_text({{"forall", "X", "d"}}, term("m", "p", {var("X")})), "true\n");
    // An inconsistent constant with a false body: IMPLICATION(i, f) is i, which is not accepted.
    m.add("d", {k("c")}, TRUE);
    EXPECT_EQ(quantified_text({{"forall", "X", "d"}}, term("m", "p", {var("X")}), {"inconsistent"}),
              "true\n");
}

// Each case builds a new two-by-two table r over the domain {a, b} and compares the two orders of
// quantifiers on it.
TEST_F(QuantifierTest, NestedQuantifiers) {
    struct Case {
        logic_type ba, bb;  // r(b, a) and r(b, b); r(a, a) is false and r(a, b) true
        const char* forall_exists;
        const char* exists_forall;
    };
    // Case one: X=b has no true Y, and no column is all true. Case two: b gets Y=a, but columns a
    // and b each hold a false. Case three: column b is true for both X values.
    const Case cases[] = {
        {FALSE, FALSE, "false\n", "false\n"},
        {TRUE, FALSE, "true\n", "false\n"},
        {FALSE, TRUE, "true\n", "true\n"},
    };
    for (const Case& test : cases) {
        TableModule w("w");
        w.declare_domain("d", LITERAL);
        w.add("d", {k("a")}, TRUE);
        w.add("d", {k("b")}, TRUE);
        w.add("r", {k("a"), k("a")}, FALSE);
        w.add("r", {k("a"), k("b")}, TRUE);
        w.add("r", {k("b"), k("a")}, test.ba);
        w.add("r", {k("b"), k("b")}, test.bb);
        // Only w is listed, so each case reads its own fresh table.
        modules = {&w};
        auto body = [] { return term("w", "r", {var("X"), var("Y")}); };
        EXPECT_EQ(eval_text(quantified({{"forall", "X", "d"}, {"exists", "Y", "d"}}, body()), &w,
                            w.get_domains()),
                  test.forall_exists);
        // exists Y forall X: some column of r is all true.
        EXPECT_EQ(eval_text(quantified({{"exists", "Y", "d"}, {"forall", "X", "d"}}, body()), &w,
                            w.get_domains()),
                  test.exists_forall);
    }
}

TEST_F(QuantifierTest, FreeVariablesOfTheBodyRemainInTheAnswer) {
    // X is quantified and Y is left free.
    m.add("s", {k("a"), k("a")}, TRUE);
    m.add("s", {k("a"), k("c")}, FALSE);
    m.add("s", {k("b"), k("c")}, TRUE);
    // For Y=a, s(a, a) is true. For Y=c, s(a, c) is false but s(b, c) is true, so exists gives
    // true for both.
    EXPECT_EQ(quantified_text({{"exists", "X", "d"}}, term("m", "s", {var("X"), var("Y")})),
              "Y: a = true\nY: c = true\n");
    // The answer still has a free variable, so it rates 0 like any open answer.
    EXPECT_EQ(rating, 0);
}

TEST_F(QuantifierTest, CheckSingleValuationRestrictsTheBodyToExistingBindings) {
    // A body result over X and Y with three rows for X=a and one for X=b.
    Result body({"X", "Y"});
    body.add_element({k("a"), k("1")}, TRUE);
    body.add_element({k("a"), k("2")}, FALSE);
    body.add_element({k("b"), k("1")}, FALSE);
    body.add_element({k("a"), k("3")}, TRUE);
    std::vector<QuantifierEntry*> none;
    Bindings bindings{{"X", k("a")}};
    // With no quantifiers left, the rows agreeing with X=a are kept and projected onto Y.
    const Result restricted =
        check_single_valuation(&none, 0, body, bindings, nullptr, nullptr, &modules, nullptr);
    EXPECT_EQ(restricted.print(false, true), "Y: 1 = true\nY: 2 = false\nY: 3 = true\n");
    bindings = {{"X", k("a")}, {"Y", k("2")}};
    // Binding both variables selects the single row (a, 2), and its value gives a closed false.
    EXPECT_EQ(check_single_valuation(&none, 0, body, bindings, nullptr, nullptr, &modules, nullptr)
                  .print(false, true),
              "false\n");
    bindings = {{"X", k("c")}};
    // No row has X=c, so the answer is the empty result.
    const Result nothing =
        check_single_valuation(&none, 0, body, bindings, nullptr, nullptr, &modules, nullptr);
    EXPECT_TRUE(nothing.get_variable_names().empty());
    EXPECT_EQ(nothing.get_valuation().size(), 0u);
    // The bindings are left as they were given.
    EXPECT_EQ(bindings.size(), 1u);
}

TEST_F(QuantifierTest, GivenModuleOrEveryHolderForBeliefModules) {
    // n holds constant c of the same domain; p(c) is the only true tuple.
    TableModule n("n");
    n.declare_domain("d", LITERAL);
    n.add("d", {k("c")}, TRUE);
    m.add("p", {k("a")}, FALSE);
    m.add("p", {k("b")}, FALSE);
    m.add("p", {k("c")}, TRUE);
    modules = {&m, &n, &math};
    // For a local module only m's own domain is used. Its constants are a and b, where p is false,
    // so the answer is false and n is never asked.
    EXPECT_EQ(quantified_text({{"exists", "X", "d"}}, term("m", "p", {var("X")})), "false\n");
    EXPECT_TRUE(n.asked.empty());

    TableModule belief("b", MODULE_BELIEF_T);
    Domain d("d", LITERAL);
    std::vector<Domain*> domains{&d};
    // For a belief module the constants are gathered from every listed module holding a literal
    // domain d. That brings in n's c, and p(c) is true.
    EXPECT_EQ(eval_text(quantified({{"exists", "X", "d"}}, term("m", "p", {var("X")})), &belief,
                        &domains),
              "true\n");
    EXPECT_EQ(n.asked, std::vector<std::string>{"n.d(X) : true"});
}

TEST_F(QuantifierTest, BuiltInInsideAQuantifiedBodyGetsBindingsFromItsConjunction) {
    // An integer domain n with the constants 1, 2 and 3.
    m.declare_domain("n", INTEGER);
    for (const char* n : {"1", "2", "3"}) m.add("n", {k(n)}, TRUE);
    m.add("v", {k("1")}, TRUE);
    m.add("v", {k("2")}, TRUE);
    m.add("v", {k("3")}, TRUE);
    // The body reads "if v(X) then X < 4". The implication hands lt the X values bound by v.
    auto body = [] {
        return implies(term("m", "v", {var("X")}), term("math", "lt", {var("X"), num(4)}));
    };
    EXPECT_EQ(quantified_text({{"forall", "X", "n"}}, body()), "true\n");
    m.add("v", {k("5")}, TRUE);
    m.add("n", {k("5")}, TRUE);
    // 5 is now in both n and v, and lt(5, 4) is false, so the implication fails for 5 and forall
    // is false.
    EXPECT_EQ(quantified_text({{"forall", "X", "n"}}, body()), "false\n");
}

// ------------------------------------------------------------------ constraints

class ConstraintTest : public EvaluationTest {
  protected:
    void SetUp() override {
        EvaluationTest::SetUp();
        // p holds a true and a false row, u only unknown rows, t a true and an unknown row, and i
        // a single inconsistent row.
        m.add("p", {k("a")}, TRUE);
        m.add("p", {k("b")}, FALSE);
        m.add("u", {k("a")}, UNKNOWN);
        m.add("u", {k("b")}, UNKNOWN);
        m.add("t", {k("a")}, TRUE);
        m.add("t", {k("b")}, UNKNOWN);
        m.add("i", {k("a")}, INCONSISTENT);
    }
    // The constraints are owned here for the call. busy is passed as the variable the check reads
    // and sets, with m's domains and m as the module being checked.
    bool check(std::vector<Expression*> list) {
        std::vector<std::unique_ptr<Expression>> owned;
        for (Expression* constraint : list) owned.emplace_back(constraint);
        return check_constraints(&list, busy, m.get_domains(), &modules, &m);
    }
    bool busy = false;
};

// The cases show that a constraint holds only with at least one true row and no false or
// inconsistent row. Unknown rows alone, or no rows at all, violate it.
TEST_F(ConstraintTest, ViolatedByAFalseOrInconsistentRowOrByNoTrueRow) {
    struct Case {
        const char* what;
        std::function<Expression*()> build;
        bool holds;
    };
    const Case cases[] = {
        {"closed true", [] { return term("m", "p", {lit("a")}); }, true},
        {"closed false", [] { return term("m", "p", {lit("b")}); }, false},
        {"a false row among true ones", [] { return term("m", "p", {var("X")}); }, false},
        {"only unknown rows", [] { return term("m", "u", {var("X")}); }, false},
        {"no rows at all", [] { return term("m", "nothing", {var("X")}); }, false},
        {"true and unknown rows", [] { return term("m", "t", {var("X")}); }, true},
        {"closed inconsistent", [] { return term("m", "i", {lit("a")}); }, false},
        {"true joined with inconsistent",
         [] { return both(term("m", "t", {var("X")}), term("m", "i", {var("X")})); }, false},
    };
    for (const Case& test : cases) {
        // Each case also checks that busy is cleared again once its check returns.
        EXPECT_EQ(check({test.build()}), test.holds) << test.what;
        EXPECT_FALSE(busy) << test.what;
    }
    // An empty list holds.
    EXPECT_TRUE(check({}));
    // A null list holds as well.
    EXPECT_TRUE(check_constraints(nullptr, busy, nullptr, &modules, &m));
}

TEST_F(ConstraintTest, StopsAtTheFirstViolatedConstraint) {
    // The second constraint is false, so the check returns there.
    EXPECT_FALSE(check(
        {term("m", "p", {lit("a")}), term("m", "p", {lit("b")}), term("m", "t", {var("X")})}));
    // The third constraint, t(X), is never asked.
    EXPECT_EQ(m.asked, (std::vector<std::string>{"m.p(a) : true", "m.p(b) : true"}));
}

TEST_F(ConstraintTest, BusyFlagMakesANestedCheckPassAtOnce) {
    // With busy already set, the check returns true at once without asking, and it leaves the flag
    // set.
    busy = true;
    EXPECT_TRUE(check({term("m", "p", {lit("b")})}));
    EXPECT_TRUE(m.asked.empty());
    EXPECT_TRUE(busy);

    // A module whose answers depend on its own constraints: the nested check sees the flag set.
    busy = false;
    std::vector<bool> nested;
    // The callback runs a nested check while the outer check is still running.
    m.on_ask = [&] {
        std::vector<Expression*> inner{term("m", "p", {lit("b")})};
        std::unique_ptr<Expression> owned(inner[0]);
        nested.push_back(check_constraints(&inner, busy, nullptr, &modules, &m));
    };
    EXPECT_TRUE(check({term("m", "p", {lit("a")})}));
    // The nested check saw busy set by the outer one and passed immediately.
    EXPECT_EQ(nested, std::vector<bool>{true});
    EXPECT_FALSE(busy);
}

TEST_F(ConstraintTest, ExceptionPassesThroughAndReleasesTheFlag) {
    std::vector<Expression*> list{term("math", "lt", {var("X"), num(1)})};
    std::unique_ptr<Expression> owned(list[0]);
    // The unbound X in lt raises the numeric read error, and the exception leaves the check
    // unchanged.
    EXPECT_EQ(thrown_message([&] { check_constraints(&list, busy, nullptr, &modules, &m); }),
              "Trying to get numeric value from nonnumeric variable(variable)\n");
    // The flag is cleared even though the check ended with an exception, so later checks are not
    // skipped.
    EXPECT_FALSE(busy);
}

TEST_F(ConstraintTest, QuantifiedConstraintOverTheModulesDomain) {
    // d holds a and b. p is true for a and false for b, and t is true for a and unknown for b.
    m.declare_domain("d", LITERAL);
    m.add("d", {k("a")}, TRUE);
    m.add("d", {k("b")}, TRUE);
    EXPECT_TRUE(check({quantified({{"exists", "X", "d"}}, term("m", "p", {var("X")}))}));
    EXPECT_FALSE(check({quantified({{"forall", "X", "d"}}, term("m", "p", {var("X")}))}));
    EXPECT_TRUE(check(
        {quantified({{"forall", "X", "d"}}, term("m", "t", {var("X")}), {"true", "unknown"})}));
}

// ------------------------------------------------------------------ evaluation inside a module

TEST_F(EvaluationTest, ModuleEvaluatesEveryLiteralItself) {
    // p is true for a and false for b, and q is true for both.
    m.add("p", {k("a")}, TRUE);
    m.add("p", {k("b")}, FALSE);
    m.add("q", {k("a")}, TRUE);
    m.add("q", {k("b")}, TRUE);
    auto evaluate = [this](Expression* expression) {
        std::unique_ptr<Expression> owned(expression);
        return m.evaluate_expression(expression).print(false, true);
    };
    // Whatever module a literal names, this module answers it.
    EXPECT_EQ(evaluate(both(term("other", "p", {var("X")}), term("", "q", {var("X")}))),
              "X: a = true\nX: b = false\n");
    EXPECT_EQ(evaluate(either(term("m", "p", {var("X")}), negation(term("m", "q", {var("X")})))),
              "X: a = true\nX: b = false\n");
    EXPECT_EQ(evaluate(implies(term("m", "q", {var("X")}), term("m", "p", {var("X")}))),
              "X: a = true\nX: b = false\n");
    EXPECT_EQ(evaluate(term("m", "p", {var("X")}, {"false"})), "X: a = false\nX: b = true\n");
    EXPECT_EQ(evaluate(new Expression(PARALLEL_EXPR, term("m", "p", {lit("a")}),
                                      term("m", "p", {lit("a")}), nullptr)),
              "unknown\n");
    // Seven asks are two, two, two and one from the four expressions above. The parallel node
    // asked nothing.
    EXPECT_EQ(m.asked.size(), 7u);
    // Even a literal that names a built-in module goes to this module.
    EXPECT_EQ(evaluate(term("math", "p", {lit("a")})), "true\n");
    EXPECT_TRUE(math.asked.empty());
}

TEST_F(EvaluationTest, ModuleEvaluatesQuantifiersOverItsDomains) {
    m.add("p", {k("a")}, TRUE);
    m.add("p", {k("b")}, FALSE);
    std::unique_ptr<Expression> exists(
        quantified({{"exists", "X", "d"}}, term("m", "p", {var("X")})));
    // m has declared no domains yet, so get_domains is nullptr and the quantified expression
    // raises this error.
    EXPECT_EQ(thrown_message([&] { m.evaluate_expression(exists.get()); }),
              "Quantified expression tried to be executed on non-domain module!\n");

    m.declare_domain("d", LITERAL);
    m.add("d", {k("a")}, TRUE);
    m.add("d", {k("b")}, TRUE);
    // Without an interpreter there are no modules to range over.
    EXPECT_EQ(m.evaluate_expression(exists.get()).print(false, true), "unknown\n");

    Interpreter interpreter;
    std::vector<ModuleGeneric*>* listed = interpreter.app().public_get_modules();
    // m is added to the running application's module list so the quantifier can find a holder of
    // d. It is removed before the interpreter is destroyed.
    listed->push_back(&m);
    EXPECT_EQ(m.evaluate_expression(exists.get()).print(false, true), "true\n");
    // The bf variant reaches the same answer.
    EXPECT_EQ(m.evaluate_expression_bf(exists.get()).print(false, true), "true\n");
    listed->pop_back();
}

TEST_F(EvaluationTest, BelFreeEvaluationGoesThroughTheVirtualTable) {
    class Answering : public TableModule {
      public:
        Answering() : TableModule("own") {}
        Result evaluate_expression(Expression*) override {
            Result answer;
            // An empty tuple makes the answer a closed inconsistent value.
            answer.add_element({}, INCONSISTENT);
            return answer;
        }
    } own;
    std::unique_ptr<Expression> expression(term("own", "p", {lit("a")}));
    // The bf call returns the override's answer, not one built from the table, which shows that it
    // dispatches through the virtual evaluate_expression.
    EXPECT_EQ(own.evaluate_expression_bf(expression.get()).print(false, true), "inconsistent\n");
}

// ------------------------------------------------------------------ traces

TEST_F(EvaluationTest, NoTracesWhileTheSwitchesAreOff) {
    m.add("p", {k("1")}, TRUE);
    // An application exists but no switch is enabled, so neither the evaluation nor the constraint
    // check prints anything.
    Interpreter interpreter;
    CoutCapture captured;
    eval(both(term("m", "p", {var("X")}), term("math", "lt", {var("X"), num(3)})));
    bool busy = false;
    std::vector<Expression*> list{term("m", "p", {num(1)})};
    std::unique_ptr<Expression> owned(list[0]);
    check_constraints(&list, busy, nullptr, &modules, &m);
    EXPECT_EQ(captured.text(), "");
}

TEST_F(EvaluationTest, EvaluationTraceOfAConjunctionWithABuiltIn) {
    m.add("p", {k("1")}, TRUE);
    m.add("p", {k("5")}, TRUE);
    Interpreter interpreter;
    interpreter.enable("evaluation");
    CoutCapture captured;
    eval(both(term("m", "p", {var("X")}), term("math", "lt", {var("X"), num(3)})));
    // The module's rows, printed with their value types.
    const std::string rows = "X: 1 (integer) = true\nX: 5 (integer) = true\n";
    // The rows after the join. 5 is no longer true because lt(5, 3) is false.
    const std::string tested = "X: 1 (integer) = true\nX: 5 (integer) = false\n";
    // The literal is printed before substitution, so lt still shows X as a variable.
    EXPECT_EQ(captured.text(),
              "Evaluating term m.p(X (variable)) : true\n"
              "Found matching module m\n"
              " and it is NOT intermal/external!\n"
              "term_result returned from ask_for_result: " +
                  rows +
                  "\n"
                  "Returning from evaluate_expression_global - term! " +
                  rows +
                  "\n"
                  "Returning from evaluate_expression_global - and, left! " +
                  rows +
                  "\n"
                  "Evaluating term math.lt(X (variable), 3 (integer)) : true\n"
                  "Found matching module math\n"
                  "Returning from evaluate_expression_global - term! " +
                  tested +
                  "\n"
                  "Returning from evaluate_expression_global - and, right! " +
                  tested +
                  "\n"
                  "Returning from evaluate_expression_global - and! " +
                  tested + "\n");
}

TEST_F(EvaluationTest, EvaluationTraceOfOtherNodes) {
    m.add("p", {k("a")}, TRUE);
    Interpreter interpreter;
    interpreter.enable("evaluation");
    {
        CoutCapture captured;
        // The negated literal has no module name and goes to the current module m. The absent
        // module prints only its "Evaluating" line.
        eval(either(negation(term("", "p", {lit("a")})), term("nosuch", "p", {lit("a")})), &m);
        EXPECT_EQ(captured.text(),
                  "Evaluating term p(a (literal)) : true\n"
                  "Returning from evaluate_expression_global - term! true\n\n"
                  "Returning from evaluate_expression_global - not! false\n\n"
                  "Evaluating term nosuch.p(a (literal)) : true\n"
                  // The absent module's empty answer is unknown: OR(false, unknown).
                  "Returning from evaluate_expression_global - or! unknown\n\n");
    }
    {
        CoutCapture captured;
        // Both sides of the implication print their term lines before the implication's own line.
        eval(implies(term("m", "p", {lit("a")}), term("m", "p", {lit("a")})), &m);
        EXPECT_EQ(captured.text(),
                  "Evaluating term m.p(a (literal)) : true\n"
                  "Returning from evaluate_expression_global - term! true\n\n"
                  "Evaluating term m.p(a (literal)) : true\n"
                  "Returning from evaluate_expression_global - term! true\n\n"
                  "Returning from evaluate_expression_global - impl! true\n\n");
    }
    {
        // One constant a, where p is true. With only false accepted, the true exists becomes
        // false.
        m.declare_domain("d", LITERAL);
        m.add("d", {k("a")}, TRUE);
        CoutCapture captured;
        eval(quantified({{"exists", "X", "d"}}, term("m", "p", {var("X")}), {"false"}), &m,
             m.get_domains());
        EXPECT_EQ(captured.text(),
                  "Asking inside quantified! *************************\n"
                  "Evaluating term m.p(X (variable)) : true\n"
                  "Returning from evaluate_expression_global - term! X: a (literal) = true\n\n"
                  "Asked and answered! X: a (literal) = true\n\n"
                  "End of asking inside quantified! *************************\n"
                  "Quantified expression checked with result true\n\n"
                  "Returning from evaluate_expression_global - q-expression! false\n\n");
    }
    {
        CoutCapture captured;
        std::unique_ptr<Expression> expression(
            both(negation(term("m", "p", {lit("a")})),
                 either(term("m", "p", {lit("a")}),
                        implies(term("m", "p", {lit("a")}), term("m", "p", {lit("a")})))));
        // Evaluation inside the module prints its own prefix for each literal and a line for each
        // connective. The inner lines come before the outer ones, so the order is neg, impl, or,
        // and.
        m.evaluate_expression(expression.get());
        const std::string asked = "Evaluating term (evaluate_expression) m.p(a (literal)) : true\n";
        EXPECT_EQ(captured.text(), asked + "Returning from evaluate_expression - neg! false\n\n" +
                                       asked + asked + asked +
                                       "Returning from evaluate_expression - impl! true\n\n"
                                       "Returning from evaluate_expression - or! true\n\n"
                                       "Returning from evaluate_expression - and! false\n\n");
    }
    {
        // m is put on the application's list so the quantifier finds the holder of d. Only the
        // last trace line is compared.
        interpreter.app().public_get_modules()->push_back(&m);
        std::unique_ptr<Expression> expression(
            quantified({{"exists", "X", "d"}}, term("m", "p", {var("X")})));
        CoutCapture captured;
        m.evaluate_expression(expression.get());
        interpreter.app().public_get_modules()->pop_back();
        const std::string text = captured.text();
        const std::string last = "Returning from evaluate_expression - quantified! true\n\n";
        ASSERT_GE(text.size(), last.size());
        EXPECT_EQ(text.substr(text.size() - last.size()), last);
    }
}

TEST_F(EvaluationTest, ConstraintsTrace) {
    m.add("p", {k("a")}, TRUE);
    m.add("p", {k("b")}, FALSE);
    Interpreter interpreter;
    interpreter.enable("constraints");
    // The first constraint holds. The second has a false row for b, so the first run ends with
    // FALSE.
    std::vector<Expression*> list{term("m", "p", {lit("a")}), term("m", "p", {var("X")})};
    std::vector<std::unique_ptr<Expression>> owned;
    for (Expression* constraint : list) owned.emplace_back(constraint);
    bool busy = false;
    {
        CoutCapture captured;
        EXPECT_FALSE(check_constraints(&list, busy, nullptr, &modules, &m));
        EXPECT_EQ(captured.text(),
                  "**************** checking constraints from module m\n"
                  "*** Next constraint - m.p(a (literal)) : true\n"
                  "Asked and answered! true\n\n"
                  "*** Next constraint - m.p(X (variable)) : true\n"
                  "Asked and answered! X: a (literal) = true\nX: b (literal) = false\n\n"
                  "Returning FALSE\n");
    }
    // Dropping the violated constraint leaves only p(a), which holds.
    list.pop_back();
    {
        CoutCapture captured;
        EXPECT_TRUE(check_constraints(&list, busy, nullptr, &modules, &m));
        EXPECT_EQ(captured.text(),
                  "**************** checking constraints from module m\n"
                  "*** Next constraint - m.p(a (literal)) : true\n"
                  "Asked and answered! true\n\n"
                  "Returning TRUE\n");
    }
    {
        // With busy set, the check returns true and prints nothing, not even its header.
        busy = true;
        CoutCapture captured;
        EXPECT_TRUE(check_constraints(&list, busy, nullptr, &modules, &m));
        EXPECT_EQ(captured.text(), "");
    }
}

}  // namespace
}  // namespace Morvel
