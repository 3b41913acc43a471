// Static checks of programs and queries: the first violation and its exact message, the order in
// which checks run, and how a passing program is completed (domain relations, environments,
// default actions, reasoning order).
#include "checker/Checker.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/Exception.h"
#include "base/Output.h"
#include "frontend/Parser.h"
#include "frontend/Program.h"
#include "model/Constraints.h"
#include "model/Domain.h"
#include "model/Expression.h"
#include "model/Fact.h"
#include "model/Relation.h"
#include "model/VariableSpace.h"
#include "modules/Bel.h"
#include "modules/Math.h"
#include "modules/ModuleBelief.h"
#include "modules/Plugin.h"
#include "planning/ModuleProblem.h"
#include "reasoning/ModuleLocal.h"
#include "shell/Application.h"

namespace Morvel {
namespace {

// The interpreter's side of a check: the built-in modules, modules of earlier imports, and a
// checker over that list.
class CheckerTest : public ::testing::Test {
  protected:
    // The checker keeps a pointer to modules_ rather than a copy, so modules pushed here and by
    // load are visible to it. The push order fixes the indices other tests rely on: plugin is 0,
    // math is 1, BEL is 2, and loaded modules start at 3.
    CheckerTest() : checker_(&modules_) {
        modules_.push_back(new Plugin(&space_));
        modules_.push_back(new Math(&space_));
        modules_.push_back(new Bel(&space_, &modules_));
    }

    // modules_ owns every module in it, including those load appends, so each is deleted once
    // here.
    ~CheckerTest() override {
        for (ModuleGeneric* module : modules_) delete module;
    }

    // The program of the text; a syntax error fails the test and gives null.
    Program* parse(const std::string& text) {
        // Both streams are local, so parser diagnostics never reach the console; err is shown only
        // with a failed expectation.
        std::ostringstream out;
        std::ostringstream err;
        Output output(&out, &err);
        std::istringstream in(text);
        Parser parser(&output, &in, nullptr);
        // One call reads one line of input, so the text must hold exactly one program.
        std::unique_ptr<parser_line> line = parser.parse();
        EXPECT_TRUE(line != nullptr) << err.str();
        if (line == nullptr) return nullptr;
        EXPECT_EQ(line->kind, LINE_PROGRAM);
        // The caller gets the program and releases it with discard_program, or piecewise as load
        // does.
        return line->program;
    }

    // The query expression of the text (owned by the caller).
    std::unique_ptr<Expression> parse_query(const std::string& text) {
        std::ostringstream out;
        std::ostringstream err;
        Output output(&out, &err);
        std::istringstream in(text);
        Parser parser(&output, &in, nullptr);
        std::unique_ptr<parser_line> line = parser.parse();
        EXPECT_TRUE(line != nullptr) << err.str();
        if (line == nullptr) return nullptr;
        EXPECT_EQ(line->kind, LINE_QUERY);
        // The expression is taken into a unique_ptr, so the caller owns the query tree and it is
        // freed at scope end.
        return std::unique_ptr<Expression>(line->expression);
    }

    // The message of the first violation, or "" when the check passes.
    template <typename F>
    static std::string message_of(F action) {
        try {
            action();
        } catch (Exception* raised) {
            std::unique_ptr<Exception> owned(raised);
            return owned->get();
        }
        // An empty result means success, so a table case with message "" asserts that the program
        // passes.
        return "";
    }

    std::string check_message(Program* program) {
        return message_of([&] { checker_.check(program); });
    }

    // Checks the text as one program and discards it: the message, or "" when it passes.
    std::string check_text(const std::string& text) {
        Program* program = parse(text);
        // The marker cannot equal any checker message, so a syntax error always fails the
        // comparison.
        if (program == nullptr) return "<syntax error>";
        const std::string message = check_message(program);
        // The program is discarded whether the check passed or threw.
        discard_program(program);
        return message;
    }

    // Checks and "loads" a program of local, group and belief modules the way an import does:
    // its modules join the interpreter's list in reasoning order.
    void load(const std::string& text) {
        Program* program = parse(text);
        ASSERT_NE(program, nullptr);
        const std::string message = check_message(program);
        ASSERT_EQ(message, "");
        // After a passing check, get_order lists every module in reasoning order. Appending them
        // hands ownership to modules_, and later programs see them as already declared in the
        // interpreter.
        for (ModuleGeneric* module : *program->get_order()) modules_.push_back(module);
        // Equal sizes mean every module entered the order once, so none is lost or deleted twice.
        // Programs with actions or problems would not pass here, since those are left out of the
        // order.
        ASSERT_EQ(program->get_order()->size(), program->get_modules()->size());
        // Only the two vectors and the Program shell are freed; the modules themselves now belong
        // to modules_.
        delete program->get_modules();
        delete program->get_order();
        delete program;
    }

    static std::vector<std::string> names_of(const std::vector<ModuleGeneric*>& modules) {
        std::vector<std::string> names;
        for (const ModuleGeneric* module : modules) names.push_back(module->get_name());
        return names;
    }

    // Declaration order is initialisation order: space_ and modules_ must exist before checker_
    // takes the list's address, and the constructor body then fills the list.
    VariableSpace space_;
    std::vector<ModuleGeneric*> modules_;
    Checker checker_;
};

// A case names a program, and the exact message its check must raise, or "" when it must pass.
struct FailureCase {
    const char* name;
    const char* program;
    const char* message;
};

// Printing only the name keeps gtest's failure output readable instead of dumping the raw fields.
std::ostream& operator<<(std::ostream& out, const FailureCase& c) {
    return out << c.name;
}

// Both the message table and the order table instantiate this one suite with the same fixture.
class CheckerFailure : public CheckerTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(CheckerFailure, ReportsTheFirstViolationVerbatim) {
    // Comparison is verbatim, so punctuation and the trailing newline of each message are pinned.
    EXPECT_EQ(check_text(GetParam().program), GetParam().message);
}

// A world and a belief over it, shared by the planning cases.
#define PLANNING_WORLD                                                     \
    "module w: domains: integer n. relations: at(n). name(literal). end. " \
    "beliefs b: worlds: w. end. "

// Every message of the program, module, rule, fact, constraint, composite and graph checks that a
// parsed program can reach, each once.
const FailureCase kMessages[] = {
    {"DuplicateModuleInProgram", "module a: relations: end. module a: relations: end.",
     "Module a declared more than once in program!\n"},
    {"GroupMemberMissing", "group g: relations: members: nowhere. end.",
     "Cannot find module nowhere!\n"},
    {"LocalModuleNamedLikeBuiltin", "module math: relations: end.",
     "Module math already declared in interpreter!\n"},
    {"GroupNamedLikeBuiltin", "module w: relations: end. group plugin: relations: members: w. end.",
     "Module plugin already declared in interpreter!\n"},
    {"BeliefNamedLikeBuiltin", "module w: relations: end. beliefs math: worlds: w. end.",
     "Module math already declared in interpreter!\n"},
    {"BeliefWorldNotLocal",
     "module w: relations: end. group g: relations: members: w. end. "
     "beliefs b: worlds: w. g. end.",
     "Member module g of belief b is not a pure Vesk module (a local module)!\n"},
    {"BeliefWorldTypesDiffer",
     "module w1: domains: literal d. relations: end. "
     "module w2: domains: integer d. relations: end. beliefs b: worlds: w1. w2. end.",
     "Mismatch of types for domain 'd' among worlds of belief 'b'. Domains should have the same "
     "type among worlds.\n"},
    {"EnvironmentMissing",
     PLANNING_WORLD "action go(X): preconditions: at(X). end. "
                    "problem p: beliefs: nobody. actions: go. goal: b.at(1) max_depth: 1 "
                    "heuristics: none. end.",
     "Belief module 'nobody' used in problem 'p' does not exist!\n"},
    {"EnvironmentIsAction",
     PLANNING_WORLD "action go(X): preconditions: at(X). end. "
                    "problem p: beliefs: go. actions: go. goal: b.at(1) max_depth: 1 "
                    "heuristics: none. end.",
     "Module 'go' used as planning environment in problem 'p' is not a query-able module "
     "(actions and problems cannot be queried)!\n"},
    {"EnvironmentIsProblem",
     PLANNING_WORLD "action go(X): preconditions: at(X). end. "
                    "problem p: beliefs: p. actions: go. goal: b.at(1) max_depth: 1 "
                    "heuristics: none. end.",
     "Module 'p' used as planning environment in problem 'p' is not a query-able module "
     "(actions and problems cannot be queried)!\n"},
    {"EnvironmentNotBelief",
     PLANNING_WORLD "action go(X): preconditions: at(X). end. "
                    "problem p: beliefs: w. actions: go. goal: b.at(1) max_depth: 1 "
                    "heuristics: none. end.",
     "Tried to add a non-belief module 'w' to a planning problem. This is currently not "
     "allowed.\n"},
    {"ActionMissing",
     PLANNING_WORLD "problem p: beliefs: b. actions: fly. goal: b.at(1) max_depth: 1 "
                    "heuristics: none. end.",
     "Action 'fly' used in problem 'p' does not exist!\n"},
    {"ActionIsNoAction",
     PLANNING_WORLD "problem p: beliefs: b. actions: w. goal: b.at(1) max_depth: 1 "
                    "heuristics: none. end.",
     "Module 'w' used as action in problem 'p' is not an action-type module!\n"},
    {"DomainTwiceInLocalModule", "module m: domains: literal a. literal a. relations: end.",
     "Domain a in module m is declared more than one time!\n"},
    {"RelationTwice", "module m: relations: p(integer). p(literal). end.",
     "Relation p in module m is declared more than one time!\n"},
    {"RelationTwiceInGroup",
     "module w: relations: p(integer). end. "
     "group g: relations: p(integer). p(integer). members: w. end.",
     "Relation p in module g is declared more than one time!\n"},
    {"UnknownDomain", "module m: relations: p(person). end.",
     "Unknown domain person in relation p in module m!\n"},
    {"DomainNamedLikeRelation", "module m: domains: literal p. relations: p(p). end.",
     "Domain p in module m has the same name as one of the relations in this module! Please use "
     "distinct names for relations and domains within one module.\n"},
    {"GroupMemberLacksRelation",
     "module w: relations: q(integer). end. group g: relations: p(integer). members: w. end.",
     "Relation p not found in module w!\nRequired by group g.\n"},
    {"FactArity", "module m: relations: p(literal). facts: p(a, b). end.",
     "Wrong number of parameters specified in module m for relation p from module m!\n"},
    {"FactConstantType", "module m: domains: integer n. relations: p(n). facts: p(a). end.",
     "Error in modue m. Parameter number 1 should have type integer not literal in relation p "
     "from module m!\n"},
    {"FactUnknownRelation", "module m: relations: p(literal). facts: q(a). end.",
     "Relation q not found in module m!\n"},
    {"RuleVariableWithTwoTypes",
     "module m: relations: p(integer). q(literal). r(integer). rules: r(X) :- p(X), q(X). end.",
     "Variable X was previously declared as integer (now in module m is literal) in relation q "
     "from module m!\n"},
    {"RuleHeadArity", "module m: relations: p(integer). r(integer). rules: r(X, Y) :- p(X). end.",
     "Wrong number of parameters passed for relation r in module m!\n"},
    {"RuleSetQueryOnOwnModule",
     "module m: relations: p(integer). r(integer). rules: r(X) :- p(X) in {true}. end.",
     "Fact m.p with a set query (in {...}) is asking for a relation within its module!\n"},
    {"RuleHeadVariableMissingFromBranch",
     "module m: relations: p(integer). q(integer). r(integer). rules: r(X) :- p(X) | q(Y). end.",
     "Variable 'X' defined in rule's 'r' head in module 'm' is not defined in one of the "
     "OR-branches in body!\n"},
    {"RuleLiteralOfUnknownModule", "module m: relations: r(integer). rules: r(X) :- z.p(X). end.",
     "Cannot find module z!\n"},
    {"ConstraintRebindsVariable",
     "module m: constraints: rigid: forall X:d (exists X:d (p(X))). "
     "domains: literal d. relations: p(d). end.",
     "Variable 'X' used multiple times (possibly redeclared) in hard constraint of module 'm'!\n"},
    {"ConstraintUnknownDomain",
     "module m: constraints: flexible: forall X:nowhere (p(X)). relations: p(integer). end.",
     "Domain 'nowhere' used in soft constraint of module 'm' does not exist in that module!\n"},
    {"ConstraintUnknownModule", "module m: constraints: rigid: z.p(a). relations: p(literal). end.",
     "Module 'z' used in hard constraint of module 'm' does not exist!\n"},
    {"BeliefConstraintNoWorldDeclares",
     "module w: relations: p(integer). end. "
     "beliefs b: constraints: rigid: q(1). worlds: w. end.",
     "None of the worlds in belief 'b' declare relation 'q'! Referencing this relations cannot "
     "be therefore type-checked and executed.\n"},
    {"BeliefConstraintWorldsDisagree",
     "module w1: relations: p(integer). end. module w2: relations: p(literal). end. "
     "beliefs b: constraints: rigid: p(1). worlds: w1. w2. end.",
     "Ambigous reference to relation 'p' located in belief 'b'! E.g. declarations from worlds w1 "
     "and w2 differ!\n"},
    {"CompositeCallsNonAction",
     PLANNING_WORLD "action both(): composite: w() end. "
                    "problem p: beliefs: b. actions: both. goal: b.at(1) max_depth: 1 "
                    "heuristics: none. end.",
     "Module 'w' not being an action used in composite expression in action both\n"},
    {"CompositeArgumentCount",
     PLANNING_WORLD "action go(X): preconditions: at(X). end. "
                    "action both(): composite: go() end. "
                    "problem p: beliefs: b. actions: both. goal: b.at(1) max_depth: 1 "
                    "heuristics: none. end.",
     "Action 'go' expects 1 arguments but 0 given - in composite expression of action both\n"},
    {"CompositeConjunction",
     PLANNING_WORLD "action go(X): preconditions: at(X). end. "
                    "action both(): composite: go(1), go(2) end. "
                    "problem p: beliefs: b. actions: both. goal: b.at(1) max_depth: 1 "
                    "heuristics: none. end.",
     "Allowed relations between actions in composite expression are '||', ';' and '=>'. "
     "Unexpected operator found in composite action both"},
    {"BeliefWorldMissing", "beliefs b: worlds: ghost. end.",
     "Module ghost from b's members list does not exist!\n"},
    {"TwoModulesUseEachOther",
     "module a: relations: p(integer). rules: p(X) :- b.q(X). end. "
     "module b: relations: q(integer). rules: q(X) :- a.p(X). end.",
     "Cycle in module calls (a b are in cycles)!\n"},
};

// The name generator gives each instance its case name, so a failure reads
// Messages/CheckerFailure.ReportsTheFirstViolationVerbatim/FactArity. Names must be unique, valid
// identifiers within the instantiation.
INSTANTIATE_TEST_SUITE_P(Messages, CheckerFailure, ::testing::ValuesIn(kMessages),
                         [](const auto& info) { return std::string(info.param.name); });

// Which violation comes first when a program holds several.
const FailureCase kOrder[] = {
    // Names are compared before any module is checked.
    {"DuplicateActionsBeforeModuleChecks",
     "module math: relations: end. action go(): end. action go(): end.",
     "Module go declared more than once in program!\n"},
    // Worlds are resolved before names are compared.
    {"WorldTypesBeforeDuplicateNames",
     "module w1: domains: literal d. relations: end. "
     "module w2: domains: integer d. relations: end. beliefs b: worlds: w1. w2. end. "
     "module w1: relations: end.",
     "Mismatch of types for domain 'd' among worlds of belief 'b'. Domains should have the same "
     "type among worlds.\n"},
    {"ClashWithInterpreterBeforeDomains",
     "module math: domains: literal a. literal a. relations: end.",
     "Module math already declared in interpreter!\n"},
    // Domains twice would also clash with the first domain relation; duplicates come first.
    {"DuplicateDomainBeforeDomainRelationClash",
     "module m: domains: literal a. literal a. relations: a(a). end.",
     "Domain a in module m is declared more than one time!\n"},
    {"RelationsInDeclarationOrder", "module m: relations: p(person). q(integer). q(integer). end.",
     "Unknown domain person in relation p in module m!\n"},
    {"RulesBeforeFacts",
     "module m: relations: p(integer). r(integer). rules: r(X) :- p(X, X). facts: p(a). end.",
     "Wrong number of parameters specified in module m for relation p from module m!\n"},
    {"FactsBeforeConstraints",
     "module m: constraints: rigid: z.p(a). relations: p(integer). facts: p(a). end.",
     "Error in modue m. Parameter number 1 should have type integer not literal in relation p "
     "from module m!\n"},
    {"SoftConstraintsBeforeHard",
     "module m: constraints: rigid: z.p(a). flexible: y.p(a). relations: p(literal). end.",
     "Module 'y' used in soft constraint of module 'm' does not exist!\n"},
    {"ModulesInDeclarationOrder",
     "module m: relations: p(integer). facts: p(a). end. module math: relations: end.",
     "Error in modue m. Parameter number 1 should have type integer not literal in relation p "
     "from module m!\n"},
    // The graph is built only after every module has passed its checks.
    {"GraphAfterModuleChecks",
     "beliefs b: worlds: ghost. end. module m: relations: p(integer). facts: p(a). end.",
     "Error in modue m. Parameter number 1 should have type integer not literal in relation p "
     "from module m!\n"},
    // A disjunction's sides type their variables separately.
    {"DisjunctionSidesIndependentInConstraints",
     "module m: constraints: rigid: p(X) | q(X), q(X). "
     "relations: p(integer). q(literal). end.",
     ""},
    {"ConjunctionSharesTypesInConstraints",
     "module m: constraints: rigid: p(X), q(X). relations: p(integer). q(literal). end.",
     "Variable X was previously declared as integer (now in module hard constraint is literal) "
     "in relation q from module m!\n"},
    // Preconditions type the variables of the add and remove rules.
    {"PreconditionTypesReachActionRules",
     PLANNING_WORLD "action go(X): preconditions: at(X). add: name(Y) :- name(X). end. "
                    "problem p: beliefs: b. actions: go. goal: b.at(1) max_depth: 1 "
                    "heuristics: none. end.",
     "Variable X was previously declared as integer (now in module go (action) is literal) in "
     "relation name from module b!\n"},
    {"ActionRuleHeadVariableNeedsBody",
     PLANNING_WORLD "action go(X): preconditions: at(X). add: name(Y) :- at(X). end. "
                    "problem p: beliefs: b. actions: go. goal: b.at(1) max_depth: 1 "
                    "heuristics: none. end.",
     "Variable 'Y' defined in rule's 'name' head in module 'go (action)' is not defined in one "
     "of the OR-branches in body!\n"},
    {"CompositeConditionCheckedLikePreconditions",
     PLANNING_WORLD "action go(X): preconditions: at(X). end. "
                    "action both(): composite: at(a) => go(1) / go(2) end. "
                    "problem p: beliefs: b. actions: both. goal: b.at(1) max_depth: 1 "
                    "heuristics: none. end.",
     "Error in modue 'both' (action's preconditions). Parameter number 1 should have type "
     "integer not literal in relation at from module b!\n"},
    // Inside a belief literal only what both sides of a disjunction use is bound.
    {"BelDisjunctionBindsCommonVariables",
     "module w: relations: p(integer). q(integer). end. "
     "module m: relations: r(integer). rules: r(X) :- Bel[w](p(X) | q(X)). end.",
     ""},
    {"BelDisjunctionOneSidedBindsNothing",
     "module w: relations: p(integer). q(integer). end. "
     "module m: relations: r(integer). rules: r(X) :- Bel[w](p(X) | q(Y)). end.",
     "Variable 'X' defined in rule's 'r' head in module 'm' is not defined in one of the "
     "OR-branches in body!\n"},
    // A belief literal is checked against every world it names.
    {"BelCheckedInEveryWorld",
     "module w1: relations: p(integer). end. module w2: relations: q(integer). end. "
     "module m: relations: r(integer). rules: r(X) :- Bel[w1 as w2](p(X)). end.",
     "Relation p not found in module w2!\n"},
    {"CycleListsModulesUsingTheCycle",
     "module c: relations: s(integer). rules: s(X) :- a.p(X). end. "
     "module a: relations: p(integer). rules: p(X) :- b.q(X). end. "
     "module b: relations: q(integer). rules: q(X) :- a.p(X). end. "
     "module free: relations: t(integer). end.",
     "Cycle in module calls (c a b are in cycles)!\n"},
    {"GroupMemberOfItselfIsACycle", "group g: relations: members: g. end.",
     "Cycle in module calls (g are in cycles)!\n"},
    {"BelLiteralInRuleDependsOnItsWorlds",
     "module a: relations: p(integer). rules: p(X) :- Bel[b as c](q(X)). end. "
     "module b: relations: q(integer). rules: q(X) :- a.p(X). end. "
     "module c: relations: q(integer). end.",
     "Cycle in module calls (a b are in cycles)!\n"},
};

// The Order cases are named the same way; several expect "" and so check that a program passes.
INSTANTIATE_TEST_SUITE_P(Order, CheckerFailure, ::testing::ValuesIn(kOrder),
                         [](const auto& info) { return std::string(info.param.name); });

// A term over p(a) addressed to the module, built by hand for what the grammar cannot write.
Expression* term_of_p(const std::string& module) {
    // The fact is addressed to the given module, relation p, with the single literal argument a.
    // The empty module name in one test is the only way to get a term with no module, since
    // parsing always fills it in.
    auto* fact =
        new Fact(module, "p", new std::vector<Value*>{new Value(std::string("a"))}, true, false);
    // A term node has no child expressions; it only wraps its fact.
    return new Expression(TERM_EXPR, nullptr, nullptr, fact);
}

// The grammar writes no parallel composition inside a constraint, so one is appended to m's hard
// constraints after parsing. The check must reject it by operator kind, whatever its operands
// hold.
TEST_F(CheckerTest, ConstraintWithACompositionOfActionsIsRejected) {
    Program* program = parse("module m: constraints: rigid: p(a). relations: p(literal). end.");
    ASSERT_NE(program, nullptr);
    // The program's first and only module is the local module m, so the cast is sound here.
    auto* module = static_cast<ModuleLocal*>((*program->get_modules())[0]);
    module->get_constraints()->get_hard_constraints()->push_back(
        new Expression(PARALLEL_EXPR, term_of_p("m"), term_of_p("m"), nullptr));
    EXPECT_EQ(check_message(program), "Unexpected operand used in hard constraint/n");
    discard_program(program);
}

TEST_F(CheckerTest, ConstraintLiteralTheGraphCannotResolveIsReported) {
    // A literal without a module passes the constraint check (it means the owning module) but
    // names no module for the dependency graph; parsed programs always fill the name in.
    Program* program = parse("module m: constraints: rigid: p(a). relations: p(literal). end.");
    ASSERT_NE(program, nullptr);
    auto* module = static_cast<ModuleLocal*>((*program->get_modules())[0]);
    module->get_constraints()->get_hard_constraints()->push_back(term_of_p(""));
    EXPECT_EQ(check_message(program), "Module '' used in hard of module 'm' does not exist!\n");
    discard_program(program);
}

TEST_F(CheckerTest, LocalModuleGetsOneRelationPerDomainAfterItsOwn) {
    // The check appends one relation per domain, after the module's own relations. First come the
    // declared domains, then one per built-in type in a fixed order, each owned by the module.
    Program* program = parse("module m: domains: literal person. relations: p(person). end.");
    ASSERT_NE(program, nullptr);
    ASSERT_EQ(check_message(program), "");
    auto* module = static_cast<ModuleLocal*>((*program->get_modules())[0]);
    std::vector<std::string> printed;
    for (const Relation* relation : *module->get_relations()) {
        printed.push_back(relation->print());
        EXPECT_EQ(relation->get_module(), "m");
    }
    // Tracing p(person) gives p first, then person for the declared domain, then integer through
    // logic. A declared domain prints with its base type in parentheses.
    const std::vector<std::string> expected = {
        "p(person (literal)).", "person(person (literal)).", "integer(integer).",
        "real(real).",          "string(string).",           "literal(literal).",
        "date(date).",          "date_time(date_time).",     "logic(logic).",
    };
    EXPECT_EQ(printed, expected);
    discard_program(program);
}

TEST_F(CheckerTest, DomainRelationsMakeDomainsUsableInRules) {
    // The rule's body person(X) resolves only because the check added the domain relation person
    // to m.
    EXPECT_EQ(check_text("module m: domains: literal person. relations: p(person). "
                         "rules: p(X) :- person(X). end."),
              "");
}

TEST_F(CheckerTest, ReasoningOrderIsWaveByWaveInDeclarationOrder) {
    // Dependencies here: a needs c through c.r, d needs a, g has member b, and bb has world c. The
    // Bel[a] literal in bb adds no edge, and neither do b's calls to math or to itself.
    Program* program = parse(
        "module a: relations: p(integer). rules: p(X) :- c.r(X). end. "
        "module b: relations: q(integer). rules: q(X) :- math.lt(X, 5), q(X). end. "
        "module c: relations: r(integer). end. "
        "module d: relations: s(integer). rules: s(X) :- a.p(X). end. "
        "group g: relations: q(integer). members: b. end. "
        "beliefs bb: constraints: rigid: Bel[a](p(1)). worlds: c. end. "
        "action go(): end.");
    ASSERT_NE(program, nullptr);
    ASSERT_EQ(check_message(program), "");
    ASSERT_NE(program->get_order(), nullptr);
    // b and c have no dependencies (built-in modules and own relations add none); releasing b
    // readies g, releasing c readies a and bb (whose belief literal on a adds nothing), and
    // releasing a readies d.
    const std::vector<std::string> expected = {"b", "c", "g", "a", "bb", "d"};
    // The action go is absent: actions take no place in the reasoning order.
    EXPECT_EQ(names_of(*program->get_order()), expected);
    discard_program(program);
}

TEST_F(CheckerTest, ProgramOfActionsOnlyGetsAnEmptyOrder) {
    // With no module to order, the order still comes back as a vector, only empty.
    Program* program = parse("action go(): end. action stay(): end.");
    ASSERT_NE(program, nullptr);
    ASSERT_EQ(check_message(program), "");
    ASSERT_NE(program->get_order(), nullptr);
    EXPECT_TRUE(program->get_order()->empty());
    discard_program(program);
}

TEST_F(CheckerTest, BeliefResolvesItsWorldsAndMergesTheirDomains) {
    Program* program = parse(
        "module w1: domains: literal person. relations: p(person). end. "
        "module w2: domains: literal person. integer age. relations: p(person). end. "
        "beliefs b: constraints: rigid: forall X:person (p(X)). worlds: w1. w2. end.");
    ASSERT_NE(program, nullptr);
    ASSERT_EQ(check_message(program), "");
    // The belief is the third declared module.
    auto* belief = static_cast<ModuleBelief*>((*program->get_modules())[2]);
    // The built-in modules are members of every belief, to answer their literals.
    EXPECT_EQ(names_of(*belief->get_member_modules()),
              (std::vector<std::string>{"w1", "w2", "plugin", "math", "BEL"}));
    std::vector<std::string> domains;
    for (const Domain* domain : *belief->get_domains()) domains.push_back(domain->print());
    // The domains merge across worlds. w1's person and the built-in types come first, and w2 adds
    // only age, because its person has the same type and is not repeated.
    const std::vector<std::string> expected = {
        "person (literal)", "integer", "real",          "string", "literal", "date",
        "date_time",        "logic",   "age (integer)",
    };
    EXPECT_EQ(domains, expected);
    // The belief follows both of its worlds in the order.
    EXPECT_EQ(names_of(*program->get_order()), (std::vector<std::string>{"w1", "w2", "b"}));
    discard_program(program);
}

TEST_F(CheckerTest, ProblemGetsItsEnvironmentsAttached) {
    Program* program = parse(PLANNING_WORLD
                             "beliefs b2: worlds: w. end. "
                             "action go(X): preconditions: at(X). add: at(X) :- at(X). "
                             "remove: name(a) :- at(X). end. "
                             "problem p: beliefs: b. b2. actions: go. goal: b.at(1) max_depth: 2 "
                             "heuristics: none. end.");
    ASSERT_NE(program, nullptr);
    ASSERT_EQ(check_message(program), "");
    // back() is p, the last module the program declares.
    auto* problem = static_cast<ModuleProblem*>(program->get_modules()->back());
    // The environment names resolve to the belief modules in the order the problem lists them.
    EXPECT_EQ(names_of(*problem->get_belief_modules()), (std::vector<std::string>{"b", "b2"}));
    // Only w and the two beliefs are ordered; the action and the problem are not.
    EXPECT_EQ(names_of(*program->get_order()), (std::vector<std::string>{"w", "b", "b2"}));
    discard_program(program);
}

TEST_F(CheckerTest, ProblemWithoutActionsGetsEveryActionOfItsProgram) {
    // The grammar always lists actions, so the problem is built by hand.
    Program* program = parse(PLANNING_WORLD
                             "action go(X): preconditions: at(X). end. "
                             "action stay(): end.");
    ASSERT_NE(program, nullptr);
    // The problem names belief b and an empty action list, with no goal, depth 1 and heuristics
    // none. The check fills the empty list with the program's actions in declaration order.
    auto* problem =
        new ModuleProblem("p", new std::vector<std::string>{"b"}, new std::vector<std::string>(),
                          nullptr, 1, new std::vector<std::string>{"none"});
    program->get_modules()->push_back(problem);
    ASSERT_EQ(check_message(program), "");
    EXPECT_EQ(*problem->get_actions(), (std::vector<std::string>{"go", "stay"}));
    discard_program(program);
}

TEST_F(CheckerTest, ImportingTheSameProgramTwiceFailsOnItsFirstModule) {
    const std::string text =
        "module base: relations: p(integer). end. "
        "group gg: relations: p(integer). members: base. end.";
    load(text);
    // base and gg both clash with the loaded copies, but the message names only base, the first
    // module in declaration order.
    EXPECT_EQ(check_text(text), "Module base already declared in interpreter!\n");
}

TEST_F(CheckerTest, ModulesOfEarlierImportsResolveWithoutDependencies) {
    // Loading puts a local module, a group and a belief into the interpreter, so the new program
    // can name all three kinds.
    load(
        "module base: relations: p(integer). end. "
        "group gg: relations: p(integer). members: base. end. "
        "beliefs bb: worlds: base. end.");
    Program* program = parse(
        "module m: constraints: rigid: base.p(1). relations: q(integer). "
        "rules: q(X) :- base.p(X), gg.p(X), Bel[base](p(X)). end. "
        "beliefs b: worlds: base. m. end. "
        "group g: relations: p(integer). members: gg. base. end. "
        "module n: relations: r(integer). rules: r(X) :- bb.p(X). end.");
    ASSERT_NE(program, nullptr);
    ASSERT_EQ(check_message(program), "");
    // Only b depends on a module of this program (m); everything else has reasoned already.
    EXPECT_EQ(names_of(*program->get_order()), (std::vector<std::string>{"m", "g", "n", "b"}));
    discard_program(program);
}

TEST_F(CheckerTest, LookupSeesTheProgramOnlyWhileItIsChecked) {
    load("module base: relations: p(integer). end.");
    // The plain lookup finds built-in modules and loaded modules alike, at their places in
    // modules_.
    EXPECT_EQ(checker_.get_pointer_to_module("math", false), modules_[1]);
    EXPECT_EQ(checker_.get_pointer_to_module("base", false), modules_[3]);
    // The graph lookup passes loaded local modules over.
    EXPECT_EQ(message_of([&] { checker_.get_pointer_to_module("base", true); }),
              "Cannot find module base!\n");
    // BEL is built in rather than loaded, so the graph lookup still finds it.
    EXPECT_EQ(checker_.get_pointer_to_module("BEL", true), modules_[2]);

    // fresh is checked before the clash with math is found, so it was visible to the checker for a
    // moment.
    EXPECT_EQ(check_text("module fresh: relations: p(integer). end. module math: relations: end."),
              "Module math already declared in interpreter!\n");
    // The failed program is gone; had the checker kept it, this would read freed memory.
    EXPECT_EQ(message_of([&] { checker_.get_pointer_to_module("fresh", false); }),
              "Cannot find module fresh!\n");
}

TEST_F(CheckerTest, CheckerFollowsTheModuleListItIsGiven) {
    std::vector<ModuleGeneric*> empty;
    // The checker reads whatever list it was last given. With an empty list math no longer
    // clashes, which shows the built-in names come from the list and not from the checker itself.
    checker_.set_modules(&empty);
    EXPECT_EQ(check_text("module math: relations: end."), "");
    // The fixture's list is restored before empty goes out of scope, so the checker is not left
    // pointing at a dead vector.
    checker_.set_modules(&modules_);
    EXPECT_EQ(check_text("module math: relations: end."),
              "Module math already declared in interpreter!\n");
}

// A belief's relations come from its worlds: the checker types every literal addressed to a belief
// through this lookup. Worlds may be beliefs themselves, name each other or the belief itself, and
// a world that cannot answer (it lacks the relation, or its own worlds disagree) is left out.
TEST_F(CheckerTest, BeliefRelationComesFromTheWorldsThatAnswer) {
    Program* program = parse(
        "module w1: relations: p(integer). q(integer). end. "
        "module w2: relations: p(integer). q(literal). end. "
        "module w3: relations: s(integer). end. "
        "beliefs inner: worlds: w3. end. "
        "beliefs outer: worlds: w1. inner. outer. end. "
        "beliefs both: worlds: w1. w2. end. "
        "beliefs over_both: worlds: both. w3. end. "
        "beliefs ring_a: worlds: ring_b. w1. end. "
        "beliefs ring_b: worlds: ring_a. end.");
    ASSERT_NE(program, nullptr);
    // The program is never checked here. Instead every belief gets a module list of the built-in
    // modules plus this program's modules, so its worlds can be found by name.
    std::vector<ModuleGeneric*> all = modules_;
    all.insert(all.end(), program->get_modules()->begin(), program->get_modules()->end());
    for (ModuleGeneric* module : all) {
        // Only beliefs consult the list when looking up relations, so only they need it.
        if (module->get_module_type() == MODULE_BELIEF_T) module->set_modules(&all);
    }
    auto belief = [&](const std::string& name) {
        return static_cast<ModuleBelief*>(find_named(all, name));
    };
    struct {
        const char* belief;
        const char* relation;
        // The outcome is either the module owning the relation found or the whole message thrown,
        // compared as one string.
        const char* outcome;  // the module of the relation found, or the message
    } const cases[] = {
        {"outer", "p", "w1"},
        {"outer", "s", "w3"},     // through the belief world inner
        {"outer", "lt", "math"},  // every belief also has the built-in modules as worlds
        {"outer", "zz",
         "None of the worlds in belief 'outer' declare relation 'zz'! Referencing this relations "
         "cannot be therefore type-checked and executed.\n"},
        {"both", "p", "w1"},  // equal declarations: the first world's
        {"both", "q",
         "Ambigous reference to relation 'q' located in belief 'both'! E.g. declarations from "
         "worlds w1 and w2 differ!\n"},
        {"over_both", "p", "w1"},
        // both cannot answer for q, so it is left out rather than its message passed on.
        {"over_both", "q",
         "None of the worlds in belief 'over_both' declare relation 'q'! Referencing this "
         "relations cannot be therefore type-checked and executed.\n"},
        {"ring_a", "p", "w1"},
        {"ring_b", "p", "w1"},  // ring_a answers from w1; asking back to ring_b ends there
        {"ring_b", "s",
         "None of the worlds in belief 'ring_b' declare relation 's'! Referencing this relations "
         "cannot be therefore type-checked and executed.\n"},
    };
    // Twice over, so that a lookup left marked as running would show on the second round.
    for (int round = 0; round < 2; ++round) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.belief) + "." + c.relation + " round " +
                         std::to_string(round));
            ModuleBelief* module = belief(c.belief);
            ASSERT_NE(module, nullptr);
            Relation* found = nullptr;
            // found stays null when get_relation throws, so the comparison then falls back to the
            // message.
            const std::string message =
                message_of([&] { found = module->get_relation(c.relation); });
            EXPECT_EQ(found != nullptr ? found->get_module() : message, c.outcome);
            // The lookup that cannot fail agrees: the same relation, or null where one throws.
            EXPECT_EQ(module->find_relation(c.relation), found);
        }
    }
    discard_program(program);
}

struct QueryCase {
    const char* name;
    const char* query;
    const char* message;
};

std::ostream& operator<<(std::ostream& out, const QueryCase& c) {
    return out << c.name;
}

class CheckerQuery : public CheckerTest, public ::testing::WithParamInterface<QueryCase> {};

TEST_P(CheckerQuery, ChecksAgainstLoadedModules) {
    // m's p takes n, an integer domain, and w's p takes integer, so a belief over both worlds
    // agrees on p while q exists only in m.
    load(
        "module m: domains: integer n. relations: p(n). q(literal). end. "
        "module w: relations: p(integer). end.");
    std::unique_ptr<Expression> query = parse_query(GetParam().query);
    ASSERT_NE(query, nullptr);
    // check_expression checks a query against the modules in modules_, here the built-in modules
    // plus m and w.
    EXPECT_EQ(message_of([&] { checker_.check_expression(query.get()); }), GetParam().message);
}

// Quantified queries are refused because no module supplies the domain n. A belief literal is
// checked under module BEL, which is why that message names BEL, and a module-less literal is
// refused outright.
const QueryCase kQueries[] = {
    {"Plain", "m.p(X).", ""},
    // Each literal has a table of its own.
    {"VariableTypesPerLiteral", "m.p(X), m.q(X).", ""},
    {"NegationAndDisjunction", "-m.p(1) | m.q(a) -> m.p(X).", ""},
    {"BeliefLiteral", "Bel[m as w](p(X)).", ""},
    {"WorldQuery", "(m as w).(p(1)).", ""},
    {"BeliefLiteralWrongType", "Bel[m](p(a)).",
     "Error in modue BEL. Parameter number 1 should have type integer not literal in relation p "
     "from module m!\n"},
    {"Quantifier", "forall X:n (m.p(X)).",
     "Quantified expression found without module context. This is not allowed due to a lack of "
     "possibility of domain validation.\n"},
    {"QuantifierInsideConjunction", "m.p(1), exists X:n (m.p(X)).",
     "Quantified expression found without module context. This is not allowed due to a lack of "
     "possibility of domain validation.\n"},
    {"NoModule", "p(1).", "Empty module reference found in the query! This is not permitted.\n"},
    {"UnknownModule", "z.p(1).", "Cannot find module z!\n"},
    {"UnknownRelation", "m.r(1).", "Relation r not found in module m!\n"},
    {"Arity", "m.p(1, 2).",
     "Wrong number of parameters specified in module m for relation p from module m!\n"},
    {"ConstantType", "m.q(1).",
     "Error in modue m. Parameter number 1 should have type literal not integer in relation q "
     "from module m!\n"},
};

INSTANTIATE_TEST_SUITE_P(Queries, CheckerQuery, ::testing::ValuesIn(kQueries),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CheckerTest, QueryCheckGivesEveryNodeTheModuleOfTheRoot) {
    load("module m: relations: p(integer). end.");
    // The root is a conjunction of m.p(1) with the negated belief literal, so the negation is its
    // right child.
    std::unique_ptr<Expression> query = parse_query("m.p(1), -Bel[m](p(1)).");
    ASSERT_NE(query, nullptr);
    Expression* negation = query->get_right_expression();
    // Before the check, the parsed belief literal carries the module BEL.
    ASSERT_EQ(negation->get_left_expression()->get_module(), "BEL");
    // Checking rewrites the tree in place, giving every node the root's module. The conjunction
    // root has none, so both the negation and its child end as "".
    checker_.check_expression(query.get());
    EXPECT_EQ(negation->get_module(), "");
    EXPECT_EQ(negation->get_left_expression()->get_module(), "");
}

}  // namespace
}  // namespace Morvel
