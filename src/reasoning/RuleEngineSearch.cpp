// The rule engine: finding the witnesses of a rule's body (one row per literal, agreeing on
// shared variables), from every row or from the rows changed since the rule's previous run.
#include "reasoning/RuleEngine.h"

#include <functional>
#include <map>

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

// A depth-first enumeration of the witnesses of one disjunct. At every step the literal whose
// lookup is expected to visit the fewest rows comes next, so that a search started from one row
// or one head tuple follows indexes instead of scanning. A computed module's literal is asked as
// soon as the literals written before it are joined; the set of witnesses does not depend on the
// order.
struct RuleEngine::Search {
    RuleEngine& engine;
    std::vector<Literal>& literals;
    std::vector<ValueId> slots;
    bool true_only;                           // only rows whose literal value is true may take part
    std::function<bool(bool all_true)> emit;  // returns true to stop the search
    std::vector<bool> used = std::vector<bool>(literals.size(), false);
    std::size_t joined = 0;
    bool stopped = false;

    bool accepts(logic_type value) const { return true_only ? value == TRUE : Logic::holds(value); }

    // Binds the literal's unbound slots to the row; false when the row disagrees. The slots it
    // bound are in literal.newly_bound until the literal is joined again, which a search does
    // only after leaving this step.
    bool bind(Literal& literal, const ValueId* ids) {
        literal.newly_bound.clear();
        for (std::size_t i = 0; i < literal.slot_at.size(); ++i) {
            const int slot = literal.slot_at[i];
            if (slot == NO_SLOT) {
                if (ids[i] != literal.constant_at[i]) return false;
            } else if (slots[slot] == NO_VALUE_ID) {
                slots[slot] = ids[i];
                literal.newly_bound.push_back(slot);
            } else if (slots[slot] != ids[i]) {
                return false;
            }
        }
        return true;
    }

    void unbind(Literal& literal) {
        for (int slot : literal.newly_bound) slots[slot] = NO_VALUE_ID;
        literal.newly_bound.clear();
    }

    // The literal to join next: a computed one as soon as it may be asked, otherwise the one
    // whose lookup is expected to visit the fewest rows.
    std::size_t next_literal() const {
        std::size_t best = literals.size();
        std::size_t best_cost = 0;
        for (std::size_t k = 0; k < literals.size(); ++k) {
            if (used[k]) continue;
            const Literal& literal = literals[k];
            if (literal.source == Source::COMPUTED) {
                bool ready = true;
                for (std::size_t before = 0; before < k; ++before) ready = ready && used[before];
                if (ready) return k;
                continue;
            }
            if (literal.table == nullptr) return k;
            std::uint32_t mask = 0;
            for (std::size_t i = 0; i < literal.slot_at.size(); ++i) {
                const int slot = literal.slot_at[i];
                if (slot == NO_SLOT || slots[slot] != NO_VALUE_ID) mask |= 1u << i;
            }
            const std::size_t cost = literal.table->rows_per_key(mask);
            if (best == literals.size() || cost < best_cost) {
                best = k;
                best_cost = cost;
            }
        }
        return best;
    }

    void step(bool all_true) {
        if (stopped) return;
        poll_interrupt();
        if (joined == literals.size()) {
            if (emit(all_true)) stopped = true;
            return;
        }
        const std::size_t k = next_literal();
        Literal& literal = literals[k];
        used[k] = true;
        ++joined;
        if (literal.source == Source::COMPUTED) {
            const logic_type value = literal.mapped(engine.ask_computed(literal, slots));
            if (accepts(value)) step(all_true && value == TRUE);
        } else {
            join(literal, all_true);
        }
        used[k] = false;
        --joined;
    }

    void join(Literal& literal, bool all_true) {
        const Valuation* table = literal.table;
        if (table == nullptr || table->arity() != literal.slot_at.size()) return;
        std::uint32_t mask = 0;
        literal.key.resize(literal.slot_at.size());
        for (std::size_t i = 0; i < literal.slot_at.size(); ++i) {
            const int slot = literal.slot_at[i];
            if (slot == NO_SLOT) {
                literal.key[i] = literal.constant_at[i];
            } else if (slots[slot] != NO_VALUE_ID) {
                literal.key[i] = slots[slot];
            } else {
                continue;
            }
            mask |= 1u << i;
        }
        table->lookup(mask, literal.key.data(), [&](Valuation::RowIndex row) {
            if (stopped) return;
            const logic_type value = literal.mapped(static_cast<logic_type>(table->row_value(row)));
            if (!accepts(value)) return;
            if (bind(literal, table->row_ids(row))) step(all_true && value == TRUE);
            unbind(literal);
        });
    }

    // A search that starts from one row of a literal's table.
    void seed(std::size_t k, const Valuation& table, Valuation::RowIndex row) {
        if (!table.row_alive(row)) return;
        Literal& literal = literals[k];
        const logic_type value = literal.mapped(static_cast<logic_type>(table.row_value(row)));
        if (!accepts(value)) return;
        if (bind(literal, table.row_ids(row))) {
            used[k] = true;
            ++joined;
            step(value == TRUE);
            used[k] = false;
            --joined;
        }
        unbind(literal);
    }
};

logic_type RuleEngine::ask_computed(Literal& literal, const std::vector<ValueId>& slots) {
    std::vector<ValueId> binding;
    binding.reserve(literal.name_slots.size());
    for (int slot : literal.name_slots) binding.push_back(slots[slot]);
    auto [entry, fresh] = literal.answers.try_emplace(binding, UNKNOWN);
    if (!fresh) return entry->second;
    Bindings bindings;
    const ValueIds& ids = ValueIds::instance();
    for (std::size_t i = 0; i < literal.names.size(); ++i) {
        // As when a query asks: the unknown truth constant binds nothing.
        if (binding[i] != unknown_id_) bindings[literal.names[i]] = ids.value(binding[i]);
    }
    try {
        entry->second = ask_computed_once(literal.module, literal.fact, bindings);
    } catch (...) {
        literal.answers.erase(entry);
        throw;
    }
    return entry->second;
}

void RuleEngine::collect(CompiledRule& rule, logic_type target, bool fresh,
                         std::vector<ValueId>& heads) {
    const logic_type value = rule.negated_head ? Logic::NOT(target) : target;
    const int which = target == TRUE ? 0 : 1;
    // A fresh run for inconsistent starts from the inconsistent rows: a witness that is not all
    // true holds one, unless a computed module answers inconsistent.
    bool full = fresh;
    if (fresh && target == INCONSISTENT) {
        full = false;
        for (auto& literals : rule.disjuncts) {
            for (Literal& literal : literals) full = full || literal.source == Source::COMPUTED;
        }
    }
    std::vector<ValueId> head(rule.head_slot.size());
    for (auto& literals : rule.disjuncts) {
        Search search{*this, literals, std::vector<ValueId>(rule.slot_count, NO_VALUE_ID),
                      target == TRUE, nullptr};
        search.emit = [&](bool all_true) {
            // A witness fires for true when all its values are true; for inconsistent it makes
            // its head a candidate when some value is inconsistent.
            if (target == TRUE ? !all_true : all_true) return false;
            for (std::size_t i = 0; i < head.size(); ++i) {
                head[i] = rule.head_slot[i] == NO_SLOT ? rule.head_constant[i]
                                                       : search.slots[rule.head_slot[i]];
            }
            // A candidate for inconsistent that holds its value already is dropped here, before
            // the search for true witnesses it would need; a head for true goes to firing, which
            // looks it up once anyway.
            if (target == TRUE || !holds_already(rule, head.data(), value)) {
                heads.insert(heads.end(), head.begin(), head.end());
            }
            return false;
        };
        if (full) {
            search.step(true);
            continue;
        }
        for (std::size_t seed = 0; seed < literals.size(); ++seed) {
            Literal& literal = literals[seed];
            if (literal.table == nullptr || (literal.source != Source::OWN && !fresh)) continue;
            if (literal.table->arity() != literal.slot_at.size()) continue;
            const Valuation& table = *literal.table;
            if (fresh) {
                if (literal.mapping == Mapping::SET || table.count(INCONSISTENT) == 0) continue;
                for (Valuation::RowIndex row = 0; row < table.row_count(); ++row) {
                    if (table.row_value(row) == INCONSISTENT) search.seed(seed, table, row);
                }
                continue;
            }
            const std::size_t end = table.log_size();
            for (std::size_t at = literal.bookmark[which]; at < end; ++at) {
                search.seed(seed, table, table.log_at(at));
            }
        }
    }
}

bool RuleEngine::has_true_witness(CompiledRule& rule, const ValueId* head) {
    for (auto& literals : rule.disjuncts) {
        Search search{*this, literals, std::vector<ValueId>(rule.slot_count, NO_VALUE_ID), true,
                      [](bool) { return true; }};
        for (std::size_t i = 0; i < rule.head_slot.size(); ++i) {
            if (rule.head_slot[i] != NO_SLOT) search.slots[rule.head_slot[i]] = head[i];
        }
        search.step(true);
        if (search.stopped) return true;
    }
    return false;
}

std::vector<ValueId> RuleEngine::inconsistent_heads(CompiledRule& rule,
                                                    const std::vector<ValueId>& candidates) {
    const std::size_t arity = rule.head_slot.size();
    Valuation distinct;
    distinct.set_arity(arity);
    std::vector<ValueId> heads;
    for (std::size_t at = 0; at < candidates.size(); at += arity) {
        const ValueId* head = candidates.data() + at;
        if (!distinct.add_ids(head, TRUE)) continue;  // met before
        if (!has_true_witness(rule, head)) heads.insert(heads.end(), head, head + arity);
    }
    return heads;
}

}  // namespace Morvel
