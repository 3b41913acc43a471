// Local modules: the model computed from facts and rules (conflicts, the three phases,
// existential body variables, disjuncts, truth-value sets, unknown tuples, new constants, other
// modules in rule bodies), reasoning with borrowed rules, answering literals from the model and
// the add and remove databases, and constraints that silence a module.
#include "reasoning/ModuleLocal.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "LocalProgram.h"
#include "modules/ModuleInternal.h"
#include "reasoning/ModelStore.h"
#include "reasoning/PlainComputation.h"
#include "reasoning/ThreePhases.h"

namespace Morvel {
namespace {

using ModuleLocalTest = LocalProgramTest;

// ---------------------------------------------------------------- the model

TEST_F(ModuleLocalTest, FactsStatedBothWaysBecomeInconsistent) {
    ModuleLocal* m = load_one(R"(
module m:
domains: literal d.
relations: p(d).
facts: p(a). -p(a). p(b). -p(c).
end.
)");
    // p(a) is stated both positive and negated; the facts with only one sign keep that sign's
    // value.
    EXPECT_EQ(in_model(m, "p", {"a"}), "inconsistent");
    EXPECT_EQ(in_model(m, "p", {"b"}), "true");
    EXPECT_EQ(in_model(m, "p", {"c"}), "false");
}

// In the fourth case r reads -p, which is true because p(a) is false, so r(a) is true. In the two
// conflict cases the rule order differs, but the result does not.
TEST_F(ModuleLocalTest, ConflictsSpreadThroughRulesAsInconsistency) {
    // The values of p(a), r(a) and t(a) in the model of a module with the fact q(a) and the rules.
    struct Case {
        const char* rules;
        const char* expected;
    };
    const Case cases[] = {
        {"p(X) :- q(X). r(X) :- p(X).", "p=true r=true t=unknown"},
        // The conflict on p reaches r through the last phase, not as the support found first.
        {"p(X) :- q(X). -p(X) :- q(X). r(X) :- p(X).", "p=inconsistent r=inconsistent t=unknown"},
        {"r(X) :- p(X). -p(X) :- q(X). p(X) :- q(X).", "p=inconsistent r=inconsistent t=unknown"},
        {"-p(X) :- q(X). r(X) :- -p(X).", "p=false r=true t=unknown"},
    };
    // The counter gives each program its own module name, m1 to m4.
    int loaded = 0;
    for (const Case& c : cases) {
        ModuleLocal* m = load_one(("module m" + std::to_string(++loaded) + R"(:
domains: literal d.
relations: p(d). q(d). r(d). t(d).
rules: )") + c.rules + R"(
facts: q(a).
end.
)");
        ASSERT_NE(m, nullptr);
        // The three values are joined into one string, so a failing case shows all of them against
        // its rules.
        EXPECT_EQ("p=" + in_model(m, "p", {"a"}) + " r=" + in_model(m, "r", {"a"}) +
                      " t=" + in_model(m, "t", {"a"}),
                  c.expected)
            << c.rules;
    }
}

// A rule with one body literal, built by hand.
std::unique_ptr<Rule> one_literal_rule(std::unique_ptr<Fact> head, std::unique_ptr<Fact> body) {
    // release hands the head and body to the Rule, which takes raw pointers; the unique_ptrs no
    // longer hold them.
    return std::make_unique<Rule>(head.release(), new std::vector<Fact*>{body.release()});
}

// The literal made a set query of one truth value. A program may not ask its own module with a
// truth-value set, but the planner lends rules that do to a module's reasoning.
std::unique_ptr<Fact> in_set(std::unique_ptr<Fact> literal, logic_type member) {
    // The literal's set is replaced by a one-element set holding the value's name as
    // get_logic_name prints it.
    literal->set_set(
        new std::vector<Value*>{new Value(std::string(Logic::get_logic_name(member)))});
    return literal;
}

// The program alone makes p(a) true. The lent rule -p :- q then makes p(a) inconsistent. r's body
// p in {true} no longer holds for a, so r(a) ends unknown rather than true.
TEST_F(ModuleLocalTest, SetQueriesOnTheModuleItselfSeeConflictsOnlyOnceKnown) {
    const char* program = R"(
module m:
domains: literal d.
relations: p(d). q(d). r(d). t(d).
rules: p(X) :- q(X).
facts: q(a).
end.
)";
    ModuleLocal* m = load_one(program);

    // r was true while p still was; nothing supports it once p is known to be in conflict.
    std::vector<std::unique_ptr<Rule>> owned;
    // owned keeps the hand-built rules alive; lent holds only their raw pointers for
    // reason_with_rules.
    owned.push_back(
        one_literal_rule(literal("m", "r", {"X"}), in_set(literal("m", "p", {"X"}), TRUE)));
    owned.push_back(one_literal_rule(literal("m", "p", {"X"}, false), literal("m", "q", {"X"})));
    std::vector<Rule*> lent{owned[0].get(), owned[1].get()};
    m->reason_with_rules(&lent);
    EXPECT_EQ(in_model(m, "p", {"a"}), "inconsistent");
    EXPECT_EQ(in_model(m, "r", {"a"}), "unknown");

    // t's conflict only shows once r is inconsistent, in a further round.
    owned.push_back(one_literal_rule(literal("m", "r", {"X"}), literal("m", "p", {"X"})));
    owned.push_back(
        one_literal_rule(literal("m", "t", {"X"}), in_set(literal("m", "r", {"X"}), INCONSISTENT)));
    owned.push_back(one_literal_rule(literal("m", "t", {"X"}, false), literal("m", "q", {"X"})));
    // The second run lends a fresh list that leaves out r :- p in {true}. r now follows p and
    // becomes inconsistent. t's set then selects r(a), and -t :- q(a) contradicts it, so t(a) is
    // inconsistent.
    lent = {owned[1].get(), owned[2].get(), owned[3].get(), owned[4].get()};
    m->reason_with_rules(&lent);
    EXPECT_EQ(in_model(m, "r", {"a"}), "inconsistent");
    EXPECT_EQ(in_model(m, "t", {"a"}), "inconsistent");
}

// In m, p(a) is inconsistent, so r(a) is inconsistent; p(b) is only true, so r(b) is true. In n,
// the lent rule -q :- p contradicts the fact q(a), making it inconsistent. s :- q in {true} then
// has no support for a, while q(b) is untouched and gives s(b) true.
TEST_F(ModuleLocalTest, ConflictingFactsDoNotSupportWhatRestsOnThem) {
    // Facts stated both ways.
    ModuleLocal* m = load_one(R"(
module m:
domains: literal d.
relations: p(d). r(d).
rules: r(X) :- p(X).
facts: p(a). -p(a). p(b).
end.
)");
    EXPECT_EQ(in_model(m, "r", {"a"}), "inconsistent");
    EXPECT_EQ(in_model(m, "r", {"b"}), "true");

    // A fact that a rule contradicts no longer supports the rules that read it.
    ModuleLocal* n = load_one(R"(
module n:
domains: literal d.
relations: p(d). q(d). s(d).
facts: p(a). q(a). q(b).
end.
)");
    std::vector<std::unique_ptr<Rule>> owned;
    owned.push_back(
        one_literal_rule(literal("n", "s", {"X"}), in_set(literal("n", "q", {"X"}), TRUE)));
    owned.push_back(one_literal_rule(literal("n", "q", {"X"}, false), literal("n", "p", {"X"})));
    std::vector<Rule*> lent{owned[0].get(), owned[1].get()};
    n->reason_with_rules(&lent);
    EXPECT_EQ(in_model(n, "q", {"a"}), "inconsistent");
    EXPECT_EQ(in_model(n, "s", {"a"}), "unknown");
    EXPECT_EQ(in_model(n, "s", {"b"}), "true");
}

// p(a) is true through the row Y = b. For b the only known row, q(b, a), is false and the rest are
// unknown, so no Y supports p(b), and it stays unknown.
TEST_F(ModuleLocalTest, BodyVariablesOutsideTheHeadAreReadExistentially) {
    ModuleLocal* m = load_one(R"(
module m:
domains: literal d.
relations: p(d). q(d, d).
rules: p(X) :- q(X, Y).
facts: q(a, b). -q(a, c). -q(b, a).
end.
)");
    EXPECT_EQ(in_model(m, "p", {"a"}), "true");
    EXPECT_EQ(in_model(m, "p", {"b"}), "unknown");
    EXPECT_EQ(in_model(m, "p", {"c"}), "absent") << "c occurs only negated: no constant of d";
}

// q(a) alone and r(b) alone each fire the rule; for c both disjuncts are false.
TEST_F(ModuleLocalTest, EitherDisjunctMakesTheRuleFire) {
    ModuleLocal* m = load_one(R"(
module m:
domains: literal d.
relations: p(d). q(d). r(d).
rules: p(X) :- q(X) | r(X).
facts: q(a). r(b). -q(c). -r(c).
end.
)");
    EXPECT_EQ(in_model(m, "p", {"a"}), "true");
    EXPECT_EQ(in_model(m, "p", {"b"}), "true");
    EXPECT_EQ(in_model(m, "p", {"c"}), "absent") << "c occurs only negated: no constant of d";
}

// Bodiless rules act as facts, giving p(a) true and q(b) false. A false q(b) gives p(b) no
// support, and the rule concludes nothing negative, so p(b) stays unknown.
TEST_F(ModuleLocalTest, RulesWithoutBodyAlwaysFire) {
    ModuleLocal* m = load_one(R"(
module m:
domains: literal d.
relations: p(d). q(d).
rules: p(a). -q(b). p(X) :- q(X).
end.
)");
    EXPECT_EQ(in_model(m, "p", {"a"}), "true");
    EXPECT_EQ(in_model(m, "q", {"b"}), "false");
    EXPECT_EQ(in_model(m, "p", {"b"}), "unknown");
}

// base.q is false for a, true for b and inconsistent for c. -q(a) is true, so p(a) is true, while
// -q(b) is false, leaving p(b) unknown. r selects a (false) and c (inconsistent). The negated head
// -s turns the selected q(b) into s(b) false.
TEST_F(ModuleLocalTest, TruthValueSetsSelectRowsWithTheSignAccountedFor) {
    ModuleLocal* m = load(R"(
module base:
domains: literal d.
relations: q(d).
facts: -q(a). q(b). q(c). -q(c).
end.
module m:
domains: literal d.
relations: p(d). r(d). s(d).
rules:
  p(X) :- -base.q(X) in {true}.
  r(X) :- base.q(X) in {false, inconsistent}.
  -s(X) :- base.q(X) = true.
end.
)")
                         .back();
    EXPECT_EQ(in_model(m, "p", {"a"}), "true");
    EXPECT_EQ(in_model(m, "p", {"b"}), "unknown");
    EXPECT_EQ(in_model(m, "r", {"a"}), "true");
    EXPECT_EQ(in_model(m, "r", {"b"}), "unknown");
    EXPECT_EQ(in_model(m, "r", {"c"}), "true");
    EXPECT_EQ(in_model(m, "s", {"b"}), "false");
    EXPECT_EQ(in_model(m, "s", {"a"}), "unknown");
}

// d gets a, b and c from the facts. With no rule support for p(b) or p(c), they remain unknown
// rows rather than missing ones.
TEST_F(ModuleLocalTest, EveryUndecidedTupleOfTheDomainProductIsPresentAsUnknown) {
    ModuleLocal* m = load_one(R"(
module m:
domains: literal d. literal e. integer n.
relations: p(d). pair(d, d). q(e). count(n). mixed(d, n).
rules: p(X) :- pair(X, X).
facts: pair(a, a). -pair(a, b). pair(b, c).
end.
)");
    // A relation without a table throws instead of dereferencing null, so a missing table fails
    // the test.
    auto model = [&](const std::string& relation) -> const Valuation& {
        const Valuation* table = m->get_wsm_database()->find(relation);
        if (table == nullptr) throw std::runtime_error("no relation " + relation);
        return *table;
    };
    auto printed = [&](const std::string& relation) {
        std::ostringstream out;
        model(relation).print(out);
        return out.str();
    };
    // d holds a, b and c; e and n hold nothing.
    EXPECT_EQ(model("p").size(), 3u);
    EXPECT_EQ(in_model(m, "p", {"a"}), "true");
    EXPECT_EQ(in_model(m, "p", {"b"}), "unknown");
    EXPECT_EQ(printed("p"),
              "TRUE (a (literal);)\n"
              "UNKNOWN (b (literal);)\n"
              "UNKNOWN (c (literal);)\n");
    // pair has 3 × 3 = 9 rows: (a, a) and (b, c) true, (a, b) false and the other six unknown.
    // They print row-major in constant order.
    EXPECT_EQ(model("pair").size(), 9u);
    EXPECT_EQ(in_model(m, "pair", {"a", "b"}), "false");
    EXPECT_EQ(in_model(m, "pair", {"c", "a"}), "unknown");
    EXPECT_EQ(printed("pair"),
              "TRUE (a (literal);a (literal);)\n"
              "FALSE (a (literal);b (literal);)\n"
              "UNKNOWN (a (literal);c (literal);)\n"
              "UNKNOWN (b (literal);a (literal);)\n"
              "UNKNOWN (b (literal);b (literal);)\n"
              "TRUE (b (literal);c (literal);)\n"
              "UNKNOWN (c (literal);a (literal);)\n"
              "UNKNOWN (c (literal);b (literal);)\n"
              "UNKNOWN (c (literal);c (literal);)\n");
    EXPECT_EQ(model("d").size(), 3u);
    EXPECT_EQ(in_model(m, "d", {"c"}), "true");
    EXPECT_TRUE(model("q").empty());
    EXPECT_TRUE(model("mixed").empty()) << "an empty domain empties the product";
    EXPECT_EQ(printed("mixed"), "");
}

// Loading with false leaves the steps to the test. m is reasoned and n's database is initialized
// by hand, then n's single rule is applied through PlainComputation. Before that, z, which comes
// only from m, is not in n's domain d.
TEST_F(ModuleLocalTest, DerivedConstantsJoinTheHeadDomainAsPooledValues) {
    std::vector<ModuleLocal*> modules = load(R"(
module m:
domains: literal e.
relations: q(e).
facts: q(z).
end.
module n:
domains: literal d.
relations: p(d). r(d).
rules: p(X) :- m.q(X).
facts: r(a).
end.
)",
                                             false);
    ASSERT_EQ(modules.size(), 2u);
    ModuleLocal* n = modules[1];
    modules[0]->reason();
    n->model_store()->initialize_database();
    PlainComputation plain(*n->model_store());
    EXPECT_EQ(in_model(n, "d", {"z"}), "absent");

    const Rule* rule = n->get_rules()->front();
    // reason_about_rule returns whether it learned something. The first call adds p(z) and z to d;
    // the second, at TRUE or INCONSISTENT, adds nothing and returns false.
    EXPECT_TRUE(plain.reason_about_rule(rule, TRUE));
    EXPECT_EQ(in_model(n, "p", {"z"}), "true");
    EXPECT_EQ(in_model(n, "d", {"z"}), "true") << "the domain relation grows at once";
    EXPECT_FALSE(plain.reason_about_rule(rule, TRUE)) << "nothing more to know";
    EXPECT_FALSE(plain.reason_about_rule(rule, INCONSISTENT));

    const VariableSpace::Pool& pool = space().get_const_space("n", "d");
    // n's pool for d holds two values, a from r(a) and the derived z.
    ASSERT_EQ(pool.size(), 2u);
    Value* pooled = nullptr;
    // for_each visits in key order; the lambda keeps the last one it sees, which is z.
    pool.for_each([&pooled](Value* value) { pooled = value; });  // the last in key order
    EXPECT_EQ(pooled->print(false), "z");
    const Valuation* p = n->get_wsm_database()->find("p");
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->has_row({pooled}));
    EXPECT_EQ(p->get_logic_value({pooled}), TRUE);

    // A full reasoning run keeps p(z) true. z now belongs to d, so r gets an unknown row for it.
    n->reason();
    EXPECT_EQ(in_model(n, "p", {"z"}), "true");
    EXPECT_EQ(in_model(n, "r", {"z"}), "unknown");
}

TEST_F(ModuleLocalTest, RulesAskLocalModulesTheyName) {
    std::vector<ModuleLocal*> modules = load(R"(
module m:
domains: literal d.
relations: q(d).
facts: q(a). -q(b).
end.
module n:
domains: literal d.
relations: p(d). s(d).
rules: p(X) :- m.q(X). s(X) :- -m.q(X).
end.
)");
    ASSERT_EQ(modules.size(), 2u);
    // p(b) is unknown because q(b) is false. s reads -m.q, which is true for b.
    EXPECT_EQ(in_model(modules[1], "p", {"a"}), "true");
    EXPECT_EQ(in_model(modules[1], "p", {"b"}), "unknown");
    EXPECT_EQ(in_model(modules[1], "s", {"b"}), "true");
}

// A computed module that answers ok(a) true and ok of anything else false, and records what it
// was asked.
class Probe : public ModuleInternal {
  public:
    // Declares one relation, ok, over a literal domain under the module name probe.
    explicit Probe(VariableSpace* space) : ModuleInternal(space) {
        name_ = "probe";
        relations_.push_back(
            new Relation("ok", new std::vector<Domain*>{new Domain(LITERAL)}, name_));
    }
    void reason() override {}
    // Records each query's printed parameters and answers a single variable-free row: TRUE for
    // "a", FALSE for anything else.
    Result ask_for_result(Fact* fact) override {
        asked.insert(fact->print_params(false));
        Result answer;
        answer.add_element({}, fact->print_params(false) == "a" ? TRUE : FALSE);
        return answer;
    }
    std::set<std::string> asked;
};

// q(a) and q(b) are true, q(c) is false and q(e) is inconsistent. The probe is asked only for a, b
// and e. ok(b) is false, so p(b) stays unknown and r(b), through -ok(b), is true.
TEST_F(ModuleLocalTest, ComputedModulesAreAskedWithTheBindingsOfTrueRows) {
    auto* probe = new Probe(&space());
    app().public_get_modules()->push_back(probe);
    ModuleLocal* m = load_one(R"(
module m:
domains: literal d.
relations: q(d). p(d). r(d).
rules: p(X) :- q(X), probe.ok(X). r(X) :- q(X), -probe.ok(X).
facts: q(a). q(b). -q(c). q(e). -q(e).
end.
)");
    EXPECT_EQ(probe->asked, (std::set<std::string>{"a", "b", "e"}))
        << "false rows are not asked; inconsistent ones are";
    EXPECT_EQ(in_model(m, "p", {"a"}), "true");
    EXPECT_EQ(in_model(m, "p", {"b"}), "unknown");
    EXPECT_EQ(in_model(m, "r", {"b"}), "true");
    EXPECT_EQ(in_model(m, "r", {"a"}), "unknown");
}

TEST_F(ModuleLocalTest, ComputedModulesGetUnboundVariablesAsVariables) {
    auto* probe = new Probe(&space());
    app().public_get_modules()->push_back(probe);
    load_one(R"(
module m:
domains: literal d.
relations: p(d). q(d).
rules: p(X) :- probe.ok(X), q(X).
facts: q(a).
end.
)");
    // probe.ok(X) comes first in the body, so X is not yet bound when the probe is asked. The set
    // holds the one query it received, X itself.
    EXPECT_EQ(probe->asked, (std::set<std::string>{"X"}));
}

// ---------------------------------------------------------------- borrowed rules

TEST_F(ModuleLocalTest, ReasonWithRulesUsesTheRulesForThatRunOnly) {
    // m's own rule only restates q, so p gets support just from the borrowed p :- q. That support
    // lasts for that run: the module's rule list is unchanged afterwards, and reason() alone
    // leaves p(a) unknown. owned deletes the borrowed rule at the end of the test.
    ModuleLocal* m = load_one(R"(
module m:
domains: literal d.
relations: p(d). q(d).
rules: q(X) :- q(X).
facts: q(a).
end.
)");
    const std::vector<Rule*> before = *m->get_rules();
    std::vector<Rule*> extra;
    extra.push_back(new Rule(literal("m", "p", {"X"}).release(),
                             new std::vector<Fact*>{literal("m", "q", {"X"}).release()}));
    std::unique_ptr<Rule> owned(extra.front());

    m->reason_with_rules(&extra);
    EXPECT_EQ(in_model(m, "p", {"a"}), "true");
    EXPECT_EQ(*m->get_rules(), before);

    m->reason();
    EXPECT_EQ(in_model(m, "p", {"a"}), "unknown");
}

TEST_F(ModuleLocalTest, ReasonWithRulesRestoresTheRulesWhenReasoningFails) {
    ModuleLocal* m = load_one(R"(
module m:
domains: literal d.
relations: q(d).
facts: q(a).
end.
)");
    std::vector<Rule*> extra;
    extra.push_back(new Rule(literal("m", "missing", {"X"}).release(),
                             new std::vector<Fact*>{literal("m", "q", {"X"}).release()}));
    std::unique_ptr<Rule> owned(extra.front());

    // The borrowed rule concludes into an undeclared relation, so reasoning throws; the module had
    // no rules and must have none afterwards.
    EXPECT_EQ(message_thrown_by([&] { m->reason_with_rules(&extra); }),
              "Relation missing not found in database.\n");
    EXPECT_TRUE(m->get_rules()->empty()) << "the borrowed rule must not stay in the module";
}

// ---------------------------------------------------------------- answering literals

TEST_F(ModuleLocalTest, AnswersJoinModelAndAddDatabaseMaskedByTheRemoveDatabase) {
    ModuleLocal* m = load_one(R"(
module m:
domains: literal d. literal e.
relations: p(d). r(e).
facts: p(a). p(b). -p(c).
end.
)");
    // The databases point to the values of the module's own facts, which outlive it.
    const FactList& facts = m->get_facts();
    // The add database gets p(b) as FALSE and the remove database gets p(a) as TRUE. For a, the
    // model's true is masked to unknown. For b, the model's true joined with the added false gives
    // inconsistent. c keeps its false.
    add_to_database(m->get_add_database(), FactList::fact(facts[1], "m").get(), FALSE);    // p(b)
    add_to_database(m->get_remove_database(), FactList::fact(facts[0], "m").get(), TRUE);  // p(a)

    EXPECT_EQ(ask(m, "p", {"X"}), "X: a = unknown\nX: b = inconsistent\nX: c = false\n");
    EXPECT_EQ(ask(m, "p", {"a"}), "unknown\n");
    EXPECT_EQ(ask(m, "p", {"c"}), "false\n");

    // Nothing matched: the empty result, not one with variables and no rows.
    std::unique_ptr<Fact> nothing = literal("m", "r", {"X"});
    const Result none = m->ask_for_result(nothing.get());
    EXPECT_TRUE(none.get_variable_names().empty());
    EXPECT_EQ(none.print(false, false), "unknown\n");

    EXPECT_EQ(message_thrown_by([&] { ask(m, "zz", {"X"}); }),
              "Relation zz not found in database.\n");
}

TEST_F(ModuleLocalTest, TheAddDatabaseAnswersForTuplesTheModelLacks) {
    ModuleLocal* m = load_one(R"(
module m:
domains: literal d.
relations: p(d). q(d).
facts: q(b).
end.
)");
    // A local add database replaces the module's own, and the own one is put back before added
    // goes out of scope.
    Database added;
    added.table("p").add_element(tuple({"b"}), TRUE);
    added.table("p").add_element(tuple({"new"}), TRUE);
    Database* own = m->get_add_database();
    m->set_add_database(&added);
    // new is not in d, yet the added row answers; b's answer stays true.
    EXPECT_EQ(ask(m, "p", {"X"}), "X: b = true\nX: new = true\n");
    // q has no table in added, so it is answered from the model alone.
    EXPECT_EQ(ask(m, "q", {"X"}), "X: b = true\n") << "relations missing from the add database";
    m->set_add_database(own);
}

TEST_F(ModuleLocalTest, DerivedFactsLeaveTheRemoveDatabase) {
    ModuleLocal* m = load_one(R"(
module m:
domains: literal d.
relations: p(d). q(d).
rules: p(X) :- q(X).
facts: q(a). q(b). -q(c).
end.
)");
    Database* removed = m->get_remove_database();
    // reset gives p a fresh table in the remove database. With p(a) removed, the answer shows a as
    // unknown. c has no row, because q(c) is false and so p(c) has no true row.
    removed->reset("p").add_element(tuple({"a"}), TRUE);
    removed->table("p").add_element(tuple({"c"}), TRUE);
    EXPECT_EQ(ask(m, "p", {"X"}), "X: a = unknown\nX: b = true\n");

    // Reasoning derives p(a) again, which takes it out of the remove database. p(c) is not
    // derived, so it stays as the only row.
    m->reason();

    ASSERT_NE(removed->find("p"), nullptr);
    EXPECT_EQ(removed->find("p")->size(), 1u);
    EXPECT_EQ(value_in_database(removed, "p", tuple({"c"})), TRUE);
    EXPECT_EQ(ask(m, "p", {"X"}), "X: a = true\nX: b = true\n");
}

// ---------------------------------------------------------------- constraints

TEST_F(ModuleLocalTest, ViolatedConstraintsMakeEveryAnswerUnknown) {
    // The rigid constraint asks for s(a): the first case holds it, while the second states -s(a)
    // and violates it. A violated module answers p(X) with unknown and no rows.
    struct Case {
        const char* s_fact;
        bool violated;
        const char* p;
        const char* r;
    };
    const Case cases[] = {
        {"s(a).", false, "X: a = true\n", "true"},
        {"-s(a).", true, "unknown\n", "unknown"},
    };
    int loaded = 0;
    for (const Case& c : cases) {
        // The same name serves as the module's name and as the module of its constraint literal
        // s(a).
        const std::string name = "m" + std::to_string(++loaded);
        ModuleLocal* m = load_one(("module " + name + ":\nconstraints: rigid: " + name + R"(.s(a).
domains: literal d.
relations: p(d). r(d). s(d).
rules: r(X) :- p(X).
facts: p(a). )") + c.s_fact + R"(
end.
)");
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->constraints_violated(), c.violated) << c.s_fact;
        // With true as its first argument, the check returns whether the constraint holds; with
        // false, it passes in both cases.
        EXPECT_EQ(m->check_constraints_local(true, true), !c.violated) << c.s_fact;
        EXPECT_TRUE(m->check_constraints_local(false, true)) << "the constraint is hard";
        EXPECT_EQ(ask(m, "p", {"X"}), c.p) << c.s_fact;
        // A module reasons at import with its constraints off. Reasoning again, as the planner
        // does, its own literals read unknown as long as it is violated.
        EXPECT_EQ(in_model(m, "r", {"a"}), "true") << c.s_fact;
        m->reason();
        EXPECT_EQ(in_model(m, "r", {"a"}), c.r) << c.s_fact;
    }
}

// ---------------------------------------------------------------- helpers of the model

TEST_F(ModuleLocalTest, FingerprintWeighsInconsistentTwiceAndUnknownNothing) {
    // Rows are weighted TRUE 1, FALSE 1, UNKNOWN 0 and INCONSISTENT 2, so 1 + 1 + 0 + 2 = 4. An
    // empty database gives 0.
    Database database;
    database.table("p").add_element(tuple({"a"}), TRUE);
    database.table("p").add_element(tuple({"b"}), FALSE);
    database.table("q").add_element(tuple({"c"}), UNKNOWN);
    database.table("q").add_element(tuple({"d"}), INCONSISTENT);
    EXPECT_EQ(database_fingerprint(database), 4u);
    EXPECT_EQ(database_fingerprint(Database()), 0u);
}

TEST_F(ModuleLocalTest, TheDatabaseTracePrintsEveryRelationInNameOrder) {
    // The database trace prints every table at import: the domain d, the built-in type keys (empty
    // here) and p, all in name order.
    app().process_debug("\"database\"", true);
    testing::internal::CaptureStdout();
    load_one(R"(
module m:
domains: literal d.
relations: p(d).
facts: p(a). -p(b).
end.
)");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Database for module m\n\n"
              "Key d:\nTRUE (a (literal);)\n"
              "Key date:\nKey date_time:\nKey integer:\nKey literal:\nKey logic:\n"
              "Key p:\nTRUE (a (literal);)\nFALSE (b (literal);)\n"
              "Key real:\nKey string:\n");
}

// Each case loads a fresh module, m1 to m4, computes its model and runs one action that must throw
// the given message. The four actions are a fact on a relation that was never declared, a domain
// of variables, a relation with a variable parameter, and pooling a tuple for a relation the
// module lacks.
TEST_F(ModuleLocalTest, ReasoningFailuresNameWhatIsWrong) {
    const char* program = R"(:
domains: literal d.
relations: p(d).
facts: p(a).
end.
)";
    struct Case {
        const char* name;
        std::function<void(ModuleLocal*)> action;
        std::string message;
    };
    const Case cases[] = {
        {"fact on a relation without a table",
         [](ModuleLocal* m) {
             m->add_fact(literal(m->get_name(), "zz", {"a"}).release());
             m->reason();
         },
         "Relation zz not found in database.\n"},
        {"domain of variables",
         [](ModuleLocal* m) {
             m->add_domain(new Domain("v", VARIABLE));
             m->model_store()->generate_domain_facts();
         },
         "Attempt to generate domain relation from variable\n"},
        {"parameter of variables",
         [](ModuleLocal* m) {
             auto* params = new std::vector<Domain*>{new Domain("v", VARIABLE)};
             m->add_relation(new Relation("w", params, m->get_name()));
             m->model_store()->generate_unknown_facts(m->get_relations()->back());
         },
         "Trying to generate unknown fact with VARIABLE parameter type!\n"},
        {"tuple of an undeclared relation",
         [this](ModuleLocal* m) {
             std::vector<Value*> values = tuple({"a"});
             // pool_tuple is called with a no-op callback, since only its failure is checked.
             pool_tuple(&space(), values, m->get_name(), "zz", nullptr, [](std::size_t, Value*) {});
         },
         "Relation zz could not be found!\n"},
    };
    int loaded = 0;
    for (const Case& c : cases) {
        ModuleLocal* m = load_one("module m" + std::to_string(++loaded) + program);
        ASSERT_NE(m, nullptr);
        // The cases work on the model, which a module like this computes when first read.
        m->settle();
        EXPECT_EQ(message_thrown_by([&] { c.action(m); }), c.message) << c.name;
    }
}

}  // namespace
}  // namespace Morvel
