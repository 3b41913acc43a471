// Demand-driven derivation for positive modules: which modules qualify, the rewriting of their
// rules into plans that derive only demanded tuples, and the semi-naive run of those plans.
#include "reasoning/DemandEvaluation.h"

#include <algorithm>
#include <array>
#include <bit>
#include <unordered_map>

#include "base/Interpreter.h"
#include "model/Domain.h"
#include "model/Fact.h"
#include "model/FactList.h"
#include "model/Relation.h"
#include "model/Rule.h"
#include "model/VariableSpace.h"
#include "reasoning/ModelStore.h"

namespace Morvel {

namespace {

bool is_variable(const Value* value) {
    return value->get_type() == VARIABLE;
}

}  // namespace

DemandEvaluation::DemandEvaluation(ModelStore& module) : module_(module) {
    for (const Rule* rule : *module.get_rules()) derived_.insert(rule->get_head()->get_relation());
}

DemandEvaluation::Table& DemandEvaluation::table_of(const std::string& relation) {
    auto found = tables_.find(relation);
    if (found != tables_.end()) return *found->second;
    Table& table = storage_.emplace_back();
    table.rows.set_arity(module_.first_relation(relation)->get_params()->size());
    tables_.emplace(relation, &table);
    return table;
}

DemandEvaluation::Table& DemandEvaluation::demand_table(const std::string& relation,
                                                        std::uint32_t mask) {
    auto found = demands_.find({relation, mask});
    if (found != demands_.end()) return *found->second;
    Table& table = storage_.emplace_back();
    table.rows.set_arity(static_cast<std::size_t>(std::popcount(mask)));
    demands_.emplace(std::make_pair(relation, mask), &table);
    unadorned_.emplace_back(relation, mask);
    return table;
}

std::vector<DemandEvaluation::Step> DemandEvaluation::order_from(const std::vector<Atom>& body,
                                                                 std::size_t first,
                                                                 std::vector<bool> bound) {
    std::vector<Step> order;
    std::vector<bool> taken(body.size(), false);
    auto take = [&](std::size_t atom) {
        Step step{atom, 0, {}};
        const auto& terms = body[atom].terms;
        for (std::size_t place = 0; place < terms.size(); ++place) {
            const int slot = terms[place].slot;
            if (slot < 0 || bound[slot]) {
                step.mask |= 1u << place;
            } else {
                step.fresh.emplace_back(place, slot);
            }
        }
        for (const auto& [place, slot] : step.fresh) bound[slot] = true;
        taken[atom] = true;
        order.push_back(std::move(step));
    };
    take(first);
    while (order.size() < body.size()) {
        // Next the atom with the most bound places, one fully bound (a mere check) first; the
        // earlier atom on a tie.
        std::size_t best = body.size();
        std::pair<bool, std::size_t> best_score{false, 0};
        for (std::size_t atom = 0; atom < body.size(); ++atom) {
            if (taken[atom]) continue;
            std::size_t bound_places = 0;
            for (const Term& term : body[atom].terms) {
                bound_places += term.slot < 0 || bound[term.slot] ? 1 : 0;
            }
            const std::pair<bool, std::size_t> score{bound_places == body[atom].terms.size(),
                                                     bound_places};
            if (best == body.size() || score > best_score) {
                best = atom;
                best_score = score;
            }
        }
        take(best);
    }
    return order;
}

void DemandEvaluation::add_plan(Atom head, std::vector<Atom> body, std::size_t slots) {
    Plan plan{std::move(head), std::move(body), slots, {}};
    for (std::size_t first = 0; first < plan.body.size(); ++first) {
        plan.orders.push_back(order_from(plan.body, first, std::vector<bool>(slots, false)));
    }
    plans_.push_back(std::move(plan));
}

void DemandEvaluation::adorn(const std::string& relation, std::uint32_t mask) {
    for (const Rule* rule : *module_.get_rules()) {
        if (rule->get_head()->get_relation() != relation) continue;
        for (const std::vector<Fact*>* alternative : *rule->get_body()) {
            adorn_alternative(*rule->get_head(), mask, *alternative);
        }
    }
}

DemandEvaluation::Term DemandEvaluation::Slots::term_of(const Value* argument) {
    if (!is_variable(argument)) return Term{-1, ValueIds::instance().intern(argument)};
    auto [at, fresh] = numbers.try_emplace(argument->text(), static_cast<int>(numbers.size()));
    return Term{at->second, 0};
}

DemandEvaluation::Atom DemandEvaluation::atom_of(Table& table, const Fact& literal, Slots& slots) {
    Atom atom{&table, {}};
    for (const Value* argument : *literal.get_params())
        atom.terms.push_back(slots.term_of(argument));
    return atom;
}

void DemandEvaluation::adorn_alternative(const Fact& head, std::uint32_t mask,
                                         const std::vector<Fact*>& alternative) {
    Slots slots;
    // The rule restricted to demanded heads: the demand table of the head's bound places first.
    Atom derived = atom_of(table_of(head.get_relation()), head, slots);
    Atom guard{&demand_table(head.get_relation(), mask), {}};
    for (std::size_t place = 0; place < derived.terms.size(); ++place) {
        if (mask & (1u << place)) guard.terms.push_back(derived.terms[place]);
    }
    std::vector<Atom> body{guard};
    std::vector<const Fact*> literals{nullptr};
    for (const Fact* literal : alternative) {
        body.push_back(atom_of(table_of(literal->get_relation()), *literal, slots));
        literals.push_back(literal);
    }
    demand_reached(body, literals, slots.numbers.size());
    add_plan(std::move(derived), std::move(body), slots.numbers.size());
}

void DemandEvaluation::demand_reached(const std::vector<Atom>& body,
                                      const std::vector<const Fact*>& literals, std::size_t slots) {
    // Bindings pass from the guard (the head's bound places) through the body in join order:
    // each derived literal on the way is demanded with the places bound when it is reached, by
    // the atoms before it.
    std::vector<bool> bound(slots, false);
    for (const Term& term : body[0].terms) {
        if (term.slot >= 0) bound[term.slot] = true;
    }
    const std::vector<Step> order = order_from(body, 0, bound);
    for (std::size_t step = 1; step < order.size(); ++step) {
        const Atom& reached = body[order[step].atom];
        const Fact* literal = literals[order[step].atom];
        if (literal == nullptr || derived_.count(literal->get_relation()) == 0) continue;
        Atom wanted{&demand_table(literal->get_relation(), order[step].mask), {}};
        for (std::size_t place = 0; place < reached.terms.size(); ++place) {
            if (order[step].mask & (1u << place)) wanted.terms.push_back(reached.terms[place]);
        }
        std::vector<Atom> before;
        for (std::size_t earlier = 0; earlier < step; ++earlier) {
            before.push_back(body[order[earlier].atom]);
        }
        add_plan(std::move(wanted), std::move(before), slots);
    }
}

// A relation is right-linear for a set of bound places when, in every alternative of its rules,
// the head's variables at the free places are distinct, occur at no bound place, and either
// (exit) no literal of the relation occurs, or (recursion) exactly one does, holding the head's
// free variables at the same places and none at its bound places, while no other literal
// mentions them; and no other literal's relation depends on it. Then p(c, y) holds exactly when
// a chain of recursive alternatives leads from the bound constants c to bound constants b with
// an exit alternative true for (b, y): the free places pass through the chain untouched, so the
// chain need not be followed once per answer y (see adorn_right_linear).
bool DemandEvaluation::right_linear(const std::string& relation, std::uint32_t mask) const {
    if (mask == 0) return false;
    std::set<std::string> read;  // relations the alternatives read besides the recursion
    for (const Rule* rule : *module_.get_rules()) {
        const Fact& head = *rule->get_head();
        if (head.get_relation() != relation) continue;
        const auto& arguments = *head.get_params();
        std::set<std::string> free;
        for (std::size_t place = 0; place < arguments.size(); ++place) {
            if (mask & (1u << place)) continue;
            if (!free.insert(arguments[place]->text()).second) return false;
        }
        for (std::size_t place = 0; place < arguments.size(); ++place) {
            if ((mask & (1u << place)) && free.count(arguments[place]->text()) != 0) return false;
        }
        for (const std::vector<Fact*>* alternative : *rule->get_body()) {
            const Fact* recursion = nullptr;
            std::set<std::string> elsewhere;  // variables of the other literals
            for (const Fact* literal : *alternative) {
                if (literal->get_relation() == relation) {
                    if (recursion != nullptr) return false;
                    recursion = literal;
                    continue;
                }
                read.insert(literal->get_relation());
                for (const Value* term : *literal->get_params()) {
                    if (is_variable(term)) elsewhere.insert(term->text());
                }
            }
            if (recursion == nullptr) continue;
            for (const std::string& variable : free) {
                if (elsewhere.count(variable) != 0) return false;
            }
            const auto& terms = *recursion->get_params();
            for (std::size_t place = 0; place < terms.size(); ++place) {
                const bool bound_place = (mask & (1u << place)) != 0;
                if (!bound_place) {
                    if (terms[place]->text() != arguments[place]->text()) return false;
                    continue;
                }
                if (!is_variable(terms[place])) continue;
                const std::string& name = terms[place]->text();
                if (free.count(name) != 0) return false;
                // A bound place of the recursion takes a value the head or a literal binds.
                bool bound_in_head = false;
                for (std::size_t at = 0; at < arguments.size(); ++at) {
                    bound_in_head = bound_in_head ||
                                    ((mask & (1u << at)) != 0 && arguments[at]->text() == name);
                }
                if (!bound_in_head && elsewhere.count(name) == 0) return false;
            }
        }
    }
    return !reaches(read, relation);
}

bool DemandEvaluation::reaches(std::set<std::string> from, const std::string& relation) const {
    std::vector<std::string> pending(from.begin(), from.end());
    while (!pending.empty()) {
        const std::string next = pending.back();
        pending.pop_back();
        if (next == relation) return true;
        for (const Rule* rule : *module_.get_rules()) {
            if (rule->get_head()->get_relation() != next) continue;
            for (const std::vector<Fact*>* alternative : *rule->get_body()) {
                for (const Fact* literal : *alternative) {
                    if (from.insert(literal->get_relation()).second) {
                        pending.push_back(literal->get_relation());
                    }
                }
            }
        }
    }
    return false;
}

// The bound tuples a chain of recursive alternatives reaches from the literal's constants fill a
// table of their own; every exit alternative true for one of them and free values y derives the
// answer (constants, y), and so does every fact (b, y) of the relation.
void DemandEvaluation::adorn_right_linear(const std::string& relation, std::uint32_t mask,
                                          const std::vector<ValueId>& constants) {
    Table& reached = storage_.emplace_back();
    reached.rows.set_arity(constants.size());
    reached.rows.add_ids(constants.data(), TRUE);
    for (const Rule* rule : *module_.get_rules()) {
        const Fact& head = *rule->get_head();
        if (head.get_relation() != relation) continue;
        for (const std::vector<Fact*>* alternative : *rule->get_body()) {
            adorn_chain_step(head, *alternative, mask, constants, reached);
        }
    }
    // The relation's facts end chains as the exit alternatives do.
    Table& stored = table_of(relation);
    const std::size_t arity = stored.rows.arity();
    Atom guard{&reached, {}};
    Atom fact{&stored, {}};
    Atom answer{&stored, {}};
    for (std::size_t place = 0, k = 0; place < arity; ++place) {
        const Term variable{static_cast<int>(place), 0};
        fact.terms.push_back(variable);
        if (mask & (1u << place)) {
            guard.terms.push_back(variable);
            answer.terms.push_back(Term{-1, constants[k++]});
        } else {
            answer.terms.push_back(variable);
        }
    }
    add_plan(std::move(answer), {guard, fact}, arity);
}

void DemandEvaluation::adorn_chain_step(const Fact& head, const std::vector<Fact*>& alternative,
                                        std::uint32_t mask, const std::vector<ValueId>& constants,
                                        Table& reached) {
    const std::string& relation = head.get_relation();
    Slots slots;
    const Atom written = atom_of(table_of(relation), head, slots);
    Atom guard{&reached, {}};
    Atom answer{written.table, {}};
    for (std::size_t place = 0, k = 0; place < written.terms.size(); ++place) {
        if (mask & (1u << place)) {
            guard.terms.push_back(written.terms[place]);
            answer.terms.push_back(Term{-1, constants[k++]});
        } else {
            answer.terms.push_back(written.terms[place]);
        }
    }
    std::vector<Atom> body{guard};
    std::vector<const Fact*> literals{nullptr};
    const Fact* recursion = nullptr;
    for (const Fact* literal : alternative) {
        if (literal->get_relation() == relation) {
            recursion = literal;
            continue;
        }
        body.push_back(atom_of(table_of(literal->get_relation()), *literal, slots));
        literals.push_back(literal);
    }
    // A recursive alternative reaches the bound places of its recursion; an exit alternative
    // derives the answer.
    Atom derived = answer;
    if (recursion != nullptr) {
        const Atom next = atom_of(reached, *recursion, slots);
        derived.table = &reached;
        derived.terms.clear();
        for (std::size_t place = 0; place < next.terms.size(); ++place) {
            if (mask & (1u << place)) derived.terms.push_back(next.terms[place]);
        }
    }
    demand_reached(body, literals, slots.numbers.size());
    add_plan(std::move(derived), std::move(body), slots.numbers.size());
}

bool DemandEvaluation::Bound::matches(std::span<const ValueId> tuple) const {
    for (const auto& [place, id] : places) {
        if (place >= tuple.size() || tuple[place] != id) return false;
    }
    return true;
}

void DemandEvaluation::fill_tables(const Bound& bound) {
    ValueIds& ids = ValueIds::instance();
    std::vector<ValueId> tuple;
    for (const FactList::Row fact : module_.get_facts()) {
        auto found = tables_.find(fact.relation);
        if (found == tables_.end()) continue;
        tuple.clear();
        for (const Value* argument : fact.arguments) tuple.push_back(ids.intern(argument));
        if (bound.relation != nullptr && *bound.relation == fact.relation &&
            !bound.matches(tuple)) {
            continue;
        }
        found->second->rows.add_ids(tuple.data(), TRUE);
    }
    VariableSpace* space = interpreter_variable_space();
    for (const Domain* domain : *module_.get_domains()) {
        auto found = tables_.find(domain->get_name());
        if (found == tables_.end()) continue;
        const VariableSpace::Pool* pool =
            space->get_space_of(domain->get_type(), module_.get_name(), domain->get_name());
        if (pool == nullptr) continue;
        pool->for_each([&](const Value* value) {
            const ValueId id = ids.intern(value);
            if (bound.relation != nullptr && *bound.relation == domain->get_name() &&
                !bound.matches(std::span<const ValueId>(&id, 1))) {
                return;
            }
            found->second->rows.add_ids(&id, TRUE);
        });
    }
}

Valuation DemandEvaluation::derive(const Fact& literal) {
    const std::string& relation = literal.get_relation();
    Table& answer = table_of(relation);
    Bound bound;
    const auto& arguments = *literal.get_params();
    for (std::size_t place = 0; place < arguments.size(); ++place) {
        if (is_variable(arguments[place])) continue;
        // Only found: interning here would change which of two values equal in content (0.0 and
        // -0.0) prints for both later. One never interned matches nothing.
        const ValueId id = ValueIds::instance().find(arguments[place]);
        if (id == NO_VALUE_ID) return std::move(answer.rows);
        bound.places.emplace_back(place, id);
    }
    if (derived_.count(relation) != 0) {
        std::uint32_t mask = 0;
        std::vector<ValueId> constants;
        for (const auto& [place, id] : bound.places) {
            mask |= 1u << place;
            constants.push_back(id);
        }
        if (right_linear(relation, mask)) {
            adorn_right_linear(relation, mask, constants);
        } else {
            demand_table(relation, mask).rows.add_ids(constants.data(), TRUE);
        }
        while (!unadorned_.empty()) {
            const auto [next, bound_places] = unadorned_.back();
            unadorned_.pop_back();
            adorn(next, bound_places);
        }
        bound.places.clear();
    } else {
        bound.relation = &relation;
    }
    fill_tables(bound);
    run();
    return std::move(answer.rows);
}

void DemandEvaluation::run() {
    std::vector<ValueId> bindings;
    std::vector<ValueId> heads;
    for (;;) {
        bool changed = false;
        for (Table& table : storage_) {
            table.end = table.rows.row_count();
            changed = changed || table.seen < table.end;
        }
        if (!changed) return;
        for (const Plan& plan : plans_) {
            heads.clear();
            bindings.assign(plan.slots, NO_VALUE_ID);
            for (std::size_t first = 0; first < plan.body.size(); ++first) {
                const Table& table = *plan.body[first].table;
                if (table.seen < table.end)
                    join(plan, plan.orders[first], 0, first, bindings, heads);
            }
            // Rows added now lie beyond the tables' ends: the next round sees them.
            const std::size_t width = std::max<std::size_t>(plan.head.terms.size(), 1);
            for (std::size_t at = 0; at < heads.size(); at += width) {
                plan.head.table->rows.add_ids(heads.data() + at, TRUE);
            }
        }
        for (Table& table : storage_) table.seen = table.end;
    }
}

void DemandEvaluation::join(const Plan& plan, const std::vector<Step>& order, std::size_t step,
                            std::size_t delta, std::vector<ValueId>& bindings,
                            std::vector<ValueId>& heads) {
    if (step == order.size()) {
        for (const Term& term : plan.head.terms) {
            heads.push_back(term.slot < 0 ? term.constant : bindings[term.slot]);
        }
        // A head without places still needs one entry to say that it holds.
        if (plan.head.terms.empty()) heads.push_back(NO_VALUE_ID);
        return;
    }
    const Step& current = order[step];
    const Atom& atom = plan.body[current.atom];
    const Table& table = *atom.table;
    const std::size_t width = atom.terms.size();
    std::array<ValueId, MAX_KEY_COLUMNS> key{};
    for (std::size_t place = 0; place < width; ++place) {
        const Term& term = atom.terms[place];
        if (current.mask & (1u << place)) {
            key[place] = term.slot < 0 ? term.constant : bindings[term.slot];
        }
    }
    // Each combination with a new row is joined once: the new row at the first atom that has
    // one, older rows at the atoms before it.
    Valuation::RowIndex low = 0;
    Valuation::RowIndex high = table.end;
    if (current.atom == delta) low = table.seen;
    if (current.atom < delta) high = table.seen;
    auto visit = [&](Valuation::RowIndex row) {
        if (row < low || row >= high) return;
        const ValueId* ids = table.rows.row_ids(row);
        bool agree = true;
        for (const auto& [place, slot] : current.fresh) {
            if (bindings[slot] == NO_VALUE_ID) {
                bindings[slot] = ids[place];
            } else if (bindings[slot] != ids[place]) {
                agree = false;
                break;
            }
        }
        if (agree) join(plan, order, step + 1, delta, bindings, heads);
        for (const auto& [place, slot] : current.fresh) bindings[slot] = NO_VALUE_ID;
    };
    if (current.atom == delta) {
        for (Valuation::RowIndex row = low; row < high; ++row) {
            const ValueId* ids = table.rows.row_ids(row);
            bool match = true;
            for (std::size_t place = 0; place < width && match; ++place) {
                match = !(current.mask & (1u << place)) || ids[place] == key[place];
            }
            if (match) visit(row);
        }
    } else {
        table.rows.lookup(current.mask, key.data(), visit);
    }
}

}  // namespace Morvel
