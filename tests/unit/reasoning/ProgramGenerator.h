// Test support: small random programs and sessions for comparing two model computations.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace Morvel::testing {

/// One generated session: program files and the lines typed at the prompt that import them and
/// ask queries about them.
struct GeneratedCase {
    std::uint32_t seed = 0;
    /// File name to program text, for run_session.
    std::map<std::string, std::string> files;
    /// The typed lines, each ended by a newline.
    std::string lines;
    /// How many import commands the lines hold; a session in which fewer than this many print
    /// "Program loaded!" had a program rejected or failing while it reasoned.
    int imports = 0;
};

/// Builds the case for a seed. The same seed gives the same case with every standard library:
/// the numbers come from std::mt19937, which the standard defines exactly, and are scaled
/// without the library's distributions.
///
/// A case has one to three local modules, split over one or two files, each later module
/// allowed to use the relations of the earlier ones. Modules have literal and integer domains,
/// facts (some negated, some contradicting each other, some about domain relations), rules with
/// negated heads and body literals, several OR-branches, ground heads, head constants that no
/// fact mentions, qualified literals of earlier modules, set literals, math relations over
/// bound variables, and hard and soft constraints with quantifiers. The session may switch on
/// the database, evaluation and constraint traces, asks queries with negation, conjunction,
/// disjunction and implication, prints modules, and sometimes clears the interpreter and imports
/// again. Some sessions then import actions that add and remove tuples of one module's relations
/// and run a planning search with them, so that the module reasons with add and remove
/// databases. A quarter of the cases are positive programs (no negation, constraints, truth-value
/// sets, math or traces at import), whose literals the interpreter answers by demand. A few
/// programs carry a deliberate mistake, so that rejected programs and failed
/// reasoning are compared as well; most load.
GeneratedCase generate_case(std::uint32_t seed);

/// A case of one module whose rules read only its own relations (negated facts, heads and body
/// literals, recursion, contradicting facts; no constraints, sets or other modules in rules),
/// asked mostly about derived relations at constants, sometimes between commands that need the
/// whole model; now and then a second module reads it.
GeneratedCase generate_closed_case(std::uint32_t seed);

}  // namespace Morvel::testing
