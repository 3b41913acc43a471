// PlainComputation: the model computation rule by rule, as the language defines it: every pass
// evaluates every rule's body in full against the present model (joins of answers with unknown
// filling) and fires the rows whose value is the target. It is the measure of every other way of
// computing a model, and the one that runs where they cannot (traces of evaluation or
// constraint checks, active constraints, rules the rule engine cannot compile).
#pragma once

#include <unordered_set>

#include "model/TruthValue.h"

namespace Morvel {

class Database;
class Fact;
class ModelStore;
class Result;
class Rule;

class PlainComputation {
  public:
    explicit PlainComputation(ModelStore& store) : store_(store) {}

    /// Computes the model from the beginning facts, up to (not including) the unknown tuples.
    void run();

    /// Evaluates the rule against the present model and adds the head tuples of the rows whose
    /// body value is the target (negated for a negated head); derived tuples leave the remove
    /// database. Returns whether the model gained knowledge.
    bool reason_about_rule(const Rule* rule, logic_type target);

    /// One pass over all rules in order, firing the rows of the target value; whether any rule
    /// gained knowledge. Sets weight_changed when a rule changed its head relation's weight.
    bool pass(logic_type target, bool& weight_changed);
    /// One pass firing true rows while keeping out every tuple inconsistent in the given
    /// database; whether any rule changed the weight of its head relation.
    bool pass_without(const Database& inconsistent);

  private:
    // Interns the rule's constants when it first runs in this computation, as the rule engine
    // does when it compiles it (see intern_rule_constants).
    void meet(const Rule* rule);
    // The answer to one body literal, given the conjunction so far as the bindings for literals
    // of computed modules; sign and set not yet applied.
    Result answer_literal(Fact* literal, const Result& conjunction);

    ModelStore& store_;
    std::unordered_set<const Rule*> met_;  // rules that ran in this computation
};

}  // namespace Morvel
