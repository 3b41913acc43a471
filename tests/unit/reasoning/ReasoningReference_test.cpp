// Reference answers of the reasoning engine: small programs imported into whole sessions, the
// lines typed at the prompt and the exact text printed after each of them. Every expectation is
// worked out by hand from the language's rules: the model of a local module (negated facts and
// heads, contradictions, the phase that spreads inconsistency, several OR-branches, variables of
// the body only, heads without variables, constants that heads bring in, other modules and math in
// rule bodies, truth-value sets, constraints) and how a query matches literals and joins results.
// A faster engine must print exactly the same, database listing included.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Session.h"

namespace Morvel::testing {
namespace {

// One typed line and what the interpreter prints after it, up to the next prompt.
struct Step {
    std::string line;
    std::string printed;
};

struct Case {
    const char* name;
    std::map<std::string, std::string> files;
    std::vector<Step> steps;
    std::string errors = "";  // all of standard error
};

// The answer block of a query.
std::string results(const std::string& rows) {
    return "== Results ==\n" + rows;
}

const Step kImport{"import \"p.vsk\".", "Program loaded!\n"};

const char* const kBanner = "\tInterpreter for Vesk, version 5.2, https://vesk.example.org\n";
const char* const kFarewell = "\nThanks for using!\n";

// What the session printed after each prompt, the banner and the farewell checked and dropped.
// No answer of these programs contains the prompt text, so the prompts split the output.
std::vector<std::string> printed_after_prompts(std::string out) {
    std::vector<std::string> blocks;
    if (out.rfind(kBanner, 0) != 0) {
        ADD_FAILURE() << "no banner:\n" << out;
        return blocks;
    }
    const std::string farewell = kFarewell;
    if (out.size() < farewell.size() ||
        out.compare(out.size() - farewell.size(), farewell.size(), farewell) != 0) {
        ADD_FAILURE() << "no farewell:\n" << out;
        return blocks;
    }
    out = out.substr(std::string(kBanner).size(),
                     out.size() - std::string(kBanner).size() - farewell.size());
    // out is now "# " block "# " block ... "# " (the prompt that met the end of input).
    std::size_t at = out.find("# ");
    while (at != std::string::npos) {
        const std::size_t next = out.find("# ", at + 2);
        if (next == std::string::npos) {
            if (at + 2 != out.size()) blocks.push_back(out.substr(at + 2));
            break;
        }
        blocks.push_back(out.substr(at + 2, next - at - 2));
        at = next;
    }
    return blocks;
}

std::vector<Case> cases() {
    return {
        // ------------------------------------------------------------ facts and matching
        {"NegatedFactsAndFactsStatedBothWays",
         {{"p.vsk", R"(
module m:
domains: literal d.
relations: p(d). q(d).
facts: p(a). -p(b). p(c). -p(c). q(a).
end.
)"}},
         {kImport,
          {"m.p(X).", results("X: a = true\nX: b = false\nX: c = inconsistent\n")},
          {"-m.p(X).", results("X: a = false\nX: b = true\nX: c = inconsistent\n")},
          {"m.p(b).", results("false\n")},
          {"m.p(c).", results("inconsistent\n")},
          // q(c) is an undecided tuple of the domain product, shown by no answer.
          {"m.q(X).", results("X: a = true\n")},
          {"m.q(c).", results("unknown\n")},
          // b only occurs negated, so it is no constant of d and q has no tuple for it.
          {"m.d(X).", results("X: a = true\nX: c = true\n")},
          {"m.q(b).", results("unknown\n")},
          // Truth-value sets at the prompt; a negation applies to the set's answer.
          {"m.q(X) in {unknown}.", results("X: a = false\nX: c = true\n")},
          {"m.p(X) in {true, inconsistent}.", results("X: a = true\nX: b = false\nX: c = true\n")},
          {"m.p(X) = false.", results("X: a = false\nX: b = true\nX: c = false\n")},
          {"-m.p(X) in {true}.", results("X: a = false\nX: b = true\nX: c = true\n")}}},

        {"RepeatedVariablesAndConstantsInPatterns",
         {{"p.vsk", R"(
module m:
domains: literal d.
relations: r(d, d). t(d, d, d).
facts: r(a, a). r(a, b). -r(b, b). r(c, a). t(a, b, a). t(a, a, a). -t(b, a, b).
end.
)"}},
         {kImport,
          {"m.r(X, X).", results("X: a = true\nX: b = false\n")},
          {"-m.r(X, X).", results("X: a = false\nX: b = true\n")},
          {"m.r(a, Y).", results("Y: a = true\nY: b = true\n")},
          {"m.r(X, a).", results("X: a = true\nX: c = true\n")},
          {"m.t(X, Y, X).", results("X: a, Y: a = true\nX: a, Y: b = true\nX: b, Y: a = false\n")},
          // Columns follow the variable names, not the argument positions.
          {"m.t(Y, X, Y).", results("X: a, Y: a = true\nX: a, Y: b = false\nX: b, Y: a = true\n")},
          {"m.t(a, X, a).", results("X: a = true\nX: b = true\n")},
          // Rows that all are unknown print nothing; no matching tuple at all prints "unknown".
          {"m.r(Y, c).", results("")},
          {"m.r(c, c).", results("unknown\n")},
          {"m.r(X, zz).", results("unknown\n")}}},

        // ------------------------------------------------------------ rules
        {"ContradictionsSpreadThroughRules",
         {{"p.vsk", R"(
module m:
domains: literal d.
relations: q(d). s(d). p(d). r(d). t(d).
rules:
  p(X) :- q(X).
  -p(X) :- s(X).
  r(X) :- p(X).
  t(X) :- -p(X).
facts: q(a). q(b). s(b). s(c).
end.
module n:
domains: literal d.
relations: q(d). p(d). r(d).
rules:
  -p(X) :- q(X).
  r(X) :- p(X).
facts: p(a). p(b). q(a).
end.
)"}},
         {kImport,
          {"m.p(X).", results("X: a = true\nX: b = inconsistent\nX: c = false\n")},
          // r(b) and t(b) rest on the conflict on p(b) and become inconsistent, not true.
          {"m.r(X).", results("X: a = true\nX: b = inconsistent\n")},
          {"m.t(X).", results("X: b = inconsistent\nX: c = true\n")},
          // A rule that derives the negation of a fact.
          {"n.p(X).", results("X: a = inconsistent\nX: b = true\n")},
          {"n.r(X).", results("X: a = inconsistent\nX: b = true\n")}}},

        {"SeveralOrBranches",
         {{"p.vsk", R"(
module m:
domains: literal d.
relations: q(d, d). r(d). s(d). p(d). v(d). w(d, d).
rules:
  p(X) :- q(X, Y) | r(X), s(Z).
  v(X) :- r(X) | s(Y), q(Y, X).
  w(X, Y) :- q(X, Y) | q(Y, X).
facts: q(a, b). r(c). -r(b). s(a).
end.
)"}},
         {kImport,
          // A false branch does not make the head false; a true one is enough.
          {"m.p(X).", results("X: a = true\nX: c = true\n")},
          {"m.v(X).", results("X: b = true\nX: c = true\n")},
          {"m.w(X, Y).", results("X: a, Y: b = true\nX: b, Y: a = true\n")}}},

        {"VariablesOfTheBodyOnlyAreExistential",
         {{"p.vsk", R"(
module m:
domains: literal d.
relations: q(d, d). e(d). ne(d).
rules:
  e(X) :- q(X, Y).
  ne(X) :- -q(X, Y).
facts: q(a, b). -q(a, c). -q(b, a). q(c, a). -q(c, a). q(c, b).
end.
)"}},
         {kImport,
          // One true row is enough; an inconsistent row beside a true one changes nothing, beside
          // a false one it makes the head inconsistent.
          {"m.e(X).", results("X: a = true\nX: c = true\n")},
          {"m.ne(X).", results("X: a = true\nX: b = true\nX: c = inconsistent\n")}}},

        {"HeadsWithoutVariables",
         {{"p.vsk", R"(
module m:
domains: literal d.
relations: q(d). any(d). always(d). never(d). gone(d).
rules:
  any(on) :- q(X).
  always(yes).
  never(no) :- q(b).
  -gone(z) :- q(a).
facts: q(a). q(c). -q(c).
end.
)"}},
         {kImport,
          // The head fires once per row of the body: true for q(a), inconsistent for q(c).
          {"m.any(X).", results("X: on = inconsistent\n")},
          {"m.always(X).", results("X: yes = true\n")},
          {"m.never(no).", results("unknown\n")},
          {"m.gone(X).", results("X: z = false\n")},
          // Head constants are constants of the domain; z joins it when its rule fires.
          {"m.d(X).", results("X: a = true\nX: b = true\nX: c = true\nX: no = true\nX: on = true\n"
                              "X: yes = true\nX: z = true\n")}}},

        {"ConstantsBroughtInByHeadsExtendTheDomains",
         {{"p.vsk", R"(
module src:
domains: literal e.
relations: q(e).
facts: q(x). q(y). -q(z).
end.
module m:
domains: literal d.
relations: p(d). r(d). s(d, d).
rules:
  p(X) :- src.q(X).
facts: r(a).
end.
)"}},
         {kImport,
          {"m.p(X).", results("X: x = true\nX: y = true\n")},
          {"m.d(X).", results("X: a = true\nX: x = true\nX: y = true\n")},
          // The new constants take part in the undecided tuples of every relation.
          {"m.p(X) in {unknown}.", results("X: a = true\nX: x = false\nX: y = false\n")},
          {"m.s(x, Y) in {unknown}.", results("Y: a = true\nY: x = true\nY: y = true\n")},
          {"m.r(X) in {unknown}.", results("X: a = false\nX: x = true\nX: y = true\n")},
          {"src.e(X).", results("X: x = true\nX: y = true\n")}}},

        {"RelationsOfOtherModulesInRuleBodies",
         {{"base.vsk", R"(
module base:
domains: literal d.
relations: q(d). k(d).
facts: q(a). -q(b). q(c). -q(c). k(a).
end.
)"},
          {"user.vsk", R"(
module m:
domains: literal d.
relations: p(d). np(d). unk(d). f(d). inc(d). both(d).
rules:
  p(X) :- base.q(X).
  np(X) :- -base.q(X).
  unk(X) :- base.k(X) in {unknown}.
  f(X) :- -base.q(X) in {true}.
  inc(X) :- base.q(X) in {inconsistent}.
  both(X) :- base.k(X), -base.q(X) in {false}.
end.
)"}},
         {{"import \"base.vsk\".", "Program loaded!\n"},
          {"import \"user.vsk\".", "Program loaded!\n"},
          {"m.p(X).", results("X: a = true\nX: c = inconsistent\n")},
          {"m.np(X).", results("X: b = true\nX: c = inconsistent\n")},
          // base.k(c) is an undecided tuple of base, and such tuples answer too.
          {"m.unk(X).", results("X: c = true\n")},
          // A set on a negated literal selects the tuples of the relation that make it hold.
          {"m.f(X).", results("X: b = true\n")},
          {"m.inc(X).", results("X: c = true\n")},
          {"m.both(X).", results("X: a = true\n")},
          {"m.d(X).", results("X: a = true\nX: b = true\nX: c = true\n")}}},

        {"MathInRulesAndQueries",
         {{"p.vsk", R"(
module m:
domains: literal who. integer n.
relations: age(who, n). adult(who). young(who). twice(who, who).
rules:
  adult(P) :- age(P, A), math.ge(A, 18).
  young(P) :- age(P, A), -math.ge(A, 18).
  twice(P, Q) :- age(P, A), age(Q, B), math.product(A, 2, B).
facts: age(ann, 30). age(bob, 9). age(cy, 18).
end.
)"}},
         {kImport,
          {"m.adult(X).", results("X: ann = true\nX: cy = true\n")},
          {"m.young(X).", results("X: bob = true\n")},
          {"m.twice(X, Y).", results("X: bob, Y: cy = true\n")},
          // Integers are ordered by number.
          {"m.n(X).", results("X: 9 = true\nX: 18 = true\nX: 30 = true\n")},
          // math is asked once per age that some row makes true; undecided ages of a person meet
          // a false comparison as false.
          {"m.age(P, A), math.lt(A, 20).",
           results("A: 9, P: bob = true\nA: 18, P: cy = true\nA: 30, P: ann = false\n"
                   "A: 30, P: bob = false\nA: 30, P: cy = false\n")}}},

        {"MathWithAnUnboundVariableFailsTheImport",
         {{"p.vsk", R"(
module ok:
domains: literal d.
relations: p(d).
facts: p(a).
end.
module bad:
domains: literal who. integer n.
relations: age(who, n). adult(who).
rules: adult(P) :- math.ge(A, 18), age(P, A).
facts: age(ann, 30).
end.
)"}},
         // The module that reasoned before the failing one stays loaded.
         {{"import \"p.vsk\".", ""}, {"ok.p(X).", results("X: a = true\n")}, {"bad.adult(X).", ""}},
         "Trying to get numeric value from nonnumeric variable(variable)\n"
         "Cannot find module bad!\n"},

        {"HardConstraintsSilenceAModule",
         {{"p.vsk", R"(
module m:
constraints: rigid: m.ok(yes).
domains: literal d.
relations: ok(d). p(d). r(d).
rules: r(X) :- p(X).
facts: p(a). -ok(yes).
end.
module k:
domains: literal d.
relations: s(d). t(d).
rules: t(X) :- m.r(X).
facts: s(a).
end.
module n:
constraints: rigid: n.ok(yes).
domains: literal d.
relations: ok(d). p(d).
facts: p(a). ok(yes).
end.
module u:
constraints: rigid: u.ok(yes).
domains: literal d.
relations: ok(d). p(d).
facts: p(yes).
end.
)"}},
         {kImport,
          {"m.p(X).", results("unknown\n")},
          {"m.r(a).", results("unknown\n")},
          {"-m.p(X).", results("unknown\n")},
          {"m.p(X), n.p(X).", results("")},
          // k reasoned after m was loaded with its constraint in force: m.r told it nothing.
          {"k.t(X).", results("")},
          {"k.s(X).", results("X: a = true\n")},
          {"n.p(X).", results("X: a = true\n")},
          // A constraint that is only unknown holds no more than a false one.
          {"u.p(X).", results("unknown\n")}}},

        // ------------------------------------------------------------ queries
        {"QueryConnectivesFillMissingRowsWithUnknown",
         {{"p.vsk", R"(
module m:
domains: literal d.
relations: p(d). q(d). r(d, d).
facts: p(a). -p(b). q(b). q(c). -q(zz). r(a, b). -r(c, c).
end.
)"}},
         // zz is no constant of d: q has a row for it and p and r have none.
         {kImport,
          {"m.p(X), m.q(X).", results("X: b = false\nX: zz = false\n")},
          {"m.p(X) | m.q(X).", results("X: a = true\nX: b = true\nX: c = true\n")},
          // The missing p(zz) is an unknown conclusion, the missing q of p -> q an unknown premise.
          {"m.q(X) -> m.p(X).", results("X: a = true\nX: b = false\nX: zz = true\n")},
          {"m.p(X) -> m.q(X).", results("X: b = true\nX: c = true\n")},
          {"~m.q(X).", results("X: b = false\nX: c = false\nX: zz = true\n")},
          {"!m.p(X), m.q(X).", results("X: a = false\nX: b = true\nX: zz = false\n")},
          {"m.p(X), m.r(X, Y).",
           results("X: a, Y: b = true\nX: b, Y: a = false\nX: b, Y: b = false\n"
                   "X: b, Y: c = false\nX: c, Y: c = false\n")},
          {"m.r(X, Y), m.q(Y).",
           results("X: a, Y: b = true\nX: a, Y: zz = false\nX: b, Y: zz = false\n"
                   "X: c, Y: c = false\nX: c, Y: zz = false\n")},
          {"m.r(X, Y), m.r(Y, X).", results("X: c, Y: c = false\n")},
          {"m.q(zz), m.p(X).", results("X: a = false\nX: b = false\nX: c = false\n")},
          {"m.p(X) | m.q(nope).", results("X: a = true\n")},
          {"m.p(a), m.q(b).", results("true\n")},
          {"m.p(b) -> m.q(zz).", results("true\n")},
          {"m.p(a) -> m.q(zz).", results("false\n")}}},

        {"RecursiveRules",
         {{"p.vsk", R"(
module g:
domains: literal node.
relations: edge(node, node). path(node, node). unreach(node, node).
rules:
  path(X, Y) :- edge(X, Y) | edge(X, Z), path(Z, Y).
  unreach(X, Y) :- -path(X, Y).
facts: edge(a, b). edge(b, c). edge(c, b). edge(d, a).
end.
)"}},
         {kImport,
          {"g.path(a, Y).", results("Y: b = true\nY: c = true\n")},
          {"g.path(d, Y).", results("Y: a = true\nY: b = true\nY: c = true\n")},
          {"g.path(X, X).", results("X: b = true\nX: c = true\n")},
          {"g.path(X, a).", results("X: d = true\n")},
          {"-g.path(a, Y).", results("Y: b = false\nY: c = false\n")},
          // What no rule decided is unknown, not false, while the rules run.
          {"g.unreach(X, Y).", results("")}}},

        // ------------------------------------------------------------ listing and traces
        {"EvaluationTraceShowsUndecidedRows",
         {{"p.vsk", R"(
module m:
domains: literal d.
relations: p(d). q(d).
facts: p(a). q(b).
end.
)"}},
         {kImport,
          {"debug \"evaluation\" enable.", "Debugging for switch \"evaluation\" enabled!\n"},
          {"m.p(X), m.q(X).",
           "Evaluating term m.p(X (variable)) : true\n"
           "Found matching module m\n"
           " and it is NOT intermal/external!\n"
           "term_result returned from ask_for_result: X: a (literal) = true\n"
           "X: b (literal) = unknown\n\n"
           "Returning from evaluate_expression_global - term! X: a (literal) = true\n"
           "X: b (literal) = unknown\n\n"
           "Returning from evaluate_expression_global - and, left! X: a (literal) = true\n"
           "X: b (literal) = unknown\n\n"
           "Evaluating term m.q(X (variable)) : true\n"
           "Found matching module m\n"
           " and it is NOT intermal/external!\n"
           "term_result returned from ask_for_result: X: a (literal) = unknown\n"
           "X: b (literal) = true\n\n"
           "Returning from evaluate_expression_global - term! X: a (literal) = unknown\n"
           "X: b (literal) = true\n\n"
           "Returning from evaluate_expression_global - and, right! X: a (literal) = unknown\n"
           "X: b (literal) = true\n\n"
           "Returning from evaluate_expression_global - and! X: a (literal) = unknown\n"
           "X: b (literal) = unknown\n\n" +
               results("")}}},

        {"DatabaseListingAtImport",
         {{"p.vsk", R"(
module k:
relations: r(literal).
rules: r(X) :- m.p(X).
end.
module m:
domains: literal d. integer n.
relations: p(d). q(d). s(d, n).
rules: -q(X) :- p(X).
facts: p(a). -p(b). s(a, 1). s(c, 2).
end.
)"}},
         {{"debug \"database\" enable.", "Debugging for switch \"database\" enabled!\n"},
          // m reasons first, since k reads it; relations are listed by name, with every undecided
          // tuple of the domain product.
          {"import \"p.vsk\".",
           "Database for module m\n\n"
           "Key d:\nTRUE (a (literal);)\nTRUE (c (literal);)\n"
           "Key date:\nKey date_time:\nKey integer:\nKey literal:\nKey logic:\n"
           "Key n:\nTRUE (1 (integer);)\nTRUE (2 (integer);)\n"
           "Key p:\nTRUE (a (literal);)\nFALSE (b (literal);)\nUNKNOWN (c (literal);)\n"
           "Key q:\nFALSE (a (literal);)\nUNKNOWN (c (literal);)\n"
           "Key real:\n"
           "Key s:\nTRUE (a (literal);1 (integer);)\nUNKNOWN (a (literal);2 (integer);)\n"
           "UNKNOWN (c (literal);1 (integer);)\nTRUE (c (literal);2 (integer);)\n"
           "Key string:\n"
           "Database for module k\n\n"
           "Key date:\nKey date_time:\nKey integer:\n"
           "Key literal:\nTRUE (a (literal);)\n"
           "Key logic:\n"
           "Key r:\nTRUE (a (literal);)\n"
           "Key real:\nKey string:\n"
           "Program loaded!\n"},
          {"k.r(X).", results("X: a = true\n")}}},
    };
}

class ReasoningReference : public ::testing::TestWithParam<Case> {};

TEST_P(ReasoningReference, PrintsTheAnswersTheRulesGive) {
    const Case& c = GetParam();
    std::string lines;
    for (const Step& step : c.steps) lines += step.line + "\n";
    const SessionOutput session = run_session(lines, c.files);

    const std::vector<std::string> blocks = printed_after_prompts(session.out);
    ASSERT_EQ(blocks.size(), c.steps.size()) << session.out << session.err;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        EXPECT_EQ(blocks[i], c.steps[i].printed) << "after: " << c.steps[i].line;
    }
    EXPECT_EQ(session.err, c.errors);
}

INSTANTIATE_TEST_SUITE_P(Programs, ReasoningReference, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace Morvel::testing
