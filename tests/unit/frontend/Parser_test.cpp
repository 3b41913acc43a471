// Parsing whole inputs: the shape of what the grammar builds, syntax errors, and the registry
// that frees a failed parse.
#include "frontend/Parser.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "base/Output.h"
#include "frontend/Disposable.h"
#include "frontend/Program.h"
#include "model/Constraints.h"
#include "model/Expression.h"
#include "model/Fact.h"
#include "model/Rule.h"
#include "reasoning/ModuleLocal.h"
#include "shell/Application.h"

namespace Morvel {
namespace {

// Runs the parser on in-memory text and checks what it builds, what it reports and what it frees.
// `parse` captures the error stream, and `shape` rebuilds an expression tree as text with explicit
// grouping. Query tests cover grouping, printing and belief literals, and program tests cover rule
// bodies, fact values and syntax-error messages. Each test that gets a line frees what it holds:
// the expression with delete, or the program with `discard_program`. The registry fixture turns on
// the "disposable" debug switch in an `Application` and reads the "Adding", "Removing" and
// "DELETE" lines that the parse prints to standard output.
struct Parsed {
    std::unique_ptr<parser_line> line;
    std::string errors;
};

// Returns the parsed line, which is null when parsing fails, together with everything written to
// the error stream during the parse.
Parsed parse(const std::string& text) {
    std::ostringstream out, err;
    Output output(&out, &err);
    std::istringstream in(text);
    Parser parser(&output, &in, nullptr);
    // `parser.parse()` runs while `parsed` is initialised, so the error text is read only after
    // the parse has written it.
    Parsed parsed{parser.parse(), ""};
    parsed.errors = err.str();
    return parsed;
}

// The tree of an expression with every grouping made explicit.
std::string shape(const Expression* e) {
    // Each binary kind is wrapped in parentheses around its operator, so nesting shows how the
    // parser grouped operands. AND prints as ",", and a term prints only its relation, so "m.a(X)"
    // becomes "a".
    switch (e->get_type()) {
        case AND_EXPR:
            return "(" + shape(e->get_left_expression()) + " , " +
                   shape(e->get_right_expression()) + ")";
        case OR_EXPR:
            return "(" + shape(e->get_left_expression()) + " | " +
                   shape(e->get_right_expression()) + ")";
        case IMPLICATION_EXPR:
            // An implication adds its else branch after " / " only when one was parsed.
            return "(" + shape(e->get_left_expression()) + " -> " +
                   shape(e->get_right_expression()) +
                   (e->get_else_expression() ? " / " + shape(e->get_else_expression()) : "") + ")";
        case NEGATION_EXPR:
            return "!" + shape(e->get_left_expression());
        case QUANTIFIED_EXPR:
            return "Q" + shape(e->get_quantified_entry()->get_body());
        case TERM_EXPR:
            return e->get_term()->get_relation();
        case PARALLEL_EXPR:
            return "(" + shape(e->get_left_expression()) + " || " +
                   shape(e->get_right_expression()) + ")";
        case SEQUENTIAL_EXPR:
            return "(" + shape(e->get_left_expression()) + " ; " +
                   shape(e->get_right_expression()) + ")";
    }
    // Reached only for a type not handled above.
    return "?";
}

// On a failed parse this returns the error text instead of a shape, so a mismatch shows the syntax
// error in the test output.
std::string query_shape(const std::string& text) {
    Parsed parsed = parse(text);
    if (!parsed.line) return parsed.errors;
    EXPECT_EQ(parsed.line->kind, LINE_QUERY);
    std::string result = shape(parsed.line->expression);
    // The line's `unique_ptr` frees only the line, so the expression it points to is deleted here.
    delete parsed.line->expression;
    return result;
}

TEST(Parser, ExpressionGrouping) {
    // "|" and "," have equal precedence and group to the left, and "&" means the same as ",". "->"
    // groups to the right and binds tighter than ",". A leading "!" over "a -> b" negates the
    // whole implication: "!m.a(X) -> m.b(X)" gives !(a -> b), while "!m.a(X), m.b(X)" gives (!a ,
    // b).
    const std::pair<const char*, const char*> cases[] = {
        {"m.a(X) | m.b(X) , m.c(X).", "((a | b) , c)"},
        {"m.a(X), m.b(X) | m.c(X).", "((a , b) | c)"},
        {"m.a(X) & m.b(X) & m.c(X).", "((a , b) , c)"},
        {"!m.a(X), m.b(X).", "(!a , b)"},
        {"m.a(X) -> m.b(X) -> m.c(X).", "(a -> (b -> c))"},
        {"m.a(X), m.b(X) -> m.c(X).", "(a , (b -> c))"},
        {"m.a(X) -> m.b(X), m.c(X).", "((a -> b) , c)"},
        {"!m.a(X) -> m.b(X).", "!(a -> b)"},
        {"~(m.a(X) | m.b(X)).", "!(a | b)"},
        {"q().", "q"},
        {"forall X:d (m.a(X)).", "Qa"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(query_shape(text), expected) << text;
}

TEST(Parser, PrintedQueries) {
    Parsed parsed = parse("m.p(X), -m.q(X).");
    ASSERT_TRUE(parsed.line);
    EXPECT_EQ(print_expression(parsed.line->expression),
              "m.p(X (variable)) : true, -m.q(X (variable)) : true");
    // Reassigning `parsed` frees the old line but not its expression, so the expression is deleted
    // first.
    delete parsed.line->expression;
    parsed = parse("exists X:t (m.p(X)) in {true, unknown}.");
    ASSERT_TRUE(parsed.line);
    EXPECT_EQ(print_expression(parsed.line->expression),
              "exists X:t (m.p(X (variable)) : true) in {true, unknown}");
    delete parsed.line->expression;
}

// Inside Bel[...], "as" nests worlds to the left: w1 as w2 as w3 becomes <<w1,w2>,w3>. The prefix
// form with explicit parentheses gives <w1,<w2,w3>>, and only the prefix form counts as a bel-free
// query.
TEST(Parser, BeliefLiterals) {
    Parsed parsed = parse("Bel[w1 as w2 as w3](p(X)).");
    ASSERT_TRUE(parsed.line);
    const Fact* literal = parsed.line->expression->get_term();
    EXPECT_EQ(literal->get_module(), "BEL");
    EXPECT_EQ(literal->get_relation(), "<<w1,w2>,w3>");
    EXPECT_FALSE(literal->is_bel_free_query());
    EXPECT_EQ(parsed.line->expression->get_module(), "BEL");
    delete parsed.line->expression;

    parsed = parse("(w1 as (w2 as w3)).m.p(X).");
    ASSERT_TRUE(parsed.line);
    literal = parsed.line->expression->get_term();
    EXPECT_EQ(literal->get_relation(), "<w1,<w2,w3>>");
    EXPECT_TRUE(literal->is_bel_free_query());
    delete parsed.line->expression;
}

TEST(Parser, RuleBodiesAndFacts) {
    // The body "q(X) | r(X), s(X)" is stored as two disjuncts, one of size 1 and one of size 2. In
    // a rule body "," therefore binds tighter than "|", unlike the query grouping above.
    Parsed parsed = parse(
        "module m: relations: p(t). q(t). r(t). s(t). rules:\n"
        "p(X) :- q(X) | r(X), s(X).\n"
        "-p(X).\n"
        "facts: ~p(a). !q(b). -r(c). s(d).\nend.");
    ASSERT_TRUE(parsed.line) << parsed.errors;
    ASSERT_EQ(parsed.line->kind, LINE_PROGRAM);
    auto* module = static_cast<ModuleLocal*>(parsed.line->program->get_modules()->front());
    const Rule* rule = (*module->get_rules())[0];
    ASSERT_EQ(rule->get_body()->size(), 2u);
    EXPECT_EQ((*rule->get_body())[0]->size(), 1u);
    EXPECT_EQ((*rule->get_body())[1]->size(), 2u);
    // A rule without a body holds when the always-true test does.
    const Rule* bodiless = (*module->get_rules())[1];
    EXPECT_EQ(bodiless->print(),
              "-m.p(X (variable)) : false :- math.logic_value(true (logic)) : true");
    // "~", "!" and "-" all store FALSE, so only s(d) is TRUE.
    ASSERT_EQ(module->get_facts().size(), 4u);
    for (const FactList::Row fact : module->get_facts()) {
        EXPECT_EQ(fact.value, fact.relation == "s" ? TRUE : FALSE) << fact.relation;
    }
    discard_program(parsed.line->program);
}

TEST(Parser, SyntaxErrors) {
    // Characters count from 0 on the line. For "print x" the error sits at character 6, where
    // input ends after x. "&" is accepted in queries but refused inside a rule body.
    const std::pair<const char*, const char*> cases[] = {
        {"print x", "syntax error, unexpected $end, expecting DOT at line: 1, character: 6\n"},
        {"debug evaluation enable.",
         "syntax error, unexpected ID, expecting DOT or STRING at line: 1, character: 6\n"},
        {"exit now", "syntax error, unexpected ID, expecting $end at line: 1, character: 5\n"},
        {"foo",
         "syntax error, unexpected $end, expecting DOT or OPEN_PARENTHESIS at line: 1, character: "
         "0\n"},
        {"p(X) & .", "syntax error, unexpected DOT at line: 1, character: 7\n"},
        {"module m:",
         "syntax error, unexpected $end, expecting RELATIONS at line: 1, character: 8\n"},
        {"module m: end.",
         "syntax error, unexpected END, expecting RELATIONS at line: 1, character: 10\n"},
        {"module m: relations: facts: rules: end.",
         "syntax error, unexpected RULES, expecting END at line: 1, character: 28\n"},
        {"module m: constraints: relations: end.",
         "syntax error, unexpected RELATIONS, expecting FLEXIBLE or RIGID at line: 1, character: "
         "23\n"},
        {"module m: relations: p(t). rules: p(X) :- q(X) & r(X). end.",
         "syntax error, unexpected AND, expecting COMMA or DOT or OR at line: 1, character: 47\n"},
        {"module m: relations: p(t). facts: p(X). end.",
         "syntax error, unexpected VARIABLE at line: 1, character: 36\n"},
        {"m.(p(X)).",
         "syntax error, unexpected OPEN_PARENTHESIS, expecting ID at line: 1, character: 2\n"},
        {"group g: relations: end.",
         "syntax error, unexpected END, expecting MEMBERS at line: 1, character: 20\n"},
        {"problem p: beliefs: b. actions: a. goal: m.g(x) max_depth: 3 heuristics: none. random. "
         "end.",
         "syntax error, unexpected RANDOM, expecting END at line: 1, character: 79\n"},
    };
    for (const auto& [text, expected] : cases) {
        Parsed parsed = parse(text);
        EXPECT_FALSE(parsed.line) << text;
        EXPECT_EQ(parsed.errors, expected) << text;
        // A failed parse must leave the global registry empty.
        EXPECT_EQ(toDeleteAll, nullptr);
    }
}

TEST(Parser, FailedFileReportsItsLine) {
    Parsed parsed = parse("module m:\nrelations:\n  p(t)\nend.\n");
    EXPECT_EQ(parsed.errors,
              "syntax error, unexpected END, expecting DOT at line: 4, character: 0\n");
}

// Two additions of the same object are undone by one `remove` call. If any entry were left,
// `clear` would act on a stack address.
TEST(Registry, RemovingDropsEveryOccurrence) {
    Disposable registry;
    int object = 0, other = 0;
    registry.add(&object, VALUE);
    registry.add(&object, VALUE);
    registry.add(&other, RULE);
    registry.remove(&object, VALUE);
    registry.remove(&other, RULE);
    registry.clear();  // would free stack objects if anything were left
}

// Traces of the registry need a running interpreter with the disposable switch on.
class RegistryTraces : public ::testing::Test {
  protected:
    // Standard output is captured while the application starts and the switch is turned on, so
    // their messages stay out of the test output.
    void SetUp() override {
        testing::internal::CaptureStdout();
        app_ = std::make_unique<Application>(&in_, &out_, &err_);
        app_->process_debug("\"disposable\"", true);
        testing::internal::GetCapturedStdout();
    }
    // Freeing happens inside the capture, so any DELETE traces caused by freeing are part of the
    // returned text.
    std::string traces_of(const std::string& text) {
        testing::internal::CaptureStdout();
        Parsed parsed = parse(text);
        if (parsed.line && parsed.line->program) discard_program(parsed.line->program);
        if (parsed.line && parsed.line->expression) delete parsed.line->expression;
        return testing::internal::GetCapturedStdout();
    }
    void TearDown() override {
        testing::internal::CaptureStdout();
        app_.reset();
        testing::internal::GetCapturedStdout();
    }
    // These are declared before `app_`, so they are destroyed after it; `app_` is given pointers
    // to them.
    std::istringstream in_;
    std::ostringstream out_, err_;
    std::unique_ptr<Application> app_;
};

// A successful parse frees nothing through the registry, yet the belief path is still withdrawn as
// a VALUE.
TEST_F(RegistryTraces, SuccessTracesOnlyAdditionsAndRemovals) {
    const std::string traces = traces_of("Bel[w1 as w2](m.p(X)).");
    EXPECT_EQ(traces.find("DELETE"), std::string::npos);
    EXPECT_NE(traces.find("Adding type EXPRESSION\n"), std::string::npos);
    EXPECT_NE(traces.find("Removing type VALUE\n"), std::string::npos);
}

// Within one action, what is registered and withdrawn, in order, shows in the traces.
TEST_F(RegistryTraces, OrderWithinOneAction) {
    const std::string module_head = "module m: relations: p(t). q(t). rules: ";
    const std::pair<std::string, std::string> cases[] = {
        // A bodiless rule: outer list, disjunct, value list, value, literal, rule.
        {module_head + "p(X). end.",
         "Adding type FACT_VECTOR_VECTOR\nAdding type FACT_VECTOR\nAdding type VALUE_VECTOR\n"
         "Adding type VALUE\nAdding type FACT\nAdding type RULE\n"},
        // A literal asked in a world: inner literal and term, the belief literal, then the path
        // is withdrawn.
        {module_head + "p(X) :- (w).q(X). end.",
         "Adding type FACT\nAdding type EXPRESSION\nAdding type FACT\nRemoving type VALUE\n"},
        {module_head + "p(X) :- !(w).q(X). end.",
         "Adding type FACT\nAdding type EXPRESSION\nAdding type FACT\nRemoving type VALUE\n"},
        {module_head + "p(X) :- (w).(q(X)). end.",
         "Adding type FACT\nAdding type EXPRESSION\nAdding type FACT\nRemoving type VALUE\n"},
        // Bel[...]: the path is withdrawn before its literal is registered.
        {module_head + "p(X) :- Bel[w](q(X)). end.",
         "Adding type FACT\nAdding type EXPRESSION\nRemoving type VALUE\nAdding type FACT\n"},
    };
    for (const auto& [text, block] : cases) {
        // Each block must appear as one contiguous run of trace lines.
        EXPECT_NE(traces_of(text).find(block), std::string::npos) << text;
    }
    // A query asked in a world: the fact, then the path withdrawn, then the term over the fact.
    const std::string query = traces_of("(w1 as w2).m.p(X).");
    const std::string tail = "Adding type FACT\nRemoving type VALUE\nAdding type EXPRESSION\n";
    // This guard keeps `substr` below from getting a wrapped-around start position.
    ASSERT_GE(query.size(), tail.size());
    EXPECT_EQ(query.substr(query.size() - tail.size()), tail) << query;
}

TEST_F(RegistryTraces, FailureDeletesEachObjectOnceByTag) {
    // "q(b) end." lacks its dot, so the parse fails after facts and modules have been registered.
    const std::string traces = traces_of("module m: relations: p(t). facts: p(a). q(b) end.");
    std::map<std::string, int> added;
    std::string deleted_order;
    std::istringstream lines(traces);
    int last_tag = -1;
    bool ascending = true;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("Adding type ", 0) == 0) ++added[line.substr(12)];
        if (line.rfind("DELETE ", 0) == 0) {
            // For a trace line "DELETE FACT(...)", the name is the text between "DELETE " and "(",
            // here "FACT".
            const std::string name = line.substr(7, line.find('(') - 7);
            --added[name];
            int tag = 0;
            while (tag < 26 && Disposable::names[tag] != name) ++tag;
            // Deletions must come in nondecreasing tag order.
            ascending = ascending && tag >= last_tag;
            last_tag = tag;
        }
    }
    EXPECT_TRUE(ascending);
    // A zero balance per type means each registered object was deleted exactly once.
    for (const auto& [name, balance] : added) EXPECT_EQ(balance, 0) << name;
    // More than three types must appear, so the balance check is not met trivially.
    EXPECT_GT(added.size(), 3u);
    EXPECT_EQ(toDeleteAll, nullptr);
}

// Facts are parsed straight into rows unless the registry is traced; then each fact is a parse
// object, registered as any literal, until the parse is over. Both ways list the same module.
TEST_F(RegistryTraces, FactsParsedAsRowsOrAsTracedObjectsListTheSame) {
    // The facts cover literal, negated, integer, real, string, negative-zero and logic values, so
    // both ways of building facts meet each value kind.
    const std::string program =
        "module m: domains: literal d. integer i. relations: p(d). q(d, i, real). rules:\n"
        "p(X) :- q(X, N, R).\n"
        "facts: p(a). -p(b). q(a, 1, 2.5). q(\"s\", -3, -0.0). p(true). end.";
    // Listing the module before `discard_program` lets the text outlive the program.
    const auto listing = [](const std::string& text) {
        Parsed parsed = parse(text);
        EXPECT_TRUE(parsed.line) << parsed.errors;
        if (!parsed.line) return std::string();
        auto* module = static_cast<ModuleLocal*>(parsed.line->program->get_modules()->front());
        const std::string listed = module->print();
        discard_program(parsed.line->program);
        return listed;
    };
    testing::internal::CaptureStdout();
    const std::string traced = listing(program);
    const std::string traces = testing::internal::GetCapturedStdout();
    // With tracing on, each fact registers its value list, value and fact in that order.
    EXPECT_NE(traces.find("Adding type VALUE_VECTOR\nAdding type VALUE\nAdding type FACT\n"),
              std::string::npos)
        << traces;

    testing::internal::CaptureStdout();
    // With the switch off, facts are built as rows; both listings must match.
    app_->process_debug("\"disposable\"", false);
    const std::string as_rows = listing(program);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(traced, as_rows);
    // "-0.0" lists as "-0", and "-p(b)" lists with value false.
    EXPECT_NE(as_rows.find("beginning facts:\n\tm.p(a (literal)) : true\n\t-m.p(b (literal)) : "
                           "false\n\tm.q(a (literal), 1 (integer), 2.5 (real)) : true\n"
                           "\tm.q(\"s\" (string), -3 (integer), -0 (real)) : true\n"
                           "\tm.p(true (logic)) : true\n"),
              std::string::npos)
        << as_rows;
}

// A syntax error in the middle of the facts frees what the parse built, rows and tokens
// included, either way; the next parse starts afresh.
TEST_F(RegistryTraces, ASyntaxErrorAmongFactsFreesThemEitherWay) {
    // "p(d e)" lacks a comma, so the parse fails after earlier facts have been read.
    const std::string broken = "module m: relations: p(t). facts: p(a). p(b, c). p(d e). end.";
    for (const bool traced : {true, false}) {
        testing::internal::CaptureStdout();
        app_->process_debug("\"disposable\"", traced);
        Parsed failed = parse(broken);
        Parsed next = parse("module n: relations: p(t). facts: p(x). end.");
        testing::internal::GetCapturedStdout();
        EXPECT_FALSE(failed.line);
        EXPECT_NE(failed.errors.find("syntax error"), std::string::npos);
        ASSERT_TRUE(next.line) << next.errors;
        auto* module = static_cast<ModuleLocal*>(next.line->program->get_modules()->front());
        // The next module holds only its own fact, so nothing from the failed parse carries over,
        // traced or not.
        EXPECT_EQ(module->get_facts().size(), 1u) << "traced: " << traced;
        discard_program(next.line->program);
    }
}

}  // namespace
}  // namespace Morvel
