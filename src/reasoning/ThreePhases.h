// ThreePhases: the fixpoint every computation of a local module's model runs, written once.
// An iteration has three phases:
//   one:   the rules fire, pass after pass, until a pass gains nothing: everything they support;
//   two:   the model starts again from the facts and the rules fire without the tuples phase one
//          found inconsistent, until a pass changes no head relation's weight, so that nothing
//          rests on a conflict;
//   three: the conflicts come back and inconsistency spreads through the rules.
// Iterations repeat until one ends with the fingerprint it began with. How a pass runs its rules
// is the computation's own (Passes), and so are the shortcuts by which it may show that the rest
// of an iteration, or the next one, would change nothing.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "model/TruthValue.h"

namespace Morvel {

class Database;
class ModelStore;
class Valuation;

/// 2 for each inconsistent tuple, 1 for each true or false one, 0 for each unknown one. An
/// iteration that ends with the fingerprint it began with changed nothing: values only grow in
/// the knowledge order from one iteration to the next.
std::size_t database_fingerprint(const Database& database);

/// The weight phase two watches: 2 per inconsistent tuple, 1 per other tuple.
std::size_t phase_two_weight(const Valuation& table);

/// The inconsistent rows of every relation of the model, in tables of the same arities: all that
/// phases two and three read of phase one's model.
Database inconsistent_rows(const Database& model);

class Passes {
  public:
    virtual ~Passes() = default;

    /// One pass of phase one (target true) or three (target inconsistent) over the rules in
    /// order; whether any rule gained knowledge. Sets weight_changed when a rule changed the
    /// weight of its head relation.
    virtual bool pass(logic_type target, bool& weight_changed) = 0;
    /// One pass of phase two: every rule fires true, and the tuples inconsistent in supported stay
    /// out of its head relation; whether any rule changed the weight of its head relation.
    virtual bool pass_without(const Database& supported) = 0;
    /// Resets the model to the beginning facts, as phase two begins.
    virtual void restart_from_facts() = 0;
    /// Called as phase one, two or three begins; fresh: the rules must read the whole model
    /// rather than what changed since their previous runs.
    virtual void start_phase(logic_type target, bool fresh) {
        (void)target;
        (void)fresh;
    }

    // ---- Shortcuts: each hook may end the computation early or skip phase two, where the
    // computation can show that the skipped work would change nothing. By default none applies.

    virtual void begin_iteration(bool first) { (void)first; }
    /// After phase one: true ends the computation with the model there is.
    virtual bool settled_after_phase_one(bool first, const std::vector<bool>& weight_changes) {
        (void)first;
        (void)weight_changes;
        return false;
    }
    /// Whether phase two would end with phase one's model, which is then kept.
    virtual bool repeats_phase_one(bool first, const Database& model,
                                   const std::vector<bool>& weight_changes) {
        (void)first;
        (void)model;
        (void)weight_changes;
        return false;
    }
    /// Called when phase two has ended (or was skipped) and phase three is to begin.
    virtual void phase_two_ended() {}
    /// Called when phase three has ended.
    virtual void phase_three_ended(bool repeated, const Database& supported) {
        (void)repeated;
        (void)supported;
    }
    /// What the computation returns when an iteration ends with the fingerprint it began with.
    virtual bool at_fixpoint(bool first) {
        (void)first;
        return true;
    }
    /// After an iteration that changed the fingerprint: a value ends the computation with it.
    /// spread tells whether phase three changed anything.
    virtual std::optional<bool> after_iteration(bool first, bool repeated, bool spread) {
        (void)first;
        (void)repeated;
        (void)spread;
        return std::nullopt;
    }
};

/// Runs the iterations on the store's model, which holds the beginning facts. Returns what the
/// hook that ended the computation returned (true unless a computation of part of a model could
/// not vouch for its result).
bool run_three_phases(ModelStore& store, Passes& passes);

}  // namespace Morvel
