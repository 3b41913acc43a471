// Printing and ownership of relation declarations.
#include "model/Relation.h"

#include <gtest/gtest.h>

#include "frontend/Disposable.h"

namespace Morvel {
namespace {

TEST(Relation, PrintsNameAndParameterDomains) {
    // The relation receives a heap list of heap domains. print_params joins each domain's printed
    // form with ", ", and print wraps that text as name(params) followed by a full stop.
    Relation relation(
        "p", new std::vector<Domain*>{new Domain("person", LITERAL), new Domain(INTEGER)}, "m");
    EXPECT_EQ(relation.print_params(), "person (literal), integer");
    EXPECT_EQ(relation.print(), "p(person (literal), integer).");
    EXPECT_EQ(relation.get_module(), "m");
    relation.set_module("n");
    EXPECT_EQ(relation.get_module(), "n");
    ASSERT_EQ(relation.get_params()->size(), 2u);
}

TEST(Relation, InErrorModeLeavesDomainsAndListToTheRegistry) {
    auto* domain = new Domain("person", LITERAL);
    auto* params = new std::vector<Domain*>{domain};
    Disposable::errorMode = true;
    // While Disposable::errorMode is set, destroying the relation leaves both the domain and the
    // list alive. The flag is cleared straight afterwards so that no later test runs in error
    // mode.
    delete new Relation("p", params, "m");
    Disposable::errorMode = false;
    // Still alive: the registry would free them itself.
    EXPECT_EQ(domain->print(), "person (literal)");
    // The test frees each object here exactly once, since the relation left them alone.
    delete domain;
    delete params;
}

}  // namespace
}  // namespace Morvel
