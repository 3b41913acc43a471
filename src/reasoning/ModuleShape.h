// ModuleShape: which local modules have a model that depends on nothing but their own facts and
// the pools of their domains as they are, so that the model can be computed later, or only the
// part of it that a question reads.
#pragma once

namespace Morvel {

class ModelStore;

enum class ModuleShape {
    /// Anything else: the model is computed at import.
    OTHER,
    /// No constraints, no add or remove rows, no borrowed rules; every fact ground, true or
    /// false, and every constant of a false one already in its place's domain (loading pools
    /// the constants of true facts only); every rule
    /// head of a relation that is not a domain, with variables only, each met in every
    /// alternative of the body at a place of the same domain (so no rule adds a constant to a
    /// domain); every body literal of the module itself, without a truth-value set (negation
    /// is allowed); no relation wider than 32 places and no domain of type variable; and no
    /// debug switch on, since the computation would print.
    SELF_CONTAINED,
    /// Self-contained and positive Datalog besides: every fact true, no negated head or body
    /// literal. Its model is the least model of its facts and rules.
    POSITIVE,
};

/// The shape of the module's facts, rules and declarations. Only a module without constraints,
/// overlay rows or borrowed rules, with no debug switch on, can be deferred at all; that is
/// ModelComputation's part (ModelComputation::deferral_shape).
ModuleShape shape_of(ModelStore& module);

}  // namespace Morvel
