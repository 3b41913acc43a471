// Local modules: the model computed from facts and rules (conflicts, the three phases,
// existential body variables, disjuncts, truth-value sets, unknown tuples, new constants, other
// modules in rule bodies), reasoning with borrowed rules, answering literals from the model and
// the add and remove databases, and constraints that silence a module.
#include "reasoning/ModuleLocal.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "LocalProgram.h"
#include "modules/ModuleInternal.h"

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
    EXPECT_EQ(in_model(m, "p", {"a"}), "inconsistent");
    EXPECT_EQ(in_model(m, "p", {"b"}), "true");
    EXPECT_EQ(in_model(m, "p", {"c"}), "false");
}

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
        // r was true while p still was; nothing supports it once p is known to be in conflict.
        {"p(X) :- q(X). r(X) :- p(X) = true. -p(X) :- q(X).", "p=inconsistent r=unknown t=unknown"},
        {"-p(X) :- q(X). r(X) :- -p(X) in {true}.", "p=false r=true t=unknown"},
        // t's conflict only shows once r is inconsistent, in a further round.
        {"p(X) :- q(X). -p(X) :- q(X). r(X) :- p(X). t(X) :- r(X) in {inconsistent}. "
         "-t(X) :- q(X).",
         "p=inconsistent r=inconsistent t=inconsistent"},
    };
    for (const Case& c : cases) {
        ModuleLocal* m = load_one(std::string(R"(
module m:
domains: literal d.
relations: p(d). q(d). r(d). t(d).
rules: )") + c.rules + R"(
facts: q(a).
end.
)");
        ASSERT_NE(m, nullptr);
        EXPECT_EQ("p=" + in_model(m, "p", {"a"}) + " r=" + in_model(m, "r", {"a"}) +
                      " t=" + in_model(m, "t", {"a"}),
                  c.expected)
            << c.rules;
    }
}

TEST_F(ModuleLocalTest, ConflictingFactsDoNotSupportWhatRestsOnThem) {
    // Facts stated both ways.
    ModuleLocal* m = load_one(R"(
module m:
domains: literal d.
relations: p(d). r(d). s(d).
rules: r(X) :- p(X). s(X) :- -p(X) in {true}.
facts: p(a). -p(a). p(b).
end.
)");
    EXPECT_EQ(in_model(m, "r", {"a"}), "inconsistent");
    EXPECT_EQ(in_model(m, "s", {"a"}), "unknown");
    EXPECT_EQ(in_model(m, "r", {"b"}), "true");

    // A fact that a rule contradicts no longer supports the rules that read it.
    ModuleLocal* n = load_one(R"(
module n:
domains: literal d.
relations: p(d). q(d). s(d).
rules: s(X) :- q(X) = true. -q(X) :- p(X).
facts: p(a). q(a). q(b).
end.
)");
    EXPECT_EQ(in_model(n, "q", {"a"}), "inconsistent");
    EXPECT_EQ(in_model(n, "s", {"a"}), "unknown");
    EXPECT_EQ(in_model(n, "s", {"b"}), "true");
}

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
    EXPECT_EQ(in_model(m, "p", {"c"}), "unknown");
}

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
    EXPECT_EQ(in_model(m, "p", {"c"}), "unknown");
}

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

TEST_F(ModuleLocalTest, TruthValueSetsSelectRowsWithTheSignAccountedFor) {
    ModuleLocal* m = load_one(R"(
module m:
domains: literal d.
relations: q(d). p(d). r(d). s(d).
rules:
  p(X) :- -q(X) in {true}.
  r(X) :- q(X) in {false, inconsistent}.
  -s(X) :- q(X) = true.
facts: -q(a). q(b). q(c). -q(c).
end.
)");
    EXPECT_EQ(in_model(m, "p", {"a"}), "true");
    EXPECT_EQ(in_model(m, "p", {"b"}), "unknown");
    EXPECT_EQ(in_model(m, "r", {"a"}), "true");
    EXPECT_EQ(in_model(m, "r", {"b"}), "unknown");
    EXPECT_EQ(in_model(m, "r", {"c"}), "true");
    EXPECT_EQ(in_model(m, "s", {"b"}), "false");
    EXPECT_EQ(in_model(m, "s", {"a"}), "unknown");
}

TEST_F(ModuleLocalTest, EveryUndecidedTupleOfTheDomainProductIsPresentAsUnknown) {
    ModuleLocal* m = load_one(R"(
module m:
domains: literal d. literal e. integer n.
relations: p(d). pair(d, d). q(e). count(n). mixed(d, n).
rules: p(X) :- pair(X, X).
facts: pair(a, a). -pair(a, b). pair(b, c).
end.
)");
    // d holds a, b and c; e and n hold nothing.
    EXPECT_EQ(m->get_wsm_database()->at("p")->size(), 3u);
    EXPECT_EQ(in_model(m, "p", {"a"}), "true");
    EXPECT_EQ(in_model(m, "p", {"b"}), "unknown");
    EXPECT_EQ(m->get_wsm_database()->at("pair")->size(), 9u);
    EXPECT_EQ(in_model(m, "pair", {"a", "b"}), "false");
    EXPECT_EQ(in_model(m, "pair", {"c", "a"}), "unknown");
    EXPECT_EQ(m->get_wsm_database()->at("d")->size(), 3u);
    EXPECT_EQ(in_model(m, "d", {"c"}), "true");
    EXPECT_TRUE(m->get_wsm_database()->at("q")->empty());
    EXPECT_TRUE(m->get_wsm_database()->at("mixed")->empty())
        << "an empty domain empties the product";
}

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
    n->initialize_database();
    EXPECT_EQ(in_model(n, "d", {"z"}), "absent");

    const Rule* rule = n->get_rules()->front();
    EXPECT_TRUE(n->reason_about_rule(rule, TRUE));
    EXPECT_EQ(in_model(n, "p", {"z"}), "true");
    EXPECT_EQ(in_model(n, "d", {"z"}), "true") << "the domain relation grows at once";
    EXPECT_FALSE(n->reason_about_rule(rule, TRUE)) << "nothing more to know";
    EXPECT_FALSE(n->reason_about_rule(rule, INCONSISTENT));

    const VariableSpace::Pool& pool = space().get_const_space("n", "d");
    ASSERT_EQ(pool.size(), 2u);
    const Value* pooled = pool.rbegin()->second.get();
    EXPECT_EQ(pooled->print(false), "z");
    const Valuation& p = *n->get_wsm_database()->at("p");
    EXPECT_EQ(p.find(tuple({"z"}))->first.front(), pooled) << "the model holds the pooled value";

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
    EXPECT_EQ(in_model(modules[1], "p", {"a"}), "true");
    EXPECT_EQ(in_model(modules[1], "p", {"b"}), "unknown");
    EXPECT_EQ(in_model(modules[1], "s", {"b"}), "true");
}

// A computed module that answers ok(a) true and ok of anything else false, and records what it
// was asked.
class Probe : public ModuleInternal {
  public:
    explicit Probe(VariableSpace* space) : ModuleInternal(space) {
        name_ = "probe";
        relations_.push_back(
            new Relation("ok", new std::vector<Domain*>{new Domain(LITERAL)}, name_));
    }
    void reason() override {}
    Result ask_for_result(Fact* fact) override {
        asked.insert(fact->print_params(false));
        Result answer;
        answer.add_element({}, fact->print_params(false) == "a" ? TRUE : FALSE);
        return answer;
    }
    std::set<std::string> asked;
};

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
    EXPECT_EQ(probe->asked, (std::set<std::string>{"X"}));
}

// ---------------------------------------------------------------- borrowed rules

TEST_F(ModuleLocalTest, ReasonWithRulesUsesTheRulesForThatRunOnly) {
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
    // The databases point to the values of the module's own facts, which live as long as it.
    const std::vector<Fact*>& facts = *m->get_facts();
    add_to_database(m->get_add_database(), facts[1], FALSE);    // p(b)
    add_to_database(m->get_remove_database(), facts[0], TRUE);  // p(a)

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
    Database added;
    added["p"] = std::make_shared<Valuation>();
    added["p"]->add_element(tuple({"b"}), TRUE);
    added["p"]->add_element(tuple({"new"}), TRUE);
    Database* own = m->get_add_database();
    m->set_add_database(&added);
    EXPECT_EQ(ask(m, "p", {"X"}), "X: b = true\nX: new = true\n");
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
    (*removed)["p"] = std::make_shared<Valuation>();
    (*removed)["p"]->add_element(tuple({"a"}), TRUE);
    (*removed)["p"]->add_element(tuple({"c"}), TRUE);
    EXPECT_EQ(ask(m, "p", {"X"}), "X: a = unknown\nX: b = true\nX: c = unknown\n");

    m->reason();

    EXPECT_EQ(removed->at("p")->size(), 1u);
    EXPECT_EQ(value_in_database(removed, "p", tuple({"c"})), TRUE);
    EXPECT_EQ(ask(m, "p", {"X"}), "X: a = true\nX: b = true\nX: c = unknown\n");
}

// ---------------------------------------------------------------- constraints

TEST_F(ModuleLocalTest, ViolatedConstraintsMakeEveryAnswerUnknown) {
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
    for (const Case& c : cases) {
        ModuleLocal* m = load_one(std::string(R"(
module m:
constraints: rigid: m.s(a).
domains: literal d.
relations: p(d). r(d). s(d).
rules: r(X) :- p(X).
facts: p(a). )") + c.s_fact + R"(
end.
)");
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->constraints_violated(), c.violated) << c.s_fact;
        EXPECT_EQ(m->check_constraints_local(true, true), !c.violated) << c.s_fact;
        EXPECT_TRUE(m->check_constraints_local(false, true)) << "the constraint is hard";
        EXPECT_EQ(ask(m, "p", {"X"}), c.p) << c.s_fact;
        // While reasoning, the module's own literals read unknown as long as it is violated.
        EXPECT_EQ(in_model(m, "r", {"a"}), c.r) << c.s_fact;
    }
}

// ---------------------------------------------------------------- helpers of the model

TEST_F(ModuleLocalTest, FingerprintWeighsInconsistentTwiceAndUnknownNothing) {
    Database database{{"p", std::make_shared<Valuation>()}, {"q", std::make_shared<Valuation>()}};
    database["p"]->add_element(tuple({"a"}), TRUE);
    database["p"]->add_element(tuple({"b"}), FALSE);
    database["q"]->add_element(tuple({"c"}), UNKNOWN);
    database["q"]->add_element(tuple({"d"}), INCONSISTENT);
    EXPECT_EQ(ModuleLocal::database_fingerprint(database), 4u);
    EXPECT_EQ(ModuleLocal::database_fingerprint(Database()), 0u);
}

TEST_F(ModuleLocalTest, TheDatabaseTracePrintsEveryRelationInNameOrder) {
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
              "Key d:\nTRUE (a (literal);)\nTRUE (b (literal);)\n"
              "Key date:\nKey date_time:\nKey integer:\nKey literal:\nKey logic:\n"
              "Key p:\nTRUE (a (literal);)\nFALSE (b (literal);)\n"
              "Key real:\nKey string:\n");
}

TEST_F(ModuleLocalTest, ReasoningFailuresNameWhatIsWrong) {
    const char* program = R"(
module m:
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
             m->add_fact(literal("m", "zz", {"a"}).release());
             m->reason();
         },
         "Relation zz not found in database.\n"},
        {"domain of variables",
         [](ModuleLocal* m) {
             m->add_domain(new Domain("v", VARIABLE));
             m->generate_domain_facts();
         },
         "Attempt to generate domain relation from variable\n"},
        {"parameter of variables",
         [](ModuleLocal* m) {
             auto* params = new std::vector<Domain*>{new Domain("v", VARIABLE)};
             m->add_relation(new Relation("w", params, "m"));
             m->generate_unknown_facts(m->get_relations()->back());
         },
         "Trying to generate unknown fact with VARIABLE parameter type!\n"},
        {"tuple of an undeclared relation",
         [this](ModuleLocal* m) {
             std::vector<Value*> values = tuple({"a"});
             m->add_to_variable_space("m", "zz", values);
         },
         "Relation zz could not be found!\n"},
    };
    for (const Case& c : cases) {
        ModuleLocal* m = load_one(program);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(message_thrown_by([&] { c.action(m); }), c.message) << c.name;
    }
}

}  // namespace
}  // namespace Morvel
