// DemandEvaluation: the true tuples of one literal of a module whose program is positive
// Datalog, derived from the literal's constants outward (magic sets, or, for right-linear
// recursion, along the chain of bound constants) instead of computing the whole model. For such a
// module the model is the least model of its facts and rules, with every other tuple of the domain
// products unknown, so the tuples this derives are exactly the model's true tuples that match the
// literal.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "model/ValueIds.h"
#include "reasoning/Valuation.h"

namespace Morvel {

class Fact;
class ModelStore;
class Value;

class DemandEvaluation {
  public:
    /// For a module of shape ModuleShape::POSITIVE, whose model is the least model of its facts
    /// and rules, and whose rules add no constant to a domain.
    explicit DemandEvaluation(ModelStore& module);

    /// A table of the literal's relation that holds, as true, every tuple of the model that
    /// matches the literal's constants and is true there (and possibly other true tuples of the
    /// relation, which do not match).
    Valuation derive(const Fact& literal);

  private:
    // A relation's tuples, or the demanded bindings of one (relation, bound places). Rows below
    // seen were joined by every plan; rows from seen to end are the present round's change.
    struct Table {
        Valuation rows;
        Valuation::RowIndex seen = 0;
        Valuation::RowIndex end = 0;
    };
    // An argument: a variable's slot in its rule, or a constant (slot -1).
    struct Term {
        int slot;
        ValueId constant;
    };
    struct Atom {
        Table* table;
        std::vector<Term> terms;
    };
    // One step of a join: the atom, its places bound when it is reached (bit i for place i), and
    // the places that bind a variable (a variable met twice compares at its second place).
    struct Step {
        std::size_t atom;
        std::uint32_t mask;
        std::vector<std::pair<std::size_t, int>> fresh;
    };
    // A conjunctive rule over tables. orders[i] joins the new rows of atom i with the rest.
    struct Plan {
        Atom head;
        std::vector<Atom> body;
        std::size_t slots;
        std::vector<std::vector<Step>> orders;
    };

    static std::vector<Step> order_from(const std::vector<Atom>& body, std::size_t first,
                                        std::vector<bool> bound);
    Table& table_of(const std::string& relation);
    Table& demand_table(const std::string& relation, std::uint32_t mask);
    // Adds the plans that derive the relation's tuples demanded with the mask's places bound,
    // and those that fill the demand tables its rules' bodies reach.
    void adorn(const std::string& relation, std::uint32_t mask);
    void adorn_alternative(const Fact& head, std::uint32_t mask,
                           const std::vector<Fact*>& alternative);
    // The plans that fill the demand tables of the derived literals of a body, whose first atom
    // binds what the head's bound places give; literals[i] is the literal of atom i (null for
    // that first atom).
    void demand_reached(const std::vector<Atom>& body, const std::vector<const Fact*>& literals,
                        std::size_t slots);
    bool right_linear(const std::string& relation, std::uint32_t mask) const;
    // Whether a relation the given ones derive from (or one of them) is the relation.
    bool reaches(std::set<std::string> from, const std::string& relation) const;
    void adorn_right_linear(const std::string& relation, std::uint32_t mask,
                            const std::vector<ValueId>& constants);
    // One alternative of a right-linear rule: a recursive one extends the chain of reached bound
    // tuples, an exit one derives answers from them.
    void adorn_chain_step(const Fact& head, const std::vector<Fact*>& alternative,
                          std::uint32_t mask, const std::vector<ValueId>& constants,
                          Table& reached);
    // The variables of one rule alternative, numbered in order of appearance.
    struct Slots {
        std::map<std::string, int> numbers;
        Term term_of(const Value* argument);
    };
    static Atom atom_of(Table& table, const Fact& literal, Slots& slots);
    void add_plan(Atom head, std::vector<Atom> body, std::size_t slots);
    // The places of an asked relation bound to constants, as ids: a relation no rule derives is
    // answered from its own facts, and only those matching the constants need a row.
    struct Bound {
        const std::string* relation = nullptr;
        std::vector<std::pair<std::size_t, ValueId>> places;
        bool matches(std::span<const ValueId> tuple) const;
    };
    void fill_tables(const Bound& bound);
    void run();
    void join(const Plan& plan, const std::vector<Step>& order, std::size_t step, std::size_t delta,
              std::vector<ValueId>& bindings, std::vector<ValueId>& heads);

    ModelStore& module_;
    std::set<std::string> derived_;  // relations some rule derives
    std::deque<Table> storage_;
    std::map<std::string, Table*> tables_;
    std::map<std::pair<std::string, std::uint32_t>, Table*> demands_;
    std::vector<std::pair<std::string, std::uint32_t>> unadorned_;
    std::vector<Plan> plans_;
};

}  // namespace Morvel
