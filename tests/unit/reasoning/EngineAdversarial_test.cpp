// Programs written against the incremental model computation: each one aims at a place where
// running only what changed could part from evaluating every rule in full on every pass (the order
// of runs within a pass, tuples that turn inconsistent between runs, the withdrawal phase and its
// weight test, skipped phases and iterations, constants that heads bring in, rules evaluated
// plainly beside compiled ones, other modules, math). Every session runs once as the interpreter
// runs it and once with the plain computation selected, with the database listing on, and both
// must print exactly the same.
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "Session.h"
#include "reasoning/ReferenceEngine.h"

namespace Morvel::testing {
namespace {

// One adversarial case per row. The row's name becomes the test's instance name and is all that
// PrintTo shows, so each name must be unique and contain only letters, digits and underscores, as
// googletest requires of parameter names.
struct Program {
    const char* name;
    const char* source;       // imported as p.vsk
    const char* queries;      // typed after the import, one per line
    // The test compares this flag with whether the plain run printed "Program loaded!" exactly
    // once per imported file. False marks a program that the checker rejects or whose reasoning
    // fails.
    bool loads = true;        // whether the plain computation loads it (the checker accepts it
                              // and reasoning does not fail)
    const char* second = "";  // when not empty, imported afterwards as q.vsk
};

// Names the program in failure messages instead of dumping its bytes.
[[maybe_unused]] void PrintTo(const Program& program, std::ostream* out) {
    *out << program.name;
}

// Every row points at string literals, which live for the whole run. Because of this, the const
// char* fields stay valid after ValuesIn copies the rows into the test parameters.
const std::vector<Program>& programs() {
    // Rows that leave out the last two fields default to loads true and no second file.
    // ModuleOfAnEarlierImport writes true explicitly only because it needs to supply second after
    // it.
    static const std::vector<Program> table = {
        // ------------------------------------------------------------ order within a pass
        {"TupleTurnsInconsistentBetweenRunsOfOnePass", R"(
module m:
domains: literal d.
relations: q(d). p(d). r(d). s(d). t(d).
rules:
  r(X) :- p(X).
  p(X) :- q(X).
  -p(X) :- s(X).
  t(X) :- r(X), -s(X).
facts: q(a). q(b). s(b). -s(a).
end.
)",
         "m.p(X).\nm.r(X).\nm.t(X).\n"},

        {"ChainThatRunsBackwardsThroughTheRuleOrder", R"(
module m:
domains: literal d.
relations: e(d, d). p4(d). p3(d). p2(d). p1(d). p0(d).
rules:
  p4(X) :- p3(X).
  p3(X) :- p2(X).
  -p3(X) :- p0(X), e(X, X).
  p2(X) :- p1(X).
  p1(X) :- p0(X).
facts: p0(a). p0(b). e(a, a). -e(b, b). e(b, b).
end.
)",
         "m.p4(X).\nm.p3(X).\n"},

        // ------------------------------------------------------------ phase two
        {"WithdrawnTupleFeedsAnotherRuleOfTheSamePass", R"(
module m:
domains: literal d.
relations: q(d). p(d). r(d). s(d). u(d).
rules:
  p(X) :- q(X).
  -p(X) :- s(X).
  r(X) :- p(X).
  u(X) :- -r(X) | r(X), q(X).
facts: q(a). q(b). s(b). -r(c).
end.
)",
         "m.p(X).\nm.r(X).\nm.u(X).\n"},

        {"PhaseTwoStopsWhileARuleStillDerives", R"(
module m:
domains: literal d.
relations: q(d). p(d). r(d). s(d). w(d).
rules:
  w(X) :- r(X).
  r(X) :- s(X).
  p(X) :- q(X).
  -p(X) :- q(X), s(X).
  s(X) :- p(X).
facts: q(a). q(b). s(b).
end.
)",
         "m.p(X).\nm.s(X).\nm.r(X).\nm.w(X).\n"},

        {"HeadRelationThatIsAlsoInconsistentFacts", R"(
module m:
domains: literal d.
relations: q(d). p(d). r(d).
rules:
  p(X) :- q(X).
  r(X) :- p(X), q(X).
  -r(X) :- -p(X).
facts: q(a). q(b). p(b). -p(b). -p(c). p(c). q(c).
end.
)",
         "m.p(X).\nm.r(X).\n"},

        {"ConflictOnlyInARelationNoRuleDerives", R"(
module m:
domains: literal d.
relations: q(d). p(d). r(d).
rules:
  p(X) :- q(X).
  r(X) :- p(X).
facts: q(a). -q(a). q(b).
end.
)",
         "m.p(X).\nm.r(X).\n"},

        {"ConflictFoundInTheLastPassOfPhaseOne", R"(
module m:
domains: literal d.
relations: q(d). p1(d). p2(d). p3(d). n(d).
rules:
  p1(X) :- q(X).
  p2(X) :- p1(X).
  p3(X) :- p2(X).
  -p1(X) :- p3(X), n(X).
facts: q(a). q(b). n(b).
end.
)",
         "m.p1(X).\nm.p2(X).\nm.p3(X).\n"},

        // ------------------------------------------------------------ phase three
        {"InconsistencyReachesAHeadThatHasATrueBranch", R"(
module m:
domains: literal d.
relations: q(d). s(d). p(d). r(d). v(d).
rules:
  p(X) :- q(X).
  -p(X) :- s(X).
  r(X) :- p(X) | v(X).
  v(X) :- s(X), -q(X).
facts: q(a). s(a). s(b). -q(b).
end.
)",
         "m.p(X).\nm.r(X).\nm.v(X).\n"},

        {"InconsistentRowsThroughNegationAndTheHeadItself", R"(
module m:
domains: literal d.
relations: q(d, d). p(d, d). r(d).
rules:
  p(X, Y) :- q(X, Y).
  p(Y, X) :- -p(X, Y).
  -q(X, X) :- r(X).
  r(X) :- p(X, X).
facts: q(a, a). -q(a, b). q(b, c). -q(c, b).
end.
)",
         "m.p(X, Y).\nm.q(X, Y).\nm.r(X).\n"},

        // ------------------------------------------------------------ plain rules beside compiled
        {"HeadWithoutVariablesBesideCompiledRules", R"(
module m:
domains: literal d.
relations: q(d). p(d). flag(d). r(d).
rules:
  flag(on) :- q(X).
  p(X) :- flag(X).
  -flag(on) :- p(a).
  r(X) :- p(X), q(X).
  p(X) :- r(X).
facts: q(a).
end.
)",
         "m.flag(X).\nm.p(X).\nm.r(X).\n"},

        {"GroundHeadsThatTurnInconsistentBetweenCompiledRules", R"(
module m:
domains: literal d.
relations: q(d). s(d). p(d). r(d).
rules:
  p(b) :- s(a).
  r(X) :- p(X).
  -s(X) :- r(X), q(X).
  -p(b) :- r(a).
  s(X) :- q(X).
  p(X) :- s(X), -r(X).
facts: q(b). s(a). -q(a).
end.
)",
         "m.p(X).\nm.r(X).\nm.s(X).\n"},

        // ------------------------------------------------------------ constants from heads
        {"NegatedHeadBringsAConstantIntoTheDomain", R"(
module m:
domains: literal d.
relations: q(d). p(d, d). r(d). c(d).
rules:
  -p(X, zz) :- q(X).
  r(X) :- d(X), -q(X).
  c(X) :- d(X).
  q(X) :- c(X), r(X).
facts: q(a). -q(b).
end.
)",
         "m.d(X).\nm.p(X, Y).\nm.r(X).\nm.c(X).\nm.q(X).\n"},

        {"ConstantFromAnotherModuleExtendsTheDomain", R"(
module m0:
domains: literal e.
relations: s(e).
facts: s(a). s(z1). -s(z2). s(z3). -s(z3).
end.
module m:
domains: literal d.
relations: q(d). p(d). r(d). n(d).
rules:
  p(X) :- m0.s(X).
  -p(X) :- -m0.s(X).
  r(X) :- d(X), -q(X).
  n(X) :- d(X).
  -n(X) :- p(X), r(X).
facts: q(a). -d(z1).
end.
)",
         "m.d(X).\nm.p(X).\nm.r(X).\nm.n(X).\n"},

        {"ConstantMadeInPhaseThree", R"(
module m0:
domains: literal e.
relations: s(e).
facts: s(a). -s(a). s(b).
end.
module m:
domains: literal d.
relations: q(d). p(d, d). r(d).
rules:
  p(X, Y) :- q(X), m0.s(Y).
  r(Y) :- d(Y), -q(Y).
  -q(X) :- p(Y, X).
facts: q(c).
end.
)",
         "m.d(X).\nm.p(X, Y).\nm.q(X).\nm.r(X).\n"},

        {"DenyingADomainConstantThatAHeadCreates", R"(
module m0:
domains: literal e.
relations: s(e).
facts: s(k).
end.
module m:
domains: literal d.
relations: p(d). r(d). t(d).
rules:
  p(X) :- m0.s(X).
  r(X) :- -d(X).
  t(X) :- d(X), -r(X).
facts: -d(k). p(a).
end.
)",
         "m.d(X).\nm.p(X).\nm.r(X).\nm.t(X).\n"},

        // ------------------------------------------------------------ repeated variables
        {"RepeatedVariablesInHeadsAndBodies", R"(
module m:
domains: literal d.
relations: e(d, d). p(d, d). r(d, d, d). s(d).
rules:
  p(X, X) :- s(X).
  p(X, Y) :- e(X, Y), -p(Y, X).
  r(X, Y, X) :- p(X, Y), p(Y, Y).
  -e(X, X) :- r(X, X, X).
  -s(Y) :- r(X, Y, X), e(X, Y).
facts: s(a). e(a, b). e(b, a). -e(b, b). e(b, c). s(c).
end.
)",
         "m.p(X, Y).\nm.r(X, Y, Z).\nm.e(X, Y).\nm.s(X).\n"},

        {"ConstantsInHeadsAndBodies", R"(
module m:
domains: literal d.
relations: e(d, d). p(d, d). q(d).
rules:
  p(X, a) :- e(X, b).
  p(a, X) :- -e(b, X).
  -p(X, a) :- q(X).
  q(X) :- p(X, X).
  e(b, X) :- q(X).
facts: e(a, b). e(b, b). -e(b, a). -e(c, b). e(c, b).
end.
)",
         "m.p(X, Y).\nm.e(X, Y).\nm.q(X).\n"},

        // ------------------------------------------------------------ other modules
        {"SetLiteralsOnAnotherModuleIncludingUndecidedTuples", R"(
module m0:
domains: literal e.
relations: s(e, e). t(e).
facts: s(a, b). -s(b, a). s(c, c). -s(c, c). t(a). t(b). t(c). t(u1).
end.
module m:
domains: literal d.
relations: un(d, d). nf(d, d). p(d). r(d).
rules:
  un(X, Y) :- m0.s(X, Y) in {unknown}.
  nf(X, Y) :- m0.s(X, Y) in {false, inconsistent}, m0.t(X).
  p(X) :- un(X, X).
  -p(X) :- m0.s(X, X) = inconsistent.
  r(X) :- p(X) | -m0.s(X, a), m0.t(X).
end.
)",
         "m.un(X, Y).\nm.nf(X, Y).\nm.p(X).\nm.r(X).\nm.d(X).\n"},

        {"SetLiteralWithUnknownOnAGroundTuple", R"(
module m0:
domains: literal e.
relations: s(e).
facts: s(a). -s(b).
end.
module m:
domains: literal d.
relations: q(d). p(d). r(d).
rules:
  p(X) :- q(X), m0.s(c) in {unknown}.
  r(X) :- q(X), m0.s(zz) in {unknown}.
  -p(X) :- q(X), m0.s(b) = false.
facts: q(a).
end.
)",
         "m.p(X).\nm.r(X).\n"},

        {"ThreeModulesEachReadingTheOneBefore", R"(
module m0:
domains: literal e.
relations: s(e).
rules:
  -s(X) :- s(X), e(X).
facts: s(a). e(b).
end.
module m1:
domains: literal e.
relations: t(e). v(e).
rules:
  t(X) :- m0.s(X) in {inconsistent}.
  v(X) :- -m0.s(X) | t(X).
  -t(X) :- v(X), m0.e(X).
facts: v(b).
end.
module m2:
domains: literal e.
relations: w(e). x(e).
rules:
  w(X) :- m1.t(X), -m1.v(X) | m1.v(X) = true.
  x(X) :- w(X), m1.t(X) in {unknown, inconsistent}.
end.
)",
         "m0.s(X).\nm1.t(X).\nm1.v(X).\nm2.w(X).\nm2.x(X).\n"},

        {"ModuleOfAnEarlierImport", R"(
module m0:
domains: literal e.
relations: s(e). t(e).
facts: s(a). -s(b). s(c). -s(c). t(b).
end.
)",
         "m1.p(X).\nm1.r(X).\n", true, R"(
module m1:
domains: literal d.
relations: p(d). r(d).
rules:
  p(X) :- m0.s(X) in {false, unknown}.
  -p(X) :- m0.t(X).
  r(X) :- p(X), -m0.s(X) | m0.s(X) = inconsistent.
end.
)"},

        // ------------------------------------------------------------ math
        {"MathLiteralsOverDerivedNumbers", R"(
module m:
domains: integer n.
relations: v(n). big(n). small(n). pair(n, n).
rules:
  pair(N, M) :- v(N), v(M), math.lt(N, M).
  big(M) :- pair(N, M), -small(M).
  small(N) :- v(N), math.le(N, 2).
  -v(M) :- big(M), math.sum(N, N, M), v(N).
facts: v(1). v(2). v(3). v(4). -v(5). v(5).
end.
)",
         "m.pair(N, M).\nm.big(N).\nm.small(N).\nm.v(N).\n"},

        {"MathOnTheTruthValueOfAnInconsistentRow", R"(
module m:
domains: literal d.
relations: s(logic). q(d). p(logic). r(d).
rules:
  p(V) :- s(V), math.logic_value(V).
  r(X) :- q(X), p(inconsistent).
facts: s(inconsistent). s(true). -s(true). q(a).
end.
)",
         "m.p(V).\nm.r(X).\n"},

        // ------------------------------------------------------------ iterations
        {"ClosureOverEdgesSomeOfThemInconsistent", R"(
module m:
domains: literal d.
relations: e(d, d). path(d, d). cut(d, d). loop(d). safe(d).
rules:
  path(X, Y) :- e(X, Y).
  path(X, Z) :- path(X, Y), e(Y, Z).
  -path(X, Y) :- cut(X, Y).
  loop(X) :- path(X, X).
  -e(X, Y) :- loop(X), loop(Y), cut(Y, X).
  safe(X) :- path(a, X), -loop(X) | -path(a, X), e(X, Y).
facts: e(a, b). e(b, c). e(c, a). e(c, d). e(d, f). -e(d, f). e(f, g). cut(b, a). e(g, h).
end.
)",
         "m.path(X, Y).\nm.loop(X).\nm.e(X, Y).\nm.safe(X).\n"},

        {"InconsistencyFromPhaseThreeFeedsTheNextIteration", R"(
module m:
domains: literal d.
relations: q(d). s(d). p(d). r(d). t(d). u(d). v(d).
rules:
  p(X) :- q(X).
  -p(X) :- s(X).
  r(X) :- q(X).
  r(X) :- p(X).
  t(X) :- r(X).
  -u(X) :- t(X), -v(X).
  u(X) :- q(X).
  v(X) :- u(X) | t(X), s(X).
facts: q(a). s(a). q(b). -v(a).
end.
)",
         "m.p(X).\nm.r(X).\nm.t(X).\nm.u(X).\nm.v(X).\n"},

        {"GroupOfModulesReadByARule", R"(
module m0:
relations: s(literal).
facts: s(a). -s(b). s(c).
end.
module m1:
relations: s(literal).
facts: -s(a). -s(b). s(f).
end.
group g:
relations: s(literal).
members: m0. m1.
end.
module m:
domains: literal d.
relations: p(d). r(d).
rules:
  p(X) :- g.s(X).
  -p(X) :- -g.s(X).
  r(X) :- p(X) | g.s(X) = inconsistent.
end.
)",
         "g.s(X).\nm.p(X).\nm.r(X).\n"},

        // ------------------------------------------------------------ math that fails
        // A program's unknown truth constant is bound like any other when math is asked (only
        // the filling of joins binds nothing), so logic_value(V) answers unknown for it. The
        // plain computation asks math for every binding of the literals written before it that
        // holds (true or inconsistent), whatever comes after it.
        {"MathOnTheUnknownTruthConstantBeforeALiteralWithoutRows", R"(
module m:
domains: literal d.
relations: s(logic). t(logic). p(logic).
rules:
  p(V) :- s(V), math.logic_value(V), t(V).
facts: s(unknown).
end.
)",
         "m.p(V).\n"},

        // The first rule asks math about the unknown constant of an inconsistent row, which it
        // answers; the second rule fails on its unbound variable.
        {"MathOnTheUnknownTruthConstantOfAnInconsistentRow", R"(
module m:
domains: literal d.
relations: s(logic). p(logic). q(d). r(d).
rules:
  p(V) :- s(V), math.logic_value(V).
  r(X) :- q(X), math.le(K, 2).
facts: s(unknown). -s(unknown). q(a).
end.
)",
         "m.p(V).\n", false},

        // The first rule fails in the first pass before the second one asks m0, whose
        // constraint fails.
        {"ConstraintOfAnotherModuleFailsBeforeAnEarlierRule", R"(
module m0:
constraints:
  rigid:
    math.logic_value(V).
domains: literal e.
relations: s(e).
facts: s(a).
end.
module m:
domains: literal d.
relations: q(d). p(d). r(d).
rules:
  p(X) :- q(X), math.le(K, 2).
  r(X) :- m0.s(X).
facts: q(a).
end.
)",
         "m.p(X).\n", false},
    };
    // This returns the same static vector on every call, so the table is built only once.
    return table;
}

// Holds both runs of one session: the interpreter's usual computation and the run made while a
// ReferenceEngineScope is alive.
struct Outputs {
    SessionOutput usual;
    SessionOutput reference;
};

// The database listing is switched on first, so every tuple the computation keeps shows up in the
// output and a differing model cannot hide behind equal query answers. Each queries string ends in
// a newline, so "exit." starts a line of its own.
std::string session_of(const Program& program) {
    std::string lines = "debug \"database\" enable.\nimport \"p.vsk\".\n";
    // The second file is imported after p.vsk because its modules may read ones that p.vsk
    // declares. In ModuleOfAnEarlierImport, m1 reads m0.s and m0.t.
    if (*program.second != '\0') lines += "import \"q.vsk\".\n";
    return lines + program.queries + "exit.\n";
}

// The first line at which two texts part, with both versions of it.
std::string first_difference(const std::string& usual, const std::string& reference) {
    // Both texts are read line by line in lock step. The line number counts from 1, and the report
    // shows the reference text as "plain" and the usual run as "engine".
    std::istringstream a(usual);
    std::istringstream b(reference);
    std::string line_a;
    std::string line_b;
    for (int number = 1;; ++number) {
        const bool more_a = static_cast<bool>(std::getline(a, line_a));
        const bool more_b = static_cast<bool>(std::getline(b, line_b));
        // std::getline drops a final newline, so "a\n" and "a" both yield the single line "a". If
        // both texts run out with no mismatch, the only difference left is that last newline. The
        // callers reach this only after finding the whole texts unequal.
        if (!more_a && !more_b) return "(they differ only in the last newline)\n";
        // A text that ends first is shown as "<end of text>", so a missing trailing line still
        // gets reported at its number.
        if (!more_a) line_a = "<end of text>";
        if (!more_b) line_b = "<end of text>";
        // Any line that is present in only one text counts as the first difference, as does any
        // unequal pair of lines.
        if (!more_a || !more_b || line_a != line_b) {
            return "line " + std::to_string(number) + "\n  plain:  " + line_b +
                   "\n  engine: " + line_a + "\n";
        }
    }
}

// The fixture holds no state and exists only to carry the Program parameter into GetParam.
class EngineAdversarial : public ::testing::TestWithParam<Program> {};

TEST_P(EngineAdversarial, PrintsTheSameWithBothComputations) {
    const Program& program = GetParam();
    // Only p.vsk is always provided. The second file joins the map only when the row names one,
    // which matches the import line that session_of adds.
    std::map<std::string, std::string> files = {{"p.vsk", program.source}};
    if (*program.second != '\0') files["q.vsk"] = program.second;
    const std::string lines = session_of(program);
    Outputs outputs;
    // The usual run happens first, outside the block, so it uses whatever computation the
    // interpreter selects by default.
    outputs.usual = run_session(lines, files);
    {
        // The scope object lives only through the second run. Leaving the block ends it before the
        // outputs are compared and before the next instance starts.
        ReferenceEngineScope reference;
        outputs.reference = run_session(lines, files);
    }
    // A program that no longer loads would compare nothing but a message.
    const std::string loaded = "Program loaded!\n";
    // Two imports are expected when a second file is given and one otherwise. For
    // ModuleOfAnEarlierImport that means two "Program loaded!" lines.
    const std::size_t expected_loads = *program.second != '\0' ? 2 : 1;
    std::size_t loads = 0;
    // Only the reference run's output is counted, because the plain computation decides whether a
    // program loads.
    for (std::size_t at = outputs.reference.out.find(loaded); at != std::string::npos;
         at = outputs.reference.out.find(loaded, at + 1)) {
        ++loads;
    }
    // This compares the two booleans, not the count. For
    // MathOnTheUnknownTruthConstantOfAnInconsistentRow, loads is false and one load is expected,
    // so the check holds only if the reference output shows no "Program loaded!". A row that
    // unexpectedly loads or fails to load breaks this check.
    EXPECT_EQ(loads == expected_loads, program.loads) << outputs.reference.err;
    // Standard output is compared byte for byte, without the masking of milliseconds and addresses
    // that the differential test applies. The programs' sessions must therefore print nothing that
    // varies between runs.
    if (outputs.usual.out != outputs.reference.out) {
        ADD_FAILURE() << "standard output differs at "
                      << first_difference(outputs.usual.out, outputs.reference.out);
    }
    // Error output is compared too, so the failure messages of the rows with loads false must also
    // match word for word.
    if (outputs.usual.err != outputs.reference.err) {
        ADD_FAILURE() << "standard error differs at "
                      << first_difference(outputs.usual.err, outputs.reference.err);
    }
}

// The name generator turns each row's name into the instance name, such as
// Programs/EngineAdversarial.PrintsTheSameWithBothComputations/ConstantMadeInPhaseThree. This is
// the form a gtest filter selects one program by.
INSTANTIATE_TEST_SUITE_P(Programs, EngineAdversarial, ::testing::ValuesIn(programs()),
                         [](const ::testing::TestParamInfo<Program>& info) {
                             // The name is copied into a std::string because googletest expects
                             // the name generator to return one.
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace Morvel::testing
