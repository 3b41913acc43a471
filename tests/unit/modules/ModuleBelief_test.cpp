// Belief modules and belief literals: the knowledge join of the worlds, relation lookup and domain
// merging, constraints, as-expressions over worlds and the printed form; and the math module,
// which every belief asks as a world, answering only literals of its own relations.
#include "modules/ModuleBelief.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Session.h"
#include "TestSupport.h"
#include "model/Expression.h"
#include "model/Fact.h"
#include "model/Value.h"
#include "modules/Bel.h"
#include "modules/Math.h"
#include "modules/SessionAnswers.h"
#include "reasoning/Result.h"

namespace Morvel {
namespace {

using testing::run_session;
using testing::SessionOutput;

using testing::Answers;
using testing::ask;

// Worlds over p:
//   w1: a true, b true (c unknown to it);
//   w2: a false, c false, b unknown (its domain holds b and c);
//   wu: only a, unknown;  we: no rows at all;
//   wh: e true, but its hard constraint q(a) fails;  ws: s true, but its soft constraint fails.
const char* const kWorlds =
    "module w1: domains: literal d. relations: p(d). q(d). facts: p(a). p(b). end.\n"
    "module w2: domains: literal d. relations: p(d). q(d). facts: -p(a). -p(c). q(b). q(c). end.\n"
    "module wu: domains: literal d. relations: p(d). q(d). facts: q(a). end.\n"
    "module we: domains: literal d. relations: p(d). q(d). end.\n"
    "module wh: constraints: rigid: q(a). domains: literal d. relations: p(d). q(d).\n"
    "  facts: p(e). -q(a). end.\n"
    "module ws: constraints: flexible: q(a). domains: literal d. relations: p(d). q(d).\n"
    "  facts: p(s). -q(a). end.\n";

const char* const kW1 = "X: a = true\nX: b = true\n";
const char* const kW2 = "X: a = false\nX: c = false\n";
// The empty answer: no variables, no rows.
const char* const kNothing = "unknown\n";

TEST(ModuleBeliefSession, WorldsMeetInTheKnowledgeJoin) {
    const Answers answers =
        ask({{"w.vsk", std::string(kWorlds) + "beliefs b: worlds: w1. w2. end.\n"
                                              "beliefs silent: worlds: w1. we. end.\n"}},
            {"b.p(X).", "b.p(a).", "b.p(b).", "b.p(X) in {unknown}.", "silent.p(X)."});
    EXPECT_EQ(answers.err, "");
    // a: true with false; b: true with unknown; c: false, w1 has no row for it.
    EXPECT_EQ(answers.by_query.at("b.p(X)."), "X: a = inconsistent\nX: b = true\nX: c = false\n");
    EXPECT_EQ(answers.by_query.at("b.p(a)."), "inconsistent\n");
    EXPECT_EQ(answers.by_query.at("b.p(b)."), "true\n");
    EXPECT_EQ(answers.by_query.at("b.p(X) in {unknown}."),
              "X: a = false\nX: b = false\nX: c = false\n");
    EXPECT_EQ(answers.by_query.at("silent.p(X)."), kW1);
}

TEST(ModuleBeliefSession, RelationLookupAmongWorlds) {
    const Answers answers =
        ask({{"w.vsk", std::string(kWorlds) + "beliefs b: worlds: w1. w2. end.\n"},
             {"v.vsk",
              "module v1: relations: s(integer). end.\n"
              "module v2: relations: s(string). end.\n"
              "module v3: relations: s(integer). end.\n"
              "beliefs two: worlds: v1. v2. end.\n"
              "beliefs agreeing_first: worlds: v1. v3. v2. end.\n"
              "beliefs agreeing: worlds: v3. v1. end.\n"}},
            {"b.r(X).", "two.s(X).", "agreeing_first.s(X).", "agreeing.s(X)."});
    EXPECT_EQ(answers.err,
              "None of the worlds in belief 'b' declare relation 'r'! Referencing this relations "
              "cannot be therefore type-checked and executed.\n"
              "Ambigous reference to relation 's' located in belief 'two'! E.g. declarations from "
              "worlds v1 and v2 differ!\n"
              "Ambigous reference to relation 's' located in belief 'agreeing_first'! E.g. "
              "declarations from worlds v1 and v2 differ!\n");
    // Worlds that declare s alike answer; neither has a row.
    EXPECT_EQ(answers.by_query.at("agreeing.s(X)."), kNothing);
}

TEST(ModuleBeliefSession, DomainTypesMustAgreeAmongWorlds) {
    const Answers answers =
        ask({{"x.vsk",
              "module x1: domains: literal d. relations: p(d). facts: p(a). end.\n"
              "module x2: domains: literal e. integer d. relations: p(e). end.\n"
              "beliefs bx: worlds: x1. x2. end.\n"},
             {"y.vsk",
              "module y1: domains: literal d. relations: p(d). facts: p(a). end.\n"
              "module y2: domains: literal d. literal e. relations: p(d). end.\n"
              "beliefs by: worlds: y1. y2. end.\n"}},
            {"x1.p(X).", "by.p(X)."});
    EXPECT_EQ(answers.err,
              "Mismatch of types for domain 'd' among worlds of belief 'bx'. Domains should have "
              "the same type among worlds.\n"
              "Cannot find module x1!\n");
    EXPECT_EQ(answers.by_query.at("by.p(X)."), "X: a = true\n");
}

// A belief answers nothing at all, not unknown rows, while one of its own constraints fails.
TEST(ModuleBeliefSession, OwnConstraintsSilenceTheBelief) {
    const Answers answers =
        ask({{"w.vsk", std::string(kWorlds) +
                           "beliefs hard: constraints: rigid: w2.p(a). worlds: w1. w2. end.\n"
                           "beliefs soft: constraints: flexible: w2.p(a). worlds: w1. w2. end.\n"
                           "beliefs holds: constraints: rigid: w1.p(a). worlds: w1. w2. end.\n"}},
            {"hard.p(X).", "hard.p(X) in {unknown}.", "soft.p(X).", "holds.p(X)."});
    EXPECT_EQ(answers.err, "");
    EXPECT_EQ(answers.by_query.at("hard.p(X)."), kNothing);
    EXPECT_EQ(answers.by_query.at("hard.p(X) in {unknown}."), kNothing);
    EXPECT_EQ(answers.by_query.at("soft.p(X)."), kNothing);
    EXPECT_EQ(answers.by_query.at("holds.p(X)."),
              "X: a = inconsistent\nX: b = true\nX: c = false\n");
}

// In w1 as w2 the answer of w2 is taken unless it is all unknown or empty; the as-operator
// groups to the left; every world must keep its hard constraints, only the rightmost also its
// soft ones.
TEST(ModuleBeliefSession, AsExpressions) {
    const std::pair<const char*, const char*> cases[] = {
        {"Bel[w1](p(X)).", kW1},
        {"Bel[w1 as w2](p(X)).", kW2},
        {"Bel[w2 as w1](p(X)).", kW1},
        {"Bel[w1 as wu](p(X)).", kW1},
        {"Bel[w1 as we](p(X)).", kW1},
        {"Bel[wu as we](p(X)).", ""},
        // w1 as w2 as w3 asks w3, then w2, then w1.
        {"Bel[w1 as w2 as wu](p(X)).", kW2},
        {"Bel[w1 as we as wu](p(X)).", kW1},
        {"Bel[wu as w2 as w1](p(X)).", kW1},
        {"Bel[w1 as (w2 as wu)](p(X)).", kW2},
        {"Bel[(w1 as w2) as w1](p(X)).", kW1},
        // Hard constraints of every world.
        {"Bel[wh as w1](p(X)).", kNothing},
        {"Bel[w1 as wh](p(X)).", kNothing},
        {"Bel[w1 as wh as w2](p(X)).", kNothing},
        {"Bel[w1 as (wh as w2)](p(X)).", kNothing},
        // Soft constraints of the rightmost world only.
        {"Bel[w1 as ws](p(X)).", kNothing},
        {"Bel[w1 as (w2 as ws)](p(X)).", kNothing},
        {"Bel[ws as w1](p(X)).", kW1},
        {"Bel[ws as wu](p(X)).", "X: s = true\n"},
        {"Bel[ws as w1 as wu](p(X)).", kW1},
        // A single world keeps all its constraints.
        {"Bel[ws](p(X)).", kNothing},
    };
    std::vector<std::string> queries;
    for (const auto& [query, expected] : cases) queries.push_back(query);
    const Answers answers = ask({{"w.vsk", kWorlds}}, queries);
    EXPECT_EQ(answers.err, "");
    for (const auto& [query, expected] : cases) {
        EXPECT_EQ(answers.by_query.at(query), expected) << query;
    }
}

TEST(ModuleBeliefSession, PrintedForm) {
    const SessionOutput session = run_session(
        "import \"w.vsk\".\nprint b.\nprint checked.\n",
        {{"w.vsk", std::string(kWorlds) +
                       "beliefs b: worlds: w1. w2. end.\n"
                       "beliefs checked: constraints: rigid: w1.p(a). flexible: w2.p(c). "
                       "worlds: w2. end.\n"}});
    EXPECT_EQ(session.err, "");
    EXPECT_NE(session.out.find("# belief b:\nmembers:\n\tw1\n\tw2\n\tplugin\n\tmath\n\n# "),
              std::string::npos)
        << session.out;
    EXPECT_NE(session.out.find("# belief checked:\nconstraints:\n\thard:\n\t\tw1.p(a (literal)) : "
                               "true\n\tsoft:\n\t\tw2.p(c (literal)) : true\nmembers:\n\tw2\n"
                               "\tplugin\n\tmath\n\n# "),
              std::string::npos)
        << session.out;
}

// Every belief asks the math module too; a world relation whose name merely contains the name of
// a math test ("request" holds "eq") must not reach that test.
TEST(ModuleBeliefSession, WorldRelationsNamedLikeMathTests) {
    const Answers answers = ask(
        {{"r.vsk",
          "module wr: domains: literal d. integer n. relations: request(d, d). admin(n, n, n).\n"
          "  facts: request(a, b). admin(3, 5, 4). end.\n"
          "beliefs br: worlds: wr. end.\n"}},
        {"br.request(X, Y).", "br.admin(X, Y, Z)."});
    EXPECT_EQ(answers.err, "");
    EXPECT_EQ(answers.by_query.at("br.request(X, Y)."), "X: a, Y: b = true\n");
    EXPECT_EQ(answers.by_query.at("br.admin(X, Y, Z)."), "X: 3, Y: 5, Z: 4 = true\n");
}

// Bel::get_references lists the worlds of a belief literal from left to right.
TEST(BelReferences, WorldsLeftToRight) {
    std::vector<ModuleGeneric*> modules;
    Bel bel(nullptr, &modules);
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"w1", {"w1"}},
        {"<w1,w2>", {"w1", "w2"}},
        {"<<w1,w2>,w3>", {"w1", "w2", "w3"}},
        {"<w1,<w2,w3>>", {"w1", "w2", "w3"}},
        {"<<a,b>,<c,d>>", {"a", "b", "c", "d"}},
        {"<w2,w2>", {"w2", "w2"}},
    };
    for (const auto& [path, expected] : cases) {
        Fact literal("BEL", path, static_cast<Expression*>(nullptr), true, false);
        EXPECT_EQ(bel.get_references(&literal), expected) << path;
    }
}

// A value from its text as the scanner reads it: integers and reals by their digits, everything
// else classified by its first character.
Value* make_value(const std::string& text) {
    const bool numeric = !text.empty() && (std::isdigit(static_cast<unsigned char>(text[0])) ||
                                           (text[0] == '-' && text.size() > 1));
    if (!numeric) return new Value(text);
    if (text.find('.') != std::string::npos) return new Value(std::stod(text));
    return new Value(static_cast<std::int32_t>(std::stol(text)), INTEGER);
}

// The math module answers a literal only when it names one of its relations with the right
// number of arguments; anything else gets no rows, not a test result.
TEST(MathForeignLiterals, OnlyOwnRelationsByExactNameAndArity) {
    Math math(nullptr);
    struct Case {
        const char* relation;
        std::vector<const char*> args;
    };
    const Case foreign[] = {
        {"request", {"a", "a"}},          // holds "eq"
        {"admin", {"3", "5", "3"}},       // holds "min"
        {"maximum", {"3", "5", "5"}},     // holds "max"
        {"ground", {"2.5", "0", "3.0"}},  // holds "round"
        {"checksum", {"2", "3", "5"}},    // holds "sum"
        {"ltx", {"1", "2"}},
        {"LT", {"1", "2"}},
        {"eq", {"a"}},
        {"eq", {"a", "a", "a"}},
        {"sum", {"2", "3"}},
        {"round", {"2.5", "0"}},
        {"logic_value", {}},
        {"logic_value", {"true", "true"}},
    };
    for (const Case& test : foreign) {
        auto* args = new std::vector<Value*>();
        for (const char* text : test.args) args->push_back(make_value(text));
        Fact literal("math", test.relation, args, true, false);
        const Result result = math.ask_for_result(&literal);
        EXPECT_TRUE(result.get_variable_names().empty()) << test.relation;
        EXPECT_EQ(result.get_valuation().size(), 0u) << test.relation << "/" << test.args.size();
    }

    const std::pair<Case, logic_type> own[] = {
        {{"eq", {"a", "a"}}, t},
        {{"min", {"3", "5", "3"}}, t},
        {{"max", {"3", "5", "3"}}, f},
        {{"logic_value", {"true"}}, t},
    };
    for (const auto& [test, expected] : own) {
        auto* args = new std::vector<Value*>();
        for (const char* text : test.args) args->push_back(make_value(text));
        Fact literal("math", test.relation, args, true, false);
        const Result result = math.ask_for_result(&literal);
        ASSERT_EQ(result.get_valuation().size(), 1u) << test.relation;
        EXPECT_EQ(result.get_valuation().get_first_logic_value(), expected) << test.relation;
    }
}

}  // namespace
}  // namespace Morvel
