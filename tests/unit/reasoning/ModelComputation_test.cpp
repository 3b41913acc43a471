// The door through which local modules' models are computed: which obstacles a module meets, and
// which paths they leave open.
#include "reasoning/ModelComputation.h"

#include <string>
#include <vector>

#include "base/Debug.h"
#include "reasoning/LocalProgram.h"

namespace Morvel {

namespace {

// Fixture over LocalProgramTest, whose load and load_one supply the modules. door builds a new
// ModelComputation over a module's model store on each call, so the trace test can build one after
// it switches each trace on.
class ModelComputationTest : public LocalProgramTest {
  protected:
    ModelComputation door(ModuleLocal* module) { return ModelComputation(*module->model_store()); }
};

// A module over one domain with the given sections after its relations p(d) and q(d).
std::string module_with(const std::string& name, const std::string& sections) {
    return "module " + name +
           ":\n  domains:\n    literal d.\n  relations:\n    p(d).\n    q(d).\n" + sections +
           "  facts:\n    p(a).\nend.\n";
}

// Each case lists the obstacles the last loaded module should meet and which of ENGINE, DEFERRED
// and CACHE stay open; PLAIN is expected open in every case. For example, m4's rule reads m3.q,
// which gives only READS_BEYOND_ITSELF and closes only CACHE. A rule reading math.lt meets no
// obstacle at all. Constraints set two bits and close every path but PLAIN.
TEST_F(ModelComputationTest, EachObstacleClosesThePathsThatCannotMeetIt) {
    struct Case {
        const char* name;
        std::string program;
        Obstacles expected;
        bool engine;
        bool deferred;
        bool cache;
    };
    const std::vector<Case> cases = {
        {"own rules only", module_with("m1", "  rules:\n    q(X) :- p(X).\n"), 0, true, true, true},
        {"the math module", module_with("m2", "  rules:\n    q(X) :- p(X), math.lt(1, 2).\n"), 0,
         true, true, true},
        {"another module",
         module_with("m3", "  rules:\n    q(X) :- p(X).\n") +
             module_with("m4", "  rules:\n    q(X) :- m3.q(X).\n"),
         READS_BEYOND_ITSELF, true, true, false},
        {"a rule into a domain relation", module_with("m5", "  rules:\n    d(X) :- p(X).\n"),
         RULE_INTO_DOMAIN, false, true, true},
        {"constraints",
         "module m6:\n  constraints:\n    rigid:\n      forall X:d (p(X)).\n  domains:\n"
         "    literal d.\n  relations:\n    p(d).\n  facts:\n    p(a).\nend.\n",
         DECLARED_CONSTRAINTS | ACTIVE_CONSTRAINTS, false, false, false},
    };
    for (const Case& c : cases) {
        // The "another module" program holds two modules; back() picks the last one, m4, which is
        // the one that reads another module.
        std::vector<ModuleLocal*> modules = load(c.program);
        ASSERT_FALSE(modules.empty()) << c.name;
        ModelComputation computation = door(modules.back());
        EXPECT_EQ(computation.obstacles(), c.expected) << c.name;
        EXPECT_EQ(computation.allows(ComputationPath::PLAIN), true) << c.name;
        EXPECT_EQ(computation.allows(ComputationPath::ENGINE), c.engine) << c.name;
        EXPECT_EQ(computation.allows(ComputationPath::DEFERRED), c.deferred) << c.name;
        EXPECT_EQ(computation.allows(ComputationPath::CACHE), c.cache) << c.name;
    }
}

// Each trace, while on, is the one obstacle of an otherwise unobstructed module. DEFERRED is
// closed under every trace. The evaluation and constraint traces also close the engine, the
// database trace closes only the cache, and the planning trace (OTHER_TRACE) leaves both open.
TEST_F(ModelComputationTest, TracesKeepTheEngineOnlyFromWhatTheyShow) {
    ModuleLocal* module = load_one(module_with("m", "  rules:\n    q(X) :- p(X).\n"));
    ASSERT_NE(module, nullptr);
    struct Case {
        const char* name;
        Obstacle expected;
        bool engine;
        bool cache;
    };
    const Case cases[] = {
        {"evaluation", EVALUATION_TRACE, false, false},
        {"constraints", CONSTRAINT_TRACE, false, false},
        {"database", DATABASE_TRACE, true, false},
        {"planning", OTHER_TRACE, true, true},
    };
    for (const Case& c : cases) {
        // The quoted trace name with true switches the trace on before the computation is built;
        // the call at the end of the loop switches it off again, so the next case sees only its
        // own trace.
        app().process_debug(std::string("\"") + c.name + "\"", true);
        ModelComputation computation = door(module);
        // The single expected Obstacle is cast to the Obstacles bit set that obstacles() returns.
        EXPECT_EQ(computation.obstacles(), static_cast<Obstacles>(c.expected)) << c.name;
        EXPECT_EQ(computation.allows(ComputationPath::ENGINE), c.engine) << c.name;
        EXPECT_FALSE(computation.allows(ComputationPath::DEFERRED)) << c.name;
        EXPECT_EQ(computation.allows(ComputationPath::CACHE), c.cache) << c.name;
        app().process_debug(std::string("\"") + c.name + "\"", false);
    }
}

// plain_only closes ENGINE and DEFERRED. Turning off caches_worlds and reuses_static_tables closes
// STATIC_TABLES and CACHE but keeps ENGINE open.
TEST_F(ModelComputationTest, OptionsCloseThePathsTheyName) {
    ModuleLocal* module = load_one(module_with("m", "  rules:\n    q(X) :- p(X).\n"));
    ASSERT_NE(module, nullptr);
    ComputationOptions options;
    options.plain_only = true;
    ModelComputation plain(*module->model_store(), options);
    EXPECT_FALSE(plain.allows(ComputationPath::ENGINE));
    EXPECT_FALSE(plain.allows(ComputationPath::DEFERRED));
    // Resetting to the defaults keeps plain_only from carrying over into the second computation.
    options = ComputationOptions();
    options.caches_worlds = false;
    options.reuses_static_tables = false;
    ModelComputation fresh(*module->model_store(), options);
    EXPECT_TRUE(fresh.allows(ComputationPath::ENGINE));
    EXPECT_FALSE(fresh.allows(ComputationPath::STATIC_TABLES));
    EXPECT_FALSE(fresh.allows(ComputationPath::CACHE));
}

}  // namespace

}  // namespace Morvel
