// Answers read from part of a model: a self-contained module asked at constants while its model
// waits computes only what the literal depends on, and answers exactly as its whole model does.
#include <map>
#include <string>

#include "Session.h"
#include "reasoning/LocalProgram.h"
#include "reasoning/ModelComputation.h"

namespace Morvel {

namespace {

class PartialModelTest : public LocalProgramTest {
  protected:
    // The answer while the module's model waits, as a query at the prompt asks it; then the
    // answer of the whole model, computed afterwards.
    struct Answers {
        std::string in_part;
        bool still_deferred;
        std::string whole;
    };
    Answers both(ModuleLocal* module, const std::string& relation,
                 std::initializer_list<const char*> args) {
        Answers answers;
        ComputationOptions::current().answers_on_demand = true;
        answers.in_part = ask(module, relation, args);
        ComputationOptions::current().answers_on_demand = false;
        answers.still_deferred = module->reasoning_deferred();
        module->settle();
        answers.whole = ask(module, relation, args);
        return answers;
    }
};

// Two sources' claims, trust that follows them both ways and reachability through trusted
// vouchers: contradicting claims and vouches make part of the reachable set inconsistent.
const char* const VOUCHING = R"(module m:
  domains:
    literal source.
    literal person.
  relations:
    says(source, person).
    good(person).
    trusted(person).
    vouches(person, person).
    reach(person, person).
  rules:
    good(X) :- says(S, X).
    -good(X) :- -says(S, X).
    trusted(X) :- good(X).
    -trusted(X) :- -good(X).
    reach(X, Y) :- vouches(X, Y), trusted(X) | reach(X, Z), vouches(Z, Y), trusted(Z).
  facts:
    says(a, p0). says(b, p0). says(a, p1). says(b, p1). says(a, p2). -says(b, p2).
    says(a, p3). says(b, p3). -says(a, p4). -says(b, p4). says(a, p5). says(b, p5).
    vouches(p0, p1). vouches(p1, p2). vouches(p2, p3). vouches(p1, p4). vouches(p4, p5).
    vouches(p0, p3). vouches(p3, p0). vouches(p5, p1). -vouches(p3, p0).
end.
)";

}  // namespace

TEST_F(PartialModelTest, ConflictingClaimsAreAnsweredAtConstantsAsTheWholeModelAnswers) {
    struct Case {
        std::string relation;
        std::vector<const char*> args;
        bool in_part;  // answered without the whole model
    };
    for (const Case& c : std::vector<Case>{
             {"reach", {"p0", "X"}, true},
             {"reach", {"p2", "X"}, true},
             {"reach", {"p3", "p0"}, true},
             {"trusted", {"p2"}, true},
             {"good", {"p4"}, true},
             {"says", {"b", "X"}, true},
             // reach(X, Z) in the rule reaches every second place: nothing narrower than all.
             {"reach", {"X", "p0"}, false},
         }) {
        SCOPED_TRACE(c.relation + "(" + c.args[0] + ", ...)");
        ModuleLocal* module = load_one(VOUCHING);
        ASSERT_NE(module, nullptr);
        ASSERT_TRUE(module->reasoning_deferred());
        const Answers answers = c.args.size() == 2
                                    ? both(module, c.relation, {c.args[0], c.args[1]})
                                    : both(module, c.relation, {c.args[0]});
        EXPECT_EQ(answers.still_deferred, c.in_part);
        EXPECT_EQ(answers.in_part, answers.whole);
        app().process_clear();
    }
}

TEST_F(PartialModelTest, APartThatMayChangeAfterTheSecondIterationIsAnsweredFromTheWholeModel) {
    // The whole computation of this module runs three iterations, and r's tuples change after
    // the second; the part cannot vouch for itself, so the whole model answers.
    ModuleLocal* module = load_one(R"(module m:
  domains:
    literal d.
  relations:
    p(d, d).
    q(d, d, d).
    r(d).
  rules:
    r(X) :- -r(X), r(X), r(X).
    p(X, Y) :- p(Z, X), p(Z, Y).
    r(X) :- r(X), q(Y, Y, X) | q(Z, W, X) | r(X), r(X).
    r(X) :- r(X), p(X, Z), r(X) | p(X, X), q(Z, X, X).
    ~r(X) :- ~q(X, W, X), p(X, c), r(X) | r(X), r(X), ~q(Z, X, a).
  facts:
    p(a, b).
    p(c, a).
    ~p(c, a).
    !q(b, b, c).
    q(a, b, c).
    !r(a).
    -r(a).
end.
)");
    ASSERT_NE(module, nullptr);
    ASSERT_TRUE(module->reasoning_deferred());
    const Answers answers = both(module, "r", {"a"});
    EXPECT_FALSE(answers.still_deferred);
    EXPECT_EQ(answers.in_part, answers.whole);
}

TEST_F(PartialModelTest, ModulesWhoseRulesCanWidenADomainComputeTheirModelAtImport) {
    const std::string program = R"(module m:
  domains:
    literal d.
  relations:
    p(d).
    q(d).
  rules:
    p(X) :- -q(X).
  facts:
    q(a).
    -q(z).
)";
    // Loading pools the constants of true facts only: z enters the domain when p(z) is derived.
    ModuleLocal* widening = load_one(program + "end.\n");
    ASSERT_NE(widening, nullptr);
    EXPECT_FALSE(widening->reasoning_deferred());
    EXPECT_EQ(in_model(widening, "d", {"z"}), "true");

    app().process_clear();
    // With z stated true elsewhere, the domain already holds it.
    ModuleLocal* closed = load_one(program + "    p(z).\nend.\n");
    ASSERT_NE(closed, nullptr);
    EXPECT_TRUE(closed->reasoning_deferred());
}

TEST_F(PartialModelTest, ALiteralWithoutConstantsOrReachingAllTuplesComputesTheWholeModel) {
    const char* const chain = R"(module m:
  domains:
    literal d.
  relations:
    e(d, d).
    path(d, d).
  rules:
    path(X, Y) :- e(X, Y) | e(X, Z), path(Z, Y).
    -path(X, Y) :- -e(X, Y).
  facts:
    e(a, b). e(b, c). -e(c, a).
end.
)";
    ModuleLocal* module = load_one(chain);
    ASSERT_NE(module, nullptr);
    Answers answers = both(module, "path", {"X", "Y"});
    EXPECT_FALSE(answers.still_deferred);
    EXPECT_EQ(answers.in_part, answers.whole);

    app().process_clear();
    // path(Z, Y) in the rule reaches every first place: nothing narrower than all of path.
    module = load_one(chain);
    ASSERT_NE(module, nullptr);
    answers = both(module, "path", {"a", "Y"});
    EXPECT_FALSE(answers.still_deferred);
    EXPECT_EQ(answers.in_part, answers.whole);
}

}  // namespace Morvel

namespace Morvel {

TEST_F(PartialModelTest, RecursionThatPassesPlacesThroughIsAnsweredAsTheWholeModelAnswers) {
    // Each program is asked p(a, Y) (or p(a, b, Y)); some recursions pass the later places
    // through unchanged, which lets the answer follow the chain of first places only.
    const std::string declarations = R"(module m:
  domains:
    literal d.
  relations:
    e(d, d).
    n(d).
    p(d, d).
    q(d, d).
    w(d, d, d).
  rules:
)";
    const std::string facts = R"(  facts:
    e(a, b). e(b, c). e(c, a). e(c, f). n(b). n(f).
    p(f, g). q(b, h). w(c, f, g). w(b, b, h).
end.
)";
    for (const std::string rules : {
             // Exit alternative and recursion, through a cycle.
             "    p(X, Y) :- e(X, Y) | e(X, Z), p(Z, Y).\n",
             // Chains ending in the relation's own facts.
             "    p(X, Y) :- e(X, W), p(W, Y).\n",
             // The recursion first, the step after it.
             "    p(X, Y) :- p(W, Y), e(X, W) | q(X, Y).\n",
             // The passed place is read elsewhere: no chain of first places alone.
             "    p(X, Y) :- e(X, Z), p(Z, Y), n(Y) | e(X, Y).\n",
             // Recursion through another relation.
             "    p(X, Y) :- q(X, Z), e(Z, Y).\n    q(X, Y) :- e(X, Y) | p(X, Y).\n",
             // Two places bound, one passed.
             "    w(X, Y, Z) :- e(X, U), e(Y, V), w(U, V, Z) | e(X, Z), e(Y, Z).\n",
         }) {
        SCOPED_TRACE(rules);
        ModuleLocal* module = load_one(declarations + rules + facts);
        ASSERT_NE(module, nullptr);
        ASSERT_TRUE(module->reasoning_deferred());
        const Answers answers =
            rules[4] == 'w' ? both(module, "w", {"a", "b", "Y"}) : both(module, "p", {"a", "Y"});
        EXPECT_TRUE(answers.still_deferred);
        EXPECT_EQ(answers.in_part, answers.whole);
        EXPECT_NE(answers.whole.find("true"), std::string::npos);
        app().process_clear();
    }
}

}  // namespace Morvel

TEST(DemandAnswers, ARelationOfFactsAloneIsAnsweredFromTheFactsThatMatchAsTheWholeModel) {
    // Asked at constants, a relation no rule derives reads only its matching facts and the
    // matching part of the unknown domain product. Typed places bring integers, reals and truth
    // values whose contents meet across types; a constant outside the pools matches nothing.
    const std::string program = R"(module m:
  domains:
    literal d.
    integer i.
    real r.
    logic l.
  relations:
    f(d, d).
    n(i, l).
    x(r).
    g(d).
  rules:
    g(X) :- f(X, Y).
  facts:
    f(a, b). f(a, c). f(b, c). f(c, a). n(1, true). n(2, false). x(0.0). x(2.5). g(z).
end.
)";
    const std::string queries =
        "m.f(a, Y).\nm.f(X, c).\nm.f(a, c).\nm.f(c, c).\nm.f(q, Y).\nm.f(X, Y).\nm.f(X, X).\n"
        "m.f(z, Y).\nm.n(1, L).\nm.n(I, true).\nm.n(3, L).\nm.n(1, 1).\nm.x(-0.0).\nm.x(R).\n"
        "m.x(2.5).\n";
    const std::map<std::string, std::string> files = {{"m.vsk", program}};
    // The answers while the model waits, and once a listing has computed it.
    const Morvel::testing::SessionOutput waiting =
        Morvel::testing::run_session("import \"m.vsk\".\n" + queries, files);
    const Morvel::testing::SessionOutput computed =
        Morvel::testing::run_session("import \"m.vsk\".\nmodules.\n" + queries, files);
    const auto answers = [](const std::string& out) {
        const std::size_t first = out.find("== Results ==");
        return first == std::string::npos ? std::string() : out.substr(first);
    };
    EXPECT_NE(answers(waiting.out), "");
    EXPECT_EQ(answers(waiting.out), answers(computed.out));
    EXPECT_EQ(waiting.err, computed.err);
}
