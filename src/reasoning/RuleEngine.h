// RuleEngine: the model computation of a local module with work proportional to change. It runs
// the same three phases (ThreePhases), passes and rule order as PlainComputation and reaches the
// same model, but a rule run after the first in a phase looks only at the head tuples that the
// tuples changed since its previous run can affect, found by joins on indexed relations.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model/ValueIds.h"
#include "reasoning/Database.h"
#include "reasoning/Logic.h"
#include "reasoning/ThreePhases.h"
#include "reasoning/Valuation.h"

namespace Morvel {

class Fact;
class ModelStore;
struct StaticTables;
class ModuleGeneric;
class Relation;
class Rule;
class VariableSpace;

/// The part of a model a computation is restricted to: for each relation whose rules run, the
/// places bound to constants (none bound: every tuple). See RuleEngine::run_selected.
using Selection = std::map<std::string, std::vector<std::pair<std::size_t, ValueId>>>;

/// The model computation of a local module where it gives exactly the plain computation's model
/// (ModelComputation decides where that is). The phases are those of ThreePhases; the engine's
/// passes and shortcuts are the private Passes it implements.
class RuleEngine : private Passes {
  public:
    /// reuse_static_tables: whether run_on_static_tables may start from tables an earlier
    /// computation kept, and run() keep them (tests switch it off to compare).
    RuleEngine(ModelStore& store, bool reuse_static_tables);
    ~RuleEngine() override;
    RuleEngine(const RuleEngine&) = delete;
    RuleEngine& operator=(const RuleEngine&) = delete;

    /// Computes the model, up to (not including) the unknown tuples.
    void run();
    /// Computes the model starting from the static tables an earlier computation left, when
    /// that gives the model run() gives: the static relations' rules are not run, and the
    /// computation must meet no conflict. False when it does not apply; everything it changed
    /// is then put back, and run() computes the model with a fresh engine.
    bool run_on_static_tables();
    /// Computes the tuples of the selection with each rule specialised to them: a head variable
    /// at a bound place is replaced by its constant throughout the rule. The module's rules must
    /// be those of the selected relations (ModuleShape::SELF_CONTAINED, whose rules read the
    /// selection only and all compile: none is run plainly). The model then holds the selected
    /// tuples as the whole computation would when that stops where this one does; this one runs at
    /// most two iterations and tells whether the second repeated the first, which vouches for that
    /// (see RuleEngine.cpp).
    bool run_selected(const Selection& selection);

  private:
    enum class Source;                  // where a literal's rows come from
    enum class Mapping;                 // how a row's value becomes the literal's value
    static constexpr int NO_SLOT = -1;  // an argument that is a constant, not a variable's slot
    struct Literal;
    struct CompiledRule;
    struct Search;
    struct OverlayView;

    // Makes room for the module's rules, each compiled at its first run (rule_at).
    void reserve_rules();
    // A rule that cannot be compiled is marked plain and run by the plain computation.
    std::unique_ptr<CompiledRule> compile_rule(const Rule* rule);
    // Variables of a rule that stand for constants (the selection's bound places of its head).
    using Fixed = std::map<std::string, ValueId>;
    Fixed fixed_variables(const Rule* rule) const;
    bool compile_head(CompiledRule& compiled, const Fixed& fixed,
                      std::map<std::string, int>& slot_of);
    bool compile_disjunct(CompiledRule& compiled, const std::vector<Fact*>& disjunct,
                          const Fixed& fixed, std::map<std::string, int>& slot_of);
    // Whether the argument at the position of the literal can be a truth value (its parameter
    // domain is of type logic, or the literal's declaration is not known).
    bool may_hold_truth_value(const Fact& fact, std::size_t position);
    // Compiles a body literal; false when the rule must be run plainly.
    bool compile_literal(Fact* fact, const std::vector<bool>& bound, Literal& literal);
    bool compile_computed(const Fact& fact, ModuleGeneric* module, const std::vector<bool>& bound,
                          Literal& literal);
    bool compile_other(const Fact& fact, ModuleGeneric* other, Literal& literal);
    // The slot of each name among the literal's variables (NO_SLOT for a name it does not hold).
    static std::vector<int> slots_of_names(const Fact& fact, const std::vector<int>& slot_at,
                                           const std::vector<std::string>& names);
    // Points the literals of the module's own relations at the present model tables.
    void attach_tables();
    void attach(CompiledRule& rule);
    // The rule of that index, compiled at first use.
    CompiledRule& rule_at(std::size_t index);

    // The iterations of the three phases, from the initialized model. False when a computation
    // of a selection stopped without the proof that later iterations would change nothing.
    bool run_phases() { return run_three_phases(store_, *this); }
    // One run of a rule for a target truth value; whether the model gained knowledge.
    bool run_rule(CompiledRule& rule, logic_type target);
    // The head tuples the rule derives with the target, from every witness (full) or from the
    // witnesses that hold a tuple changed since the rule's previous run.
    void collect(CompiledRule& rule, logic_type target, bool fresh, std::vector<ValueId>& heads);
    // The distinct candidates for inconsistent that fire: those without a witness of true values.
    std::vector<ValueId> inconsistent_heads(CompiledRule& rule,
                                            const std::vector<ValueId>& candidates);
    bool has_true_witness(CompiledRule& rule, const ValueId* head);
    // Adds the head tuples to the model, interning their constants first.
    bool fire(CompiledRule& rule, const std::vector<ValueId>& heads, logic_type value);
    // Whether firing the head tuple with the value would change nothing: the model holds that
    // much already and its constants are known to be in their domains.
    bool holds_already(const CompiledRule& rule, const ValueId* head, logic_type value) const;
    // Whether every constant of the head tuple is known to be in its domain already.
    bool all_pooled(const CompiledRule& rule, const ValueId* head) const;
    logic_type ask_computed(Literal& literal, const std::vector<ValueId>& slots);

    // ---- The engine's passes and shortcuts (see Passes and RuleEngine.cpp).
    bool pass(logic_type target, bool& weight_changed) override;
    bool pass_without(const Database& supported) override;
    void restart_from_facts() override;
    // Points the rules at the model's tables; fresh makes the next run for the target read the
    // whole model.
    void start_phase(logic_type target, bool fresh) override;
    void begin_iteration(bool first) override;
    bool settled_after_phase_one(bool first, const std::vector<bool>& weight_changes) override;
    bool repeats_phase_one(bool first, const Database& model,
                           const std::vector<bool>& weight_changes) override;
    void phase_two_ended() override;
    void phase_three_ended(bool repeated, const Database& supported) override;
    bool at_fixpoint(bool first) override;
    std::optional<bool> after_iteration(bool first, bool repeated, bool spread) override;

    // Where a head relation's table stood when phase two ended.
    struct HeadMark {
        const Valuation* table;
        Valuation::RowIndex rows;
        std::size_t log_size;
    };
    std::vector<HeadMark> mark_heads();
    // Whether phase three turned no head tuple that phase two held (it only added tuples, or
    // brought back those phase two kept out).
    bool only_new_heads_turned(const std::vector<HeadMark>& marks, const Database& supported) const;

    // Views of the relations the add or remove database touches (see OverlayView).
    void open_views();
    // Brings every view up to date with the model, after its tables were replaced (all) or
    // since the previous update (changed only).
    void update_views(bool all);
    // Whether the remove database lists the head tuple: firing it would withdraw that.
    bool withdrawn(const CompiledRule& rule, const ValueId* head) const;
    // The rows the remove database holds; rules only ever take rows out of it.
    std::size_t removed_rows() const;
    // The variable space's generation (0 without a space).
    std::uint64_t generation() const;
    // The relations of the module that are static (see StaticTables) and that rules derive.
    std::vector<std::string> static_relations() const;
    // Whether no table of the model and no view holds an inconsistent row and no head relation
    // an unknown one: then every value only grew into what it is, and the model is what any
    // order of firing reaches.
    bool met_no_conflict() const;
    // Whether a rule that runs has a literal whose value can shrink as the model grows (a set
    // of truth values) or that reads a belief or group.
    bool reads_beyond_growth() const;
    // Keeps the static tables of the model for later computations.
    void keep_static_tables();
    // Puts copies of the kept tables of the relations that are still static into the model and
    // marks the rules deriving them as skipped; the relations seeded.
    std::vector<std::string> seed_static_tables(const StaticTables& kept);

    ModelStore& store_;
    const bool reuse_static_tables_;
    const Selection* selection_ = nullptr;  // set by run_selected
    VariableSpace* space_;
    ValueId unknown_id_;  // the unknown truth constant
    std::vector<std::unique_ptr<CompiledRule>> rules_;
    std::vector<std::unique_ptr<OverlayView>> views_;
    std::vector<bool> skipped_;         // per rule: its head is a static relation taken as it was
    std::size_t removed_at_start_ = 0;  // removed_rows() when the computation began
    std::size_t removed_at_phase_two_ = 0;  // and when phase two last began
    // Constants known to be pooled already, by (relation parameter domain, id).
    std::unordered_map<std::string, std::vector<bool>> pooled_;
    // The variable space's generation when phase one and phase two last began: a head that makes
    // a new constant, by a compiled or a plain rule, changes it.
    std::uint64_t generation_at_phase_one_ = 0;
    std::uint64_t generation_at_phase_two_ = 0;
    // Between the phases of an iteration: where the head relations stood when phase two ended,
    // whether phase three only added head tuples, and (selection) the model the iteration began
    // with.
    std::vector<HeadMark> marks_;
    bool settled_ = false;
    std::vector<std::pair<std::string, Valuation>> first_model_;
};

}  // namespace Morvel
