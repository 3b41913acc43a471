// Naming, printing and comparison of domains.
#include "model/Domain.h"

#include <gtest/gtest.h>

namespace Morvel {
namespace {

TEST(Domain, BuiltFromATypeIsNamedAfterItAndPrintsTheNameAlone) {
    // The type-only constructor names the domain after its type, and print then gives the name
    // without a "(type)" suffix.
    Domain domain(INTEGER);
    EXPECT_EQ(domain.get_name(), "integer");
    EXPECT_EQ(domain.get_type(), INTEGER);
    EXPECT_EQ(domain.print(), "integer");
}

TEST(Domain, NamedDomainPrintsItsTypeInParentheses) {
    EXPECT_EQ(Domain("person", LITERAL).print(), "person (literal)");
    EXPECT_EQ(Domain("when", DATE_TIME).print(), "when (date_time)");
}

TEST(Domain, EqualityNeedsSameNameAndSameType) {
    const Domain person("person", LITERAL);
    EXPECT_TRUE(person == Domain("person", LITERAL));
    EXPECT_TRUE(person != Domain("person", STRING));
    EXPECT_TRUE(person != Domain("people", LITERAL));
    // A domain built from a pointer to another compares equal, so it takes both name and type.
    EXPECT_TRUE(person == Domain(&person));
}

TEST(Domain, SetTypeSettlesAReferenceByName) {
    Domain reference("person", INVALID);
    EXPECT_EQ(reference.print(), "person (invalid)");
    // set_type changes only the type; the name stays, as both printed forms show.
    reference.set_type(LITERAL);
    EXPECT_EQ(reference.print(), "person (literal)");
}

}  // namespace
}  // namespace Morvel
