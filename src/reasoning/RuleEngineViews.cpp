// The rule engine: views of the relations that a world's add or remove database overlays, kept
// equal to what the module answers for them.
#include "reasoning/RuleEngine.h"

#include <string>

#include "base/Debug.h"
#include "base/Exception.h"
#include "base/Interpreter.h"
#include "base/Interrupt.h"
#include "model/Constraints.h"
#include "model/Domain.h"
#include "model/Fact.h"
#include "model/Relation.h"
#include "model/Rule.h"
#include "model/VariableSpace.h"
#include "reasoning/Evaluation.h"
#include "reasoning/ModelStore.h"
#include "reasoning/ModuleGeneric.h"
#include "reasoning/Result.h"
#include "reasoning/RuleEngineInternal.h"
#include "reasoning/Valuation.h"

namespace Morvel {

// Whether the tuple is an alive row of the remove database's table for this relation; a view with
// no removed table lists nothing.
bool RuleEngine::OverlayView::lists(const ValueId* ids) const {
    if (removed == nullptr) return false;
    const Valuation::RowIndex row = removed->find_row(ids);
    return row != Valuation::NO_ROW && removed->row_alive(row);
}

// Recomputes the view's row for one tuple from scratch: the model's and the add table's alive rows
// for it are joined with Logic::OR_RESULT, a tuple that is present but listed for removal reads as
// unknown, and a tuple in neither source leaves the view. For example, TRUE in the model and
// listed in the remove table gives an UNKNOWN row.
void RuleEngine::OverlayView::update(const ValueId* ids) {
    bool present = false;
    logic_type value = UNKNOWN;
    for (const Valuation* source : {model, added}) {
        if (source == nullptr) continue;
        const Valuation::RowIndex row = source->find_row(ids);
        if (row == Valuation::NO_ROW || !source->row_alive(row)) continue;
        const auto held = static_cast<logic_type>(source->row_value(row));
        value = present ? Logic::OR_RESULT(value, held) : held;
        present = true;
    }
    if (present && lists(ids)) value = UNKNOWN;
    const Valuation::RowIndex row = table.find_row(ids);
    if (!present) {
        // A tuple absent from both sources is marked removed; remove_row on an already removed row
        // only returns false, so repeating this is harmless.
        if (row != Valuation::NO_ROW) table.remove_row(row);
    } else if (row == Valuation::NO_ROW || !table.row_alive(row)) {
        table.add_ids(ids, value);
    } else {
        table.set_row_value(row, value);
    }
}

// Brings the view up to date with the model table. With all, or when the model's table is a
// different object than last time, every tuple of the view, the model and the add table is
// recomputed; otherwise only the model rows logged since model_read are. Rows of the remove table
// that have died since are recomputed afterwards, because their tuples no longer read as unknown.
void RuleEngine::OverlayView::update_from(const Valuation& current, bool all) {
    if (all || model != &current) {
        model = &current;
        // Updating a row of the view itself changes its value or removes it, never inserts,
        // so the view can be walked while it is updated.
        for (const Valuation* source : {static_cast<const Valuation*>(&table), model, added}) {
            if (source == nullptr) continue;
            source->for_each([this](const ValueId* ids, logic_type) { update(ids); });
        }
    } else {
        for (std::size_t at = model_read; at < current.log_size(); ++at) {
            update(current.row_ids(current.log_at(at)));
        }
    }
    // The next incremental update starts after the last log entry read here.
    model_read = current.log_size();
    // Compacts listed in place, keeping the rows still alive in order. It holds rows only when
    // removed is set, so removed is never dereferenced with an empty table pointer here.
    std::size_t kept = 0;
    for (const Valuation::RowIndex row : listed) {
        if (removed->row_alive(row)) {
            listed[kept++] = row;
        } else {
            update(removed->row_ids(row));
        }
    }
    listed.resize(kept);
}

// Opens one view per relation that has alive rows in the add or remove database and a table in the
// model; relations the model lacks get none. Views are found by name, so a relation in both
// databases gets one view holding both pointers. Once every view is filled in full, the count of
// alive remove rows is kept in removed_at_start_.
void RuleEngine::open_views() {
    Database& model = store_.model();
    auto view_for = [&](const std::string& relation) -> OverlayView* {
        for (const auto& view : views_) {
            if (view->relation == relation) return view.get();
        }
        const Valuation* table = model.find(relation);
        if (table == nullptr) return nullptr;
        auto view = std::make_unique<OverlayView>();
        view->relation = relation;
        view->table.set_arity(table->arity());
        // The view's table keeps a change log, as the model tables do.
        view->table.enable_change_log();
        views_.push_back(std::move(view));
        return views_.back().get();
    };
    store_.get_add_database()->for_each([&](const std::string& relation, const Valuation& table) {
        if (table.alive_rows() == 0) return;
        if (OverlayView* view = view_for(relation)) view->added = &table;
    });
    store_.get_remove_database()->for_each(
        [&](const std::string& relation, const Valuation& table) {
            if (table.alive_rows() == 0) return;
            OverlayView* view = view_for(relation);
            if (view == nullptr) return;
            view->removed = &table;
            for (Valuation::RowIndex row = 0; row < table.row_count(); ++row) {
                if (table.row_alive(row)) view->listed.push_back(row);
            }
        });
    update_views(true);
    removed_at_start_ = removed_rows();
}

void RuleEngine::update_views(bool all) {
    for (const auto& view : views_) {
        view->update_from(store_.model_table(view->relation), all);
    }
}

// Whether the head tuple is an alive row of the rule's head_removed table; an empty or missing
// table answers false without a lookup.
bool RuleEngine::withdrawn(const CompiledRule& rule, const ValueId* head) const {
    if (rule.head_removed == nullptr || rule.head_removed->alive_rows() == 0) return false;
    const Valuation::RowIndex row = rule.head_removed->find_row(head);
    return row != Valuation::NO_ROW && rule.head_removed->row_alive(row);
}

// Without a variable space the generation is 0.
std::uint64_t RuleEngine::generation() const {
    return space_ == nullptr ? 0 : space_->generation();
}

// Sums the alive rows of every table in the remove database.
std::size_t RuleEngine::removed_rows() const {
    std::size_t rows = 0;
    store_.get_remove_database()->for_each(
        [&rows](const std::string&, const Valuation& table) { rows += table.alive_rows(); });
    return rows;
}

}  // namespace Morvel
