// ModelComputation: the one place that decides how a local module's model is computed, and
// computes it. Every path gives the plain computation's model (or the part of it asked for); a
// path runs only where nothing in the module's present state keeps it from doing so exactly.
//
//   path            computes                         runs when
//   PLAIN           the whole model, rule by rule    always possible; the measure of the others
//   ENGINE          the whole model, semi-naively    no obstacle of ENGINE_CANNOT
//   STATIC_TABLES   the whole model from tables an   ENGINE runs and an earlier computation of a
//                   earlier computation kept         world kept its static relations' tables
//   DEFERRED        nothing until the model is read  at import, self-contained shape, no obstacle
//   DEMAND          one literal's true tuples        deferred and positive, a typed query
//   PARTIAL         one literal's tuples             deferred and self-contained, a typed query
//   CACHE           the whole model of a world,      planning, no obstacle of CACHE_CANNOT
//                   taken from an earlier identical
//                   computation
//
// docs/reasoning.md gives each path's guarantee.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "reasoning/ModuleShape.h"

namespace Morvel {

class Fact;
class ModelStore;
class ModuleGeneric;
class ReasoningCache;
class Rule;
class Valuation;

/// How models are computed, for the whole process: one value in place of separate switches.
/// Tests switch paths off to compare them with the plain computation; the shell sets
/// answers_on_demand while it answers a typed query.
struct ComputationOptions {
    /// Every model by the plain computation, its unknown tuples stored: the reference.
    bool plain_only = false;
    /// Loading may leave a self-contained module's model until something reads it.
    bool defers = true;
    /// A deferred module answers a literal by computing only what it needs.
    bool answers_on_demand = false;
    /// A world's computation may start from the static tables an earlier one kept.
    bool reuses_static_tables = true;
    /// A search may take a world's model from an earlier identical computation.
    bool caches_worlds = true;

    /// The options in force.
    static ComputationOptions& current();
};

/// The ways a model, or part of one, is computed (see the table above).
enum class ComputationPath { PLAIN, ENGINE, STATIC_TABLES, DEFERRED, DEMAND, PARTIAL, CACHE };

/// What can keep a path from giving exactly the plain computation's result, one bit each.
enum Obstacle : std::uint32_t {
    NO_INTERPRETER = 1u << 0,        // no module list to read other modules from
    NO_VARIABLE_SPACE = 1u << 1,     // no pools of constants
    EVALUATION_TRACE = 1u << 2,      // the plain computation's evaluation steps are printed
    CONSTRAINT_TRACE = 1u << 3,      // its constraint checks at every literal are printed
    DATABASE_TRACE = 1u << 4,        // every computed model is printed
    OTHER_TRACE = 1u << 5,           // any other debug switch
    DECLARED_CONSTRAINTS = 1u << 6,  // the module has constraints
    ACTIVE_CONSTRAINTS = 1u << 7,    // ... and they are checked (not switched off)
    OVERLAY_ROWS = 1u << 8,          // the add or remove database holds rows
    OVERLAY_ARITY = 1u << 9,         // ... some of another arity than their relation's
    BORROWED_RULES = 1u << 10,       // rules are lent for the computation (planning)
    RULE_INTO_DOMAIN = 1u << 11,     // a rule derives into a domain relation
    READS_BEYOND_ITSELF = 1u << 12,  // a rule reads a module other than its own and math
};
using Obstacles = std::uint32_t;

class ModelComputation {
  public:
    explicit ModelComputation(ModelStore& store,
                              const ComputationOptions& options = ComputationOptions::current());

    /// The obstacles the module meets now, with the extra rules a computation would borrow.
    Obstacles obstacles(const std::vector<Rule*>* extra_rules = nullptr);
    /// Whether nothing keeps the path from running now (for DEFERRED, DEMAND and PARTIAL, the
    /// module's shape decides too).
    bool allows(ComputationPath path, const std::vector<Rule*>* extra_rules = nullptr);

    /// Computes the whole model, the unknown tuples included.
    void compute();
    /// At import: the shape under which the model may wait until something reads it, or OTHER
    /// when it must be computed now.
    ModuleShape deferral_shape();
    /// For a model deferred with the shape: the literal's relation as the model would hold it
    /// where it matches the literal (undecided tuples absent), computed from what the literal
    /// needs; nothing when only the whole model can answer. answers_so_far counts the literals
    /// answered so since the module was deferred: each reads the facts again, so a module asked
    /// many times computes its model once instead.
    std::optional<Valuation> compute_part(const Fact& literal, ModuleShape shape,
                                          int answers_so_far);

  private:
    // Whether the options and the obstacles found let the path run.
    bool permits(ComputationPath path, Obstacles found) const;

    ModelStore& store_;
    const ComputationOptions& options_;
};

/// Lets the world compute its model with the extra rules borrowed for the computation, taking it
/// from the cache when one is given and an identical computation was kept there.
void reason_world(ModuleGeneric* world, std::vector<Rule*>* extra_rules, ReasoningCache* cache);

}  // namespace Morvel
