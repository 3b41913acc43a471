// The planner: merging parallel branches, worlds put back after every search (also one ended by
// an error), candidates in rating order, and composite bodies whose branches fail.
#include <gtest/gtest.h>

#include <string>

#include "Session.h"
#include "model/Value.h"
#include "model/ValueIds.h"
#include "planning/ActionEntry.h"
#include "planning/CompositeExecution.h"
#include "reasoning/Database.h"

namespace Morvel {
namespace {

using testing::run_session;
using testing::SessionOutput;

ValueId id_of(const char* text) {
    static std::vector<std::unique_ptr<Value>> kept;
    kept.push_back(std::make_unique<Value>(std::string(text)));
    return ValueIds::instance().intern(kept.back().get());
}

void put(Database& database, const char* relation, const char* constant, logic_type value) {
    Valuation& table = database.table(relation);
    table.set_arity(1);
    const ValueId id = id_of(constant);
    table.add_ids(&id, value);
}

logic_type value_of(const Database& database, const char* relation, const char* constant) {
    const Valuation* table = database.find(relation);
    if (table == nullptr) return UNKNOWN;
    const ValueId id = id_of(constant);
    const Valuation::RowIndex row = table->find_row(&id);
    if (row == Valuation::NO_ROW || !table->row_alive(row)) return UNKNOWN;
    return static_cast<logic_type>(table->row_value(row));
}

// What one branch adds and the other removes conflicts; what a branch adds and removes itself is
// unknown; the second branch's additions join, and both branches' removals are collected.
TEST(CombineParallelParts, MergesTheSecondBranchIntoTheFirst) {
    Database add_first, remove_first, add_second, remove_second;
    put(add_first, "p", "kept", TRUE);
    put(add_first, "p", "removed_by_other", TRUE);
    put(add_first, "p", "removed_by_self", TRUE);
    put(remove_first, "p", "removed_by_self", TRUE);
    put(remove_first, "p", "second_removed_by_first", TRUE);
    put(remove_second, "p", "removed_by_other", TRUE);
    put(add_second, "p", "second_removed_by_first", TRUE);
    put(add_second, "q", "second_only", TRUE);
    put(add_second, "q", "second_inconsistent", INCONSISTENT);
    put(add_second, "q", "second_removed_by_itself", TRUE);
    put(remove_second, "q", "second_removed_by_itself", TRUE);

    combine_parallel_parts(add_first, remove_first, add_second, remove_second, false);

    struct Expected {
        const char* relation;
        const char* constant;
        logic_type value;
    };
    const Expected additions[] = {
        {"p", "kept", TRUE},
        {"p", "removed_by_other", INCONSISTENT},
        {"p", "removed_by_self", UNKNOWN},
        {"p", "second_removed_by_first", INCONSISTENT},
        {"q", "second_only", TRUE},
        {"q", "second_inconsistent", INCONSISTENT},
        {"q", "second_removed_by_itself", UNKNOWN},
    };
    for (const Expected& expected : additions) {
        EXPECT_EQ(value_of(add_first, expected.relation, expected.constant), expected.value)
            << expected.relation << "(" << expected.constant << ")";
    }
    EXPECT_EQ(value_of(remove_first, "p", "removed_by_other"), TRUE);
    EXPECT_EQ(value_of(remove_first, "q", "second_removed_by_itself"), TRUE);
    EXPECT_EQ(value_of(remove_first, "p", "removed_by_self"), TRUE);
}

TEST(ActionEntryCompare, HigherRatingsFirstAndEqualOnesInTheOrderFound) {
    std::multiset<ActionEntry, action_entry_compare> candidates;
    candidates.insert(ActionEntry(nullptr, nullptr, nullptr, {}, {"first zero"}, 0));
    candidates.insert(ActionEntry(nullptr, nullptr, nullptr, {}, {"five"}, 5));
    candidates.insert(ActionEntry(nullptr, nullptr, nullptr, {}, {"seven"}, 7));
    candidates.insert(ActionEntry(nullptr, nullptr, nullptr, {}, {"second zero"}, 0));
    std::vector<std::string> order;
    for (const ActionEntry& entry : candidates) order.push_back(entry.get_variable_names()[0]);
    EXPECT_EQ(order, (std::vector<std::string>{"seven", "five", "first zero", "second zero"}));
}

// A world with a rule over what actions change, and a belief with a hard constraint.
const char* const WAREHOUSE =
    "module store:\n"
    "  domains:\n    literal item.\n    literal place.\n"
    "  relations:\n    at(item, place).\n    spot(place).\n    shipped(item).\n    moved(item).\n"
    "  rules:\n    moved(X) :- at(X, dock).\n"
    "  facts:\n    at(box, shelf).\n    at(crate, shelf).\n    spot(dock).\n"
    "end.\n"
    "beliefs view:\n  worlds:\n    store.\nend.\n"
    "action move(X):\n  preconditions:\n    at(X, shelf).\n"
    "  add:\n    at(X, dock).\n  remove:\n    at(X, shelf).\nend.\n"
    "action ship(X):\n  preconditions:\n    moved(X).\n  add:\n    shipped(X).\nend.\n"
    "action lost(X, Y):\n  preconditions:\n    moved(X).\n  add:\n    shipped(X).\nend.\n"
    "problem send:\n  beliefs: view.\n  actions: move. ship.\n"
    "  goal: shipped(box) & shipped(crate)\n  max_depth: 4\n  heuristics: none.\nend.\n"
    "problem broken:\n  beliefs: view.\n  actions: move. lost.\n"
    "  goal: shipped(box)\n  max_depth: 4\n  heuristics: none.\nend.\n";

// The worlds answer after a search exactly as before it, whatever ended the search (broken fails
// in its second step, after move has changed the world), and the same problem executed again
// finds the same plan.
TEST(PlanningSearch, WorldsAreAsBeforeAfterEverySearch) {
    const std::string queries = "store.at(X, Y).\nstore.moved(X).\nstore.shipped(X).\n";
    const SessionOutput session =
        run_session("import \"w.vsk\".\n" + queries + "execute send.\n" + queries +
                        "execute broken.\n" + queries + "execute send.\n",
                    {{"w.vsk", WAREHOUSE}});
    const std::string& out = session.out;
    // The answers before the first search, repeated after each search.
    const std::size_t first = out.find("# == Results ==");
    ASSERT_NE(first, std::string::npos) << out;
    const std::size_t first_end = out.find("# Executing", first);
    const std::string before = out.substr(first, first_end - first);
    std::size_t at = first_end;
    for (int search = 0; search < 2; ++search) {
        at = out.find("# == Results ==", at);
        ASSERT_NE(at, std::string::npos) << out;
        EXPECT_EQ(out.substr(at, before.size()), before) << out;
        at += before.size();
    }
    // Both executions of send print the same plan.
    const std::string plan =
        "Plan found:\n1. move(X: box (literal))\n2. move(X: crate (literal))\n"
        "3. ship(X: box (literal))\n4. ship(X: crate (literal))\n";
    const std::size_t found = out.find(plan);
    ASSERT_NE(found, std::string::npos) << out;
    EXPECT_NE(out.find(plan, found + plan.size()), std::string::npos) << out;
    EXPECT_NE(session.err.find("Precondition of action 'lost' does not assign value to variable "
                               "'Y' which is required by action's argument\n"),
              std::string::npos)
        << session.err;
}

// Goal probing rates each candidate by the goal one step later and tries the best first (without
// it the plan would switch a on first); a candidate after which the belief's hard constraint
// fails is never tried.
TEST(PlanningSearch, GoalProbingTriesTheBestRatedCandidateFirst) {
    const char* const program =
        "module room:\n  domains:\n    literal lamp.\n"
        "  relations:\n    off(lamp).\n    on(lamp).\n    broken(lamp).\n"
        "  facts:\n    off(a).\n    off(b).\n    off(c).\nend.\n"
        "beliefs house:\n  constraints:\n    rigid:\n      forall L:lamp (!(broken(L) = true)).\n"
        "  worlds:\n    room.\nend.\n"
        "action switch(L):\n  preconditions:\n    off(L).\n  add:\n    on(L).\n  remove:\n"
        "    off(L).\nend.\n"
        "action smash(L):\n  preconditions:\n    off(L).\n  add:\n    broken(L).\nend.\n"
        "problem light:\n  beliefs: house.\n  actions: smash. switch.\n  goal: on(c)\n"
        "  max_depth: 2\n  heuristics: goal_probing.\nend.\n";
    const SessionOutput session =
        run_session("import \"r.vsk\".\nexecute light.\n", {{"r.vsk", program}});
    EXPECT_NE(session.out.find("Plan found:\n1. switch(L: c (literal))\n\nPlanning took "),
              std::string::npos)
        << session.out << session.err;
}

// A body whose second parallel branch cannot go on is backtracked into the first branch; the
// environments of an enclosing branch stay balanced, so the outer composition still merges.
TEST(CompositeExecution, FailedInnerBranchesKeepTheEnvironmentsBalanced) {
    const char* const program =
        "module yard:\n  domains:\n    literal thing.\n"
        "  relations:\n    here(thing).\n    done(thing).\n"
        "  facts:\n    here(a).\n    here(b).\nend.\n"
        "beliefs site:\n  worlds:\n    yard.\nend.\n"
        "action mark(X):\n  preconditions:\n    here(X).\n  add:\n    done(X).\nend.\n"
        "action never(X):\n  preconditions:\n    done(X) & -here(X).\n  add:\n    done(X).\nend.\n"
        "action inner():\n  composite:\n    mark(X) || never(Y)\nend.\n"
        "action outer():\n  composite:\n    (inner() ; mark(Z)) || mark(W)\nend.\n"
        "problem tidy:\n  beliefs: site.\n  actions: outer.\n  goal: done(a) & done(b)\n"
        "  max_depth: 1\n  heuristics: disallow_failed_preconditions.\nend.\n"
        "problem lenient:\n  beliefs: site.\n  actions: outer.\n  goal: done(a) & done(b)\n"
        "  max_depth: 1\n  heuristics: none.\nend.\n";
    const SessionOutput session =
        run_session("import \"y.vsk\".\nexecute tidy.\nexecute lenient.\nyard.done(X).\n",
                    {{"y.vsk", program}});
    EXPECT_NE(session.out.find("No plan found (planning took "), std::string::npos)
        << session.out << session.err;
    EXPECT_NE(
        session.out.find("Plan found:\n1. outer():\n#>   inner():\n#>     mark(X: a (literal))\n"
                         "#>     never() - failed preconditions\n"),
        std::string::npos)
        << session.out << session.err;
    // The search left the world as it was.
    EXPECT_NE(session.out.find("# == Results ==\n# \nThanks"), std::string::npos) << session.out;
    EXPECT_EQ(session.err, "") << session.err;
}

}  // namespace
}  // namespace Morvel

namespace Morvel {
namespace {

// Two loaded actions share the name a composite body calls (a later import may add one). The
// first has no satisfied precondition and leaves the probe's rating negative, so the second runs
// in search mode inside the probe; a composite action that calls itself never ends.
TEST(CompositeExecution, ProbesAndSelfCallsEndCleanly) {
    const char* const program =
        "module w:\n  domains:\n    literal t.\n  relations:\n    done(t).\n    ready(t).\nend.\n"
        "beliefs b:\n  worlds:\n    w.\nend.\n"
        "action step():\n  preconditions:\n    ready(x).\n  add:\n    done(x).\nend.\n"
        "action twice():\n  composite:\n    step() ; step()\nend.\n"
        "action loop():\n  composite:\n    step() ; loop()\nend.\n"
        "problem probed:\n  beliefs: b.\n  actions: twice.\n  goal: done(x)\n  max_depth: 2\n"
        "  heuristics: goal_probing.\nend.\n"
        "problem forever:\n  beliefs: b.\n  actions: loop.\n  goal: done(x)\n  max_depth: 2\n"
        "  heuristics: none.\nend.\n";
    const char* const later = "action step():\n  add:\n    done(x).\nend.\n";
    const SessionOutput session = run_session(
        "import \"a.vsk\".\nimport \"b.vsk\".\nexecute probed.\nexecute forever.\nexecute "
        "probed.\n",
        {{"a.vsk", program}, {"b.vsk", later}});
    EXPECT_NE(session.err.find("Composite actions nested more than 1000 levels deep in "
                               "composite action loop!\n"),
              std::string::npos)
        << session.err;
    // Both executions of the probed problem end the same way, and the session goes on.
    const std::size_t first = session.out.find("Executing planning for problem probed...\n");
    const std::size_t second =
        session.out.find("Executing planning for problem probed...\n", first + 1);
    ASSERT_NE(second, std::string::npos) << session.out;
    EXPECT_NE(session.out.find("Thanks for using!"), std::string::npos);
}

}  // namespace
}  // namespace Morvel
