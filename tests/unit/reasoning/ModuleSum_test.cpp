// Sums of modules: databases merged by knowledge join, declarations copied once, and modules
// whose constraints are violated left out.
#include "reasoning/ModuleSum.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "LocalProgram.h"

namespace Morvel {
namespace {

using ModuleSumTest = LocalProgramTest;

std::vector<std::string> printed(const std::vector<Relation*>& relations) {
    std::vector<std::string> texts;
    for (const Relation* relation : relations) texts.push_back(relation->print());
    return texts;
}

TEST_F(ModuleSumTest, MergesDatabasesByKnowledgeJoinAndDeclarationsOnce) {
    std::vector<ModuleLocal*> modules = load(R"(
module m1:
domains: literal d.
relations: p(d).
facts: p(a). p(b).
end.
module m2:
domains: literal d.
relations: p(d). q(d).
facts: -p(a). q(c).
end.
)");
    ASSERT_EQ(modules.size(), 2u);
    // The add and remove databases are merged as well, pointing to the modules' own fact values.
    add_to_database(modules[0]->get_add_database(),
                    FactList::fact(modules[0]->get_facts()[1], "m1").get(), FALSE);
    add_to_database(modules[1]->get_remove_database(),
                    FactList::fact(modules[1]->get_facts()[1], "m2").get(), TRUE);

    ModuleSum sum;
    EXPECT_EQ(sum.get_name(), "");
    EXPECT_EQ(sum.get_module_type(), MODULE_LOCAL_T);
    EXPECT_EQ(sum.get_domains()->size(), 7u);
    sum.add_module(modules[0]);
    sum.add_module(modules[1]);

    EXPECT_EQ(in_model(&sum, "p", {"a"}), "inconsistent");
    EXPECT_EQ(in_model(&sum, "p", {"b"}), "true");
    EXPECT_EQ(in_model(&sum, "q", {"c"}), "true");
    EXPECT_EQ(in_model(&sum, "d", {"c"}), "true") << "m1 has no c; m2 has";
    EXPECT_EQ(in_model(&sum, "p", {"c"}), "unknown");
    EXPECT_EQ(value_in_database(sum.get_add_database(), "p", tuple({"b"})), FALSE);
    EXPECT_EQ(value_in_database(sum.get_remove_database(), "q", tuple({"c"})), TRUE);

    // Declarations of the same name and parameter domains come in once; the seven built-in
    // domains of the modules are already in the sum.
    EXPECT_EQ(printed(*sum.get_relations()),
              (std::vector<std::string>{"p(d (literal)).", "d(d (literal)).", "integer(integer).",
                                        "real(real).", "string(string).", "literal(literal).",
                                        "date(date).", "date_time(date_time).", "logic(logic).",
                                        "q(d (literal))."}));
    ASSERT_EQ(sum.get_domains()->size(), 8u);
    EXPECT_EQ(sum.get_domains()->back()->print(), "d (literal)");

    // The sum answers like a local module.
    EXPECT_EQ(ask(&sum, "p", {"X"}), "X: a = inconsistent\nX: b = inconsistent\nX: c = unknown\n");
}

TEST_F(ModuleSumTest, DeclarationsDifferingInTypeAreKeptApart) {
    std::vector<ModuleLocal*> modules = load(R"(
module m1:
domains: literal d.
relations: p(d).
end.
module m2:
domains: integer d.
relations: p(d).
end.
)");
    ASSERT_EQ(modules.size(), 2u);
    ModuleSum sum;
    sum.add_module(modules[0]);
    sum.add_module(modules[1]);
    sum.add_module(modules[1]);
    // p and d of each module, and the relations of the seven built-in domains once.
    EXPECT_EQ(sum.get_relations()->size(), 11u);
    EXPECT_EQ(sum.get_domains()->size(), 9u);
}

TEST_F(ModuleSumTest, ModulesWithViolatedConstraintsAddNothing) {
    std::vector<ModuleLocal*> modules = load(R"(
module m:
constraints: rigid: m.p(b).
domains: literal d.
relations: p(d).
facts: p(a). -p(b).
end.
)");
    ASSERT_EQ(modules.size(), 1u);
    ModuleSum sum;
    sum.add_module(modules[0]);
    EXPECT_TRUE(sum.get_wsm_database()->empty());
    EXPECT_TRUE(sum.get_relations()->empty());
    EXPECT_EQ(sum.get_domains()->size(), 7u);
}

}  // namespace
}  // namespace Morvel
