// RuleEngine's private parts, shared by the files that make up the engine: a compiled rule and
// its literals, and the views of the relations an add or remove database overlays.
//   RuleEngine.cpp         the runs of rules and the three phases
//   RuleEngineCompile.cpp  compiling rules to literals over tables
//   RuleEngineSearch.cpp   the search for the witnesses of a rule's body
//   RuleEngineViews.cpp    overlay views (a world's add and remove databases)
//   RuleEngineStatic.cpp   static tables kept from one computation for the next
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "model/ValueIds.h"
#include "reasoning/Logic.h"
#include "reasoning/RuleEngine.h"
#include "reasoning/Valuation.h"

namespace Morvel {

enum class RuleEngine::Source { OWN, OTHER, COMPUTED };
enum class RuleEngine::Mapping { PLAIN, NEGATED, SET };

struct RuleEngine::Literal {
    Fact* fact = nullptr;  // borrowed from the rule
    Source source = Source::OWN;
    Mapping mapping = Mapping::PLAIN;
    std::string set;
    const Valuation* table = nullptr;  // own: the model table of the phase; other: its table
    std::unique_ptr<Valuation> owned;  // another module's answer, when read through a question
    ModuleGeneric* module = nullptr;   // computed: the module asked
    std::vector<int> slot_at;          // per argument: the variable's slot, or NO_SLOT
    std::vector<ValueId> constant_at;  // per argument: the constant's id where there is no slot
    std::vector<std::string> names;    // computed: the literal's variables, with their slots
    std::vector<int> name_slots;
    // Own: how much of the table's change log the previous run read, for each target (runs for
    // true and for inconsistent read alike but fire on different witnesses).
    std::size_t bookmark[2] = {0, 0};
    std::map<std::vector<ValueId>, logic_type> answers;  // computed: per binding
    // Scratch for one step of a search; a literal occurs once in a search's order.
    std::vector<ValueId> key;
    std::vector<int> newly_bound;

    logic_type mapped(logic_type value) const {
        switch (mapping) {
            case Mapping::PLAIN:
                return value;
            case Mapping::NEGATED:
                return Logic::NOT(value);
            case Mapping::SET:
                return Logic::selects(set, value) ? TRUE : FALSE;
        }
        return value;
    }
};

// What the module answers for one of its relations that the add or remove database touches:
// per tuple, the model's value joined with the added one, or unknown while the remove database
// lists the tuple. Kept up to date from the model's change log and the list of removed rows.
struct RuleEngine::OverlayView {
    std::string relation;
    const Valuation* added = nullptr;    // the add database's table, when it holds rows
    const Valuation* removed = nullptr;  // the remove database's table, when it holds rows
    const Valuation* model = nullptr;    // the model table the view was last updated from
    std::size_t model_read = 0;          // how much of the model's change log the view has seen
    std::vector<Valuation::RowIndex> listed;  // rows of removed alive at the last update
    Valuation table;

    bool lists(const ValueId* ids) const;
    // Sets the view's row of the tuple to what the module answers for it.
    void update(const ValueId* ids);
    // Updates the rows the model changed, or every row after the model's table was replaced,
    // and the rows the remove database no longer lists.
    void update_from(const Valuation& current, bool all);
};

struct RuleEngine::CompiledRule {
    const Rule* rule = nullptr;  // borrowed
    bool plain = false;          // evaluated by PlainComputation::reason_about_rule
    bool negated_head = false;
    std::string head_relation;
    std::string head_module;
    std::vector<int> head_slot;
    std::vector<ValueId> head_constant;
    std::vector<std::vector<bool>*> pooled;  // per head argument: constants pooled already
    std::vector<std::string> head_domains;
    const Relation* declared = nullptr;  // borrowed: the head relation's declaration
    std::size_t slot_count = 0;
    std::vector<std::vector<Literal>> disjuncts;
    Valuation* head_table = nullptr;
    Valuation* head_removed = nullptr;  // the remove database's table of the head relation
    // Whether the next run for a target must read the whole model instead of the change since
    // the previous run for it.
    bool fresh[2] = {true, true};
};

}  // namespace Morvel
