// ModelComputation: which path computes a local module's model, from one list of what each path
// cannot do, and the computation itself.
#include "reasoning/ModelComputation.h"

#include <string>
#include <unordered_set>
#include <utility>

#include "base/Debug.h"
#include "base/Interpreter.h"
#include "model/Constraints.h"
#include "model/Domain.h"
#include "model/Fact.h"
#include "model/Relation.h"
#include "model/Rule.h"
#include "model/VariableSpace.h"
#include "reasoning/ComputedAnswers.h"
#include "reasoning/Database.h"
#include "reasoning/DemandEvaluation.h"
#include "reasoning/ModelStore.h"
#include "reasoning/ModuleGeneric.h"
#include "reasoning/PartialModel.h"
#include "reasoning/PlainComputation.h"
#include "reasoning/ReasoningCache.h"
#include "reasoning/RuleEngine.h"
#include "reasoning/Valuation.h"

namespace Morvel {

namespace {

constexpr Obstacles ANY_TRACE = EVALUATION_TRACE | CONSTRAINT_TRACE | DATABASE_TRACE | OTHER_TRACE;

// What each path cannot do. The rule engine reaches the plain computation's model but not its
// trace, which shows every evaluation step and the constraint check at every literal of the
// module's own; it reads add and remove rows through views of their relations' arities; and a
// rule deriving into a domain relation changes the domain under it. A deferred model (and its
// parts) is computed later from what the module states at import, which constraints, overlays,
// borrowed rules and printed traces would all change. A cached model stands for a computation
// that read nothing but the world itself and the math module, printed nothing and checked no
// constraint.
constexpr Obstacles ENGINE_CANNOT = NO_INTERPRETER | EVALUATION_TRACE | CONSTRAINT_TRACE |
                                    ACTIVE_CONSTRAINTS | OVERLAY_ARITY | RULE_INTO_DOMAIN;
constexpr Obstacles DEFERRED_CANNOT =
    NO_VARIABLE_SPACE | ANY_TRACE | DECLARED_CONSTRAINTS | OVERLAY_ROWS | BORROWED_RULES;
constexpr Obstacles CACHE_CANNOT = NO_VARIABLE_SPACE | EVALUATION_TRACE | CONSTRAINT_TRACE |
                                   DATABASE_TRACE | DECLARED_CONSTRAINTS | READS_BEYOND_ITSELF;

// A model computation asks no more often for one literal of a deferred module than this; each
// answer by demand reads the facts again.
constexpr int DEMAND_ANSWERS = 8;

Obstacles trace_obstacles() {
    Obstacles found = 0;
    for (int which = DEBUG_EVALUATION; which <= DEBUG_WARNING; ++which) {
        if (!is_debug_enabled(static_cast<debug_switch>(which))) continue;
        switch (which) {
            case DEBUG_EVALUATION:
                found |= EVALUATION_TRACE;
                break;
            case DEBUG_CONSTRAINTS:
                found |= CONSTRAINT_TRACE;
                break;
            case DEBUG_DATABASE:
                found |= DATABASE_TRACE;
                break;
            default:
                found |= OTHER_TRACE;
        }
    }
    return found;
}

Obstacles overlay_obstacles(ModelStore& store) {
    Obstacles found = 0;
    for (const Database* overlay : {store.get_add_database(), store.get_remove_database()}) {
        overlay->for_each([&](const std::string& relation, const Valuation& table) {
            if (table.alive_rows() == 0) return;
            found |= OVERLAY_ROWS;
            const Relation* declared = store.first_relation(relation);
            if (declared != nullptr && declared->get_params()->size() != table.arity()) {
                found |= OVERLAY_ARITY;
            }
        });
    }
    return found;
}

// Whether the rule reads (or derives into) anything but the world itself and the math module.
bool reads_beyond(const Rule& rule, const std::string& world) {
    if (rule.get_head()->get_module() != world) return true;
    for (const std::vector<Fact*>* disjunct : *rule.get_body()) {
        for (const Fact* literal : *disjunct) {
            if (literal->get_bel_params() != nullptr) return true;
            const std::string& module = literal->get_module();
            if (module != world && module != "math") return true;
        }
    }
    return false;
}

Obstacles rule_obstacles(ModelStore& store, const std::vector<Rule*>& rules) {
    Obstacles found = 0;
    const std::string world = store.get_name();
    std::unordered_set<std::string> domains;
    for (const Domain* domain : *store.get_domains()) domains.insert(domain->get_name());
    for (const Rule* rule : rules) {
        if (domains.contains(rule->get_head()->get_relation())) found |= RULE_INTO_DOMAIN;
        if (reads_beyond(*rule, world)) found |= READS_BEYOND_ITSELF;
    }
    return found;
}

}  // namespace

ComputationOptions& ComputationOptions::current() {
    static ComputationOptions options;
    return options;
}

ModelComputation::ModelComputation(ModelStore& store, const ComputationOptions& options)
    : store_(store), options_(options) {}

Obstacles ModelComputation::obstacles(const std::vector<Rule*>* extra_rules) {
    Obstacles found =
        trace_obstacles() | overlay_obstacles(store_) | rule_obstacles(store_, *store_.get_rules());
    if (extra_rules != nullptr) found |= rule_obstacles(store_, *extra_rules);
    if (interpreter_modules() == nullptr) found |= NO_INTERPRETER;
    if (interpreter_variable_space() == nullptr) found |= NO_VARIABLE_SPACE;
    const Constraints* constraints = store_.get_constraints();
    if (constraints != nullptr && !constraints->empty()) {
        found |= DECLARED_CONSTRAINTS;
        if (!store_.constraints_disabled()) found |= ACTIVE_CONSTRAINTS;
    }
    if (store_.own_rule_count() != store_.get_rules()->size()) found |= BORROWED_RULES;
    return found;
}

bool ModelComputation::allows(ComputationPath path, const std::vector<Rule*>* extra_rules) {
    return permits(path, obstacles(extra_rules));
}

bool ModelComputation::permits(ComputationPath path, Obstacles found) const {
    switch (path) {
        case ComputationPath::PLAIN:
            return true;
        case ComputationPath::ENGINE:
            return !options_.plain_only && (found & ENGINE_CANNOT) == 0;
        case ComputationPath::STATIC_TABLES:
            return options_.reuses_static_tables && permits(ComputationPath::ENGINE, found);
        case ComputationPath::DEFERRED:
        case ComputationPath::DEMAND:
        case ComputationPath::PARTIAL:
            return options_.defers && !options_.plain_only && (found & DEFERRED_CANNOT) == 0;
        case ComputationPath::CACHE:
            return options_.caches_worlds && (found & CACHE_CANNOT) == 0;
    }
    return false;
}

void ModelComputation::compute() {
    const ComputedAnswers::Scope answers;
    const Obstacles found = obstacles();
    if (permits(ComputationPath::ENGINE, found)) {
        const bool reuse = permits(ComputationPath::STATIC_TABLES, found);
        if (!RuleEngine(store_, reuse).run_on_static_tables()) RuleEngine(store_, reuse).run();
    } else {
        PlainComputation(store_).run();
    }
    for (const Relation* relation : *store_.get_relations()) {
        store_.generate_unknown_facts(relation);
    }
    if (options_.plain_only) {
        for (const Relation* relation : *store_.get_relations()) {
            store_.model_table(relation->get_name()).materialize();
        }
    }
}

ModuleShape ModelComputation::deferral_shape() {
    if (!allows(ComputationPath::DEFERRED)) return ModuleShape::OTHER;
    return shape_of(store_);
}

std::optional<Valuation> ModelComputation::compute_part(const Fact& literal, ModuleShape shape,
                                                        int answers_so_far) {
    if (!options_.answers_on_demand || answers_so_far >= DEMAND_ANSWERS ||
        store_.first_relation(literal.get_relation()) == nullptr) {
        return std::nullopt;
    }
    const ComputedAnswers::Scope answers;
    if (shape == ModuleShape::POSITIVE) return DemandEvaluation(store_).derive(literal);
    return PartialModel(store_).derive(literal);
}

void reason_world(ModuleGeneric* world, std::vector<Rule*>* extra_rules, ReasoningCache* cache) {
    ModelStore* store = world->model_store();
    if (cache == nullptr || store == nullptr ||
        !ModelComputation(*store).allows(ComputationPath::CACHE, extra_rules)) {
        world->reason_with_rules(extra_rules);
        return;
    }
    VariableSpace* space = interpreter_variable_space();
    const std::uint64_t generation = space->generation();
    std::string key = ReasoningCache::key_of(*store, extra_rules, generation);
    if (cache->restore(key, *world)) return;
    world->reason_with_rules(extra_rules);
    // A computation that added constants would not be met again: the space has moved on.
    if (space->generation() == generation) cache->keep(std::move(key), *world);
}

}  // namespace Morvel
