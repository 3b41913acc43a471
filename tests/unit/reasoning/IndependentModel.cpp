// The independent model computation: truth tables, constants and pools of its own, and the three
// phases of reasoning over std::map tables, every rule evaluated in full against the whole model.
#include "reasoning/IndependentModel.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "model/Domain.h"
#include "model/Fact.h"
#include "model/FactList.h"
#include "model/Relation.h"
#include "model/Rule.h"

namespace Morvel::testing {

// ---- Truth values.

namespace {

constexpr Truth T = Truth::t;
constexpr Truth F = Truth::f;
constexpr Truth U = Truth::u;
constexpr Truth I = Truth::i;

// Rows and columns in the order t, f, u, i.
std::size_t slot(Truth value) {
    return static_cast<std::size_t>(value) - 1;
}

constexpr Truth AND_TABLE[4][4] = {
    {T, F, U, I},
    {F, F, F, F},
    {U, F, U, U},
    {I, F, U, I},
};
constexpr Truth OR_TABLE[4][4] = {
    {T, T, T, T},
    {T, F, U, I},
    {T, U, U, I},
    {T, I, I, I},
};
constexpr Truth JOIN_TABLE[4][4] = {
    {T, I, T, I},
    {I, F, F, I},
    {T, F, U, I},
    {I, I, I, I},
};

}  // namespace

std::string truth_name(Truth value) {
    switch (value) {
        case T:
            return "true";
        case F:
            return "false";
        case U:
            return "unknown";
        case I:
            return "inconsistent";
    }
    return "invalid";
}

Truth truth_of_code(int code) {
    if (code < 1 || code > 4)
        throw std::runtime_error("not a truth value: " + std::to_string(code));
    return static_cast<Truth>(code);
}

Truth truth_not(Truth a) {
    return a == T ? F : a == F ? T : a;
}

Truth truth_and(Truth a, Truth b) {
    return AND_TABLE[slot(a)][slot(b)];
}

Truth truth_or(Truth a, Truth b) {
    return OR_TABLE[slot(a)][slot(b)];
}

Truth knowledge_join(Truth a, Truth b) {
    return JOIN_TABLE[slot(a)][slot(b)];
}

// ---- Constants and pools.

namespace {

bool numeric_content(variable_type type) {
    return type == INTEGER || type == REAL || type == LOGIC;
}

// Numbers in ascending order; every NaN is one constant, after all other numbers.
int compare_numbers(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) - std::isnan(b);
    return a < b ? -1 : a > b ? 1 : 0;
}

int compare_constants(const Constant& a, const Constant& b) {
    if (a.type != b.type) return a.type < b.type ? -1 : 1;
    if (numeric_content(a.type)) return compare_numbers(a.number, b.number);
    return a.text.compare(b.text);
}

}  // namespace

bool Constant::operator<(const Constant& other) const {
    return compare_constants(*this, other) < 0;
}

bool Constant::operator==(const Constant& other) const {
    return compare_constants(*this, other) == 0;
}

Constant constant_of(const Value& value) {
    Constant constant;
    constant.type = value.get_type();
    switch (constant.type) {
        case INTEGER:
        case LOGIC:
            constant.number = value.get_value_int();
            break;
        case REAL:
            // -0.0 is the constant 0.0.
            constant.number = value.get_value_double() + 0.0;
            break;
        case VARIABLE:
            throw std::logic_error("a variable is not a constant: " + value.text());
        default:
            constant.text = value.text();
    }
    constant.shown = value.print(false);
    return constant;
}

bool Pools::add(const std::string& module, const Domain& domain, const Constant& constant) {
    return pools_[{module, domain.get_name(), domain.get_type()}].insert(constant).second;
}

const std::set<Constant>& Pools::of(const std::string& module, const Domain& domain) const {
    const auto found = pools_.find({module, domain.get_name(), domain.get_type()});
    return found == pools_.end() ? none_ : found->second;
}

namespace {

const Relation* relation_named(const ModuleText& module, const std::string& name) {
    for (const Relation* relation : *module.relations) {
        if (relation->get_name() == name) return relation;
    }
    return nullptr;
}

bool has_pool(variable_type type) {
    return type == LITERAL || type == STRING || type == INTEGER || type == REAL || type == DATE ||
           type == DATE_TIME || type == LOGIC;
}

// Pools the constant arguments of a tuple of the module's relation, each under the domain of its
// place; whether any was new.
template <typename Arguments>
bool pool_arguments(const ModuleText& module, const std::string& relation_name,
                    const Arguments& arguments, Pools& pools) {
    const Relation* relation = relation_named(module, relation_name);
    if (relation == nullptr) return false;
    const std::vector<Domain*>& params = *relation->get_params();
    bool grew = false;
    for (std::size_t k = 0; k < arguments.size() && k < params.size(); ++k) {
        if (arguments[k]->get_type() == VARIABLE) continue;
        grew = pools.add(module.name, *params[k], constant_of(*arguments[k])) || grew;
    }
    return grew;
}

void pool_literal(const Fact& literal, const std::map<std::string, const ModuleText*>& program,
                  Pools& pools) {
    if (literal.get_value() == FALSE) return;
    const auto target = program.find(literal.get_module());
    if (target == program.end()) return;
    pool_arguments(*target->second, literal.get_relation(), *literal.get_params(), pools);
}

}  // namespace

void pool_program(const std::vector<ModuleText>& program, Pools& pools) {
    std::map<std::string, const ModuleText*> by_name;
    for (const ModuleText& module : program) by_name.emplace(module.name, &module);
    for (const ModuleText& module : program) {
        for (const Rule* rule : *module.rules) {
            pool_literal(*rule->get_head(), by_name, pools);
            for (const std::vector<Fact*>* branch : *rule->get_body()) {
                for (const Fact* literal : *branch) pool_literal(*literal, by_name, pools);
            }
        }
        for (const FactList::Row row : *module.facts) {
            if (row.value != FALSE) pool_arguments(module, row.relation, row.arguments, pools);
        }
    }
}

// ---- Scope.

namespace {

bool is_ground(const Fact& literal) {
    for (const Value* argument : *literal.get_params()) {
        if (argument->get_type() == VARIABLE) return false;
    }
    return true;
}

// Why a branch of a rule is out of scope, or "".
std::string branch_out_of_scope(const ModuleText& module, const std::vector<Fact*>& branch,
                                const ReadableModels& readable) {
    std::set<std::string> bound;
    for (const Fact* literal : branch) {
        if (literal->get_bel_params() != nullptr || literal->get_module() == "BEL") {
            return "a rule with a belief literal";
        }
        if (literal->get_module() == "math") {
            for (const Value* argument : *literal->get_params()) {
                if (argument->get_type() == VARIABLE && bound.count(argument->text()) == 0) {
                    return "a math literal with a variable no literal before it binds";
                }
            }
            continue;
        }
        if (literal->get_module() == module.name) {
            if (relation_named(module, literal->get_relation()) == nullptr) {
                return "a rule reading an undeclared relation";
            }
            if (literal->is_set_query()) return "a set literal of the module's own relation";
        } else {
            const auto other = readable.find(literal->get_module());
            if (other == readable.end()) return "a rule reading a module out of scope";
            if (other->second.count(literal->get_relation()) == 0) {
                return "a rule reading an undeclared relation";
            }
        }
        for (const Value* argument : *literal->get_params()) {
            if (argument->get_type() == VARIABLE) bound.insert(argument->text());
        }
    }
    return "";
}

std::string rule_out_of_scope(const ModuleText& module, const Rule& rule,
                              const ReadableModels& readable) {
    const Fact& head = *rule.get_head();
    if (head.get_module() != module.name) return "a rule head of another module";
    if (relation_named(module, head.get_relation()) == nullptr) {
        return "a rule head of an undeclared relation";
    }
    // A head without variables over several branches reads the joins of whole answers, which
    // are computed here for the module's own and readable relations only.
    if (is_ground(head) && rule.get_body()->size() > 1) {
        for (const std::vector<Fact*>* branch : *rule.get_body()) {
            for (const Fact* literal : *branch) {
                if (literal->get_module() == "math") {
                    return "a math literal in a rule with a ground head and several branches";
                }
            }
        }
    }
    for (const std::vector<Fact*>* branch : *rule.get_body()) {
        std::string why = branch_out_of_scope(module, *branch, readable);
        if (!why.empty()) return why;
    }
    return "";
}

}  // namespace

std::string out_of_scope(const ModuleText& module, const ReadableModels& readable) {
    for (const Relation* relation : *module.relations) {
        for (const Domain* domain : *relation->get_params()) {
            if (!has_pool(domain->get_type())) return "a parameter domain without constants";
        }
    }
    for (const FactList::Row row : *module.facts) {
        for (const Value* argument : row.arguments) {
            if (argument->get_type() == VARIABLE) return "a fact with a variable";
        }
    }
    for (const Rule* rule : *module.rules) {
        std::string why = rule_out_of_scope(module, *rule, readable);
        if (!why.empty()) return why;
    }
    return "";
}

// ---- The computation.

namespace {

// Generous bounds on the work of one computation: a model that has not settled by then never will.
constexpr int MAX_PASSES = 100000;
constexpr int MAX_ITERATIONS = 10000;

using Bindings = std::map<std::string, Constant>;

// One way of satisfying a branch: a binding of its variables under which every literal reads a
// stored tuple (or a math answer), with the conjunction of the literals' values.
struct Witness {
    Bindings bindings;
    Truth value;
};

// Adds the value to the tuple by the knowledge join; whether the table gained knowledge (a new
// tuple always counts).
bool join_into(Table& table, const Row& tuple, Truth value) {
    const auto [place, inserted] = table.emplace(tuple, value);
    if (inserted) return true;
    const Truth before = place->second;
    place->second = knowledge_join(before, value);
    return place->second != before;
}

std::size_t fingerprint(const Model& model) {
    std::size_t sum = 0;
    for (const auto& [name, table] : model) {
        for (const auto& [tuple, value] : table) sum += value == I ? 2 : value == U ? 0 : 1;
    }
    return sum;
}

std::size_t phase_two_weight(const Table& table) {
    std::size_t sum = 0;
    for (const auto& [tuple, value] : table) sum += value == I ? 2 : 1;
    return sum;
}

// Drops from the table every tuple that is inconsistent in the other.
void drop_inconsistent(Table& table, const Table& other) {
    for (const auto& [tuple, value] : other) {
        if (value == I) table.erase(tuple);
    }
}

// The value a literal reads from a tuple's value: a set literal tests membership (the set names
// the values of the tuple that satisfy it, the literal's sign included), a negated one negates.
Truth literal_value(const Fact& literal, Truth stored) {
    if (!literal.is_set_query()) return literal.get_value() == FALSE ? truth_not(stored) : stored;
    const bool positive = literal.get_value() == TRUE;
    const bool negated = literal.get_value() == FALSE;
    bool accepted = false;
    for (const Value* member : *literal.get_set()) {
        if (member->get_type() != LOGIC) continue;
        const Truth named = truth_of_code(member->get_value_int());
        if (named == U || named == I) {
            accepted = accepted || named == stored;
        } else if (positive || negated) {
            accepted = accepted || stored == (positive ? named : truth_not(named));
        }
    }
    return accepted ? T : F;
}

// The math module's answer for constant arguments.
Truth math_answer(const std::string& name, const Row& a) {
    const auto n = [&a](std::size_t k) { return a[k].number; };
    const auto has = [&name](const char* part) { return name.find(part) != std::string::npos; };
    Truth answer = U;
    const auto test = [&answer](bool holds) { answer = holds ? T : F; };
    if (name == "lt" || name == "ltR") test(n(0) < n(1));
    if (name == "le" || name == "leR") test(n(0) <= n(1));
    if (name == "gt" || name == "gtR") test(n(0) > n(1));
    if (name == "ge" || name == "geR") test(n(0) >= n(1));
    if (has("eq")) {
        const bool numeric = numeric_content(a[0].type);
        test(a[0].type == a[1].type && (numeric ? n(0) == n(1) : a[0].text == a[1].text));
    }
    if (has("sum")) test(n(0) + n(1) == n(2));
    if (has("product")) test(n(0) * n(1) == n(2));
    if (has("quotient")) {
        if (n(1) == 0) return U;
        test(n(0) / n(1) == n(2));
    }
    if (has("min")) test(std::min(n(0), n(1)) == n(2));
    if (has("max")) test(std::max(n(0), n(1)) == n(2));
    if (has("round")) {
        const double factor = std::pow(10.0, n(1));
        if (factor == 0) return U;
        test(std::round(n(0) * factor) / factor == n(2));
    }
    if (has("logic_value")) answer = truth_of_code(static_cast<int>(n(0)));
    return answer;
}

// Binds the literal's arguments to a tuple, extending the bindings; false when they disagree.
bool match(const Fact& literal, const Row& tuple, Bindings& bindings) {
    const std::vector<Value*>& arguments = *literal.get_params();
    if (arguments.size() != tuple.size()) return false;
    for (std::size_t k = 0; k < tuple.size(); ++k) {
        if (arguments[k]->get_type() != VARIABLE) {
            if (!(constant_of(*arguments[k]) == tuple[k])) return false;
            continue;
        }
        const auto [place, inserted] = bindings.emplace(arguments[k]->text(), tuple[k]);
        if (!inserted && !(place->second == tuple[k])) return false;
    }
    return true;
}

// The literal's arguments with the bindings substituted; every variable must be bound.
Row substitute(const Fact& literal, const Bindings& bindings) {
    Row tuple;
    for (const Value* argument : *literal.get_params()) {
        tuple.push_back(argument->get_type() == VARIABLE ? bindings.at(argument->text())
                                                         : constant_of(*argument));
    }
    return tuple;
}

// ---- Whole answers and their joins, for a head without variables over several branches.
//
// Without head variables nothing is projected: every row of the disjunction of the branches'
// conjunctions fires on its own, and rows of different branches meet in that disjunction, where
// a tuple missing on one side is unknown there. So these rules are evaluated by the joins as the
// language defines them, rows that cannot fire included.

// An answer: a list of variable names and a table of rows over them.
struct Answer {
    std::vector<std::string> names;
    Table rows;
};

constexpr std::size_t NO_PARTNER = static_cast<std::size_t>(-1);

// What a join puts where a row has no value: a constant of no type, equal only to itself.
Constant filler() {
    Constant constant;
    constant.text = "<filler>";
    constant.shown = "<filler>";
    return constant;
}

// The literal's answer read from a table, its sign or set applied: a row over its distinct
// variables (in byte order of their names) for every tuple it binds to, or the empty answer (no
// variables, no rows) when it binds to none.
Answer literal_answer(const Fact& literal, const Table& source) {
    Answer answer;
    std::set<std::string> names;
    for (const Value* argument : *literal.get_params()) {
        if (argument->get_type() == VARIABLE) names.insert(argument->text());
    }
    answer.names.assign(names.begin(), names.end());
    for (const auto& [tuple, stored] : source) {
        Bindings bindings;
        if (!match(literal, tuple, bindings)) continue;
        Row row;
        for (const std::string& name : answer.names) row.push_back(bindings.at(name));
        join_into(answer.rows, row, literal_value(literal, stored));
    }
    if (answer.rows.empty()) return Answer{};
    return answer;
}

// The left row followed by the right row's values at the right variables without a partner.
Row joined_row(const Row& left, const Row& right, const std::vector<std::size_t>& back) {
    Row row = left;
    for (std::size_t j = 0; j < right.size(); ++j) {
        if (back[j] == NO_PARTNER) row.push_back(right[j]);
    }
    return row;
}

// A right row that matched no left row, placed over a left row (borrowed; null when the left
// side has no rows, and fillers stand for it): the left variables take the partner's value where
// they have one.
Row placed_row(const Row* left, const Row& right, const std::vector<std::size_t>& partner,
               const std::vector<std::size_t>& back) {
    Row row;
    for (std::size_t i = 0; i < partner.size(); ++i) {
        row.push_back(partner[i] != NO_PARTNER ? right[partner[i]]
                      : left != nullptr        ? (*left)[i]
                                               : filler());
    }
    return joined_row(row, right, back);
}

// Joins two answers on their shared variables, rows that find no partner meeting unknown.
Answer join(const Answer& left, const Answer& right, Truth (*op)(Truth, Truth)) {
    std::vector<std::size_t> partner(left.names.size(), NO_PARTNER);
    std::vector<std::size_t> back(right.names.size(), NO_PARTNER);
    for (std::size_t i = 0; i < left.names.size(); ++i) {
        for (std::size_t j = 0; j < right.names.size() && partner[i] == NO_PARTNER; ++j) {
            if (left.names[i] == right.names[j]) partner[i] = j, back[j] = i;
        }
    }
    Answer out{left.names, {}};
    for (std::size_t j = 0; j < right.names.size(); ++j) {
        if (back[j] == NO_PARTNER) out.names.push_back(right.names[j]);
    }
    std::set<Row> right_matched;
    for (const auto& [k, v] : left.rows) {
        bool matched = false;
        for (const auto& [k2, v2] : right.rows) {
            bool agree = true;
            for (std::size_t i = 0; i < partner.size(); ++i) {
                agree = agree && (partner[i] == NO_PARTNER || k[i] == k2[partner[i]]);
            }
            if (!agree) continue;
            join_into(out.rows, joined_row(k, k2, back), op(v, v2));
            matched = true;
            right_matched.insert(k2);
        }
        if (matched) continue;
        if (right.rows.empty()) {
            join_into(out.rows, joined_row(k, Row(right.names.size(), filler()), back), op(v, U));
        }
        for (const auto& [k2, v2] : right.rows) {
            join_into(out.rows, joined_row(k, k2, back), op(v, U));
        }
    }
    for (const auto& [k2, v2] : right.rows) {
        if (right_matched.count(k2) != 0) continue;
        if (left.rows.empty()) {
            join_into(out.rows, placed_row(nullptr, k2, partner, back), op(U, v2));
        }
        for (const auto& [k, v] : left.rows) {
            join_into(out.rows, placed_row(&k, k2, partner, back), op(U, v2));
        }
    }
    return out;
}

class Reasoner {
  public:
    Reasoner(const ModuleText& module, Pools& pools, const ReadableModels& readable);
    Model run();

  private:
    void initialize();
    void add_domain_facts();
    void add_unknown_tuples();
    void run_phase_one();
    void run_phase_two(const Model& phase_one);
    void run_phase_three(const Model& phase_one);
    bool apply(const Rule& rule, Truth target);
    std::vector<Row> firing_tuples(const Rule& rule, Truth target) const;
    bool joined_body_has(const Rule& rule, Truth target) const;
    const Table& source(const Fact& literal) const;
    std::vector<Witness> witnesses(const std::vector<Fact*>& branch) const;
    void extend(const Witness& witness, const Fact& literal, std::vector<Witness>& out) const;
    bool fire(const Fact& head, const Row& tuple, Truth value);
    Table& head_table(const Rule& rule) { return model_.at(rule.get_head()->get_relation()); }

    const ModuleText& module_;
    Pools& pools_;
    const ReadableModels& readable_;
    std::vector<std::tuple<std::string, Row, Truth>> facts_;
    Model model_;
};

Reasoner::Reasoner(const ModuleText& module, Pools& pools, const ReadableModels& readable)
    : module_(module), pools_(pools), readable_(readable) {
    for (const FactList::Row row : *module.facts) {
        Row tuple;
        for (const Value* argument : row.arguments) tuple.push_back(constant_of(*argument));
        facts_.emplace_back(row.relation, std::move(tuple), truth_of_code(row.value));
    }
}

// The beginning facts and the domain facts, in a table per relation.
void Reasoner::initialize() {
    model_.clear();
    for (const Relation* relation : *module_.relations) model_[relation->get_name()];
    for (const auto& [relation, tuple, value] : facts_) {
        const auto table = model_.find(relation);
        if (table == model_.end()) throw std::runtime_error("a fact of no relation: " + relation);
        join_into(table->second, tuple, value);
    }
    add_domain_facts();
}

// Every constant of a domain's pool is true in the domain's relation.
void Reasoner::add_domain_facts() {
    for (const Domain* domain : *module_.domains) {
        const auto table = model_.find(domain->get_name());
        if (table == model_.end()) continue;
        for (const Constant& constant : pools_.of(module_.name, *domain)) {
            join_into(table->second, {constant}, T);
        }
    }
}

// Every tuple of a relation's domain product that the model does not hold, as unknown.
void Reasoner::add_unknown_tuples() {
    for (const Relation* relation : *module_.relations) {
        std::vector<Row> product{Row{}};
        for (const Domain* domain : *relation->get_params()) {
            std::vector<Row> longer;
            for (const Row& prefix : product) {
                for (const Constant& constant : pools_.of(module_.name, *domain)) {
                    longer.push_back(prefix);
                    longer.back().push_back(constant);
                }
            }
            product = std::move(longer);
        }
        Table& table = model_.at(relation->get_name());
        for (Row& tuple : product) table.emplace(std::move(tuple), U);
    }
}

Model Reasoner::run() {
    initialize();
    for (int iteration = 0;; ++iteration) {
        if (iteration == MAX_ITERATIONS) throw std::runtime_error("the iterations do not settle");
        const Model before = model_;
        run_phase_one();
        const Model phase_one = model_;
        run_phase_two(phase_one);
        run_phase_three(phase_one);
        if (fingerprint(before) == fingerprint(model_)) break;
    }
    add_unknown_tuples();
    return model_;
}

// Fires everything the rules support, pass after pass, until a pass gains nothing.
void Reasoner::run_phase_one() {
    for (int pass = 0;; ++pass) {
        if (pass == MAX_PASSES) throw std::runtime_error("phase one does not settle");
        bool gained = false;
        for (const Rule* rule : *module_.rules) gained = apply(*rule, T) || gained;
        if (!gained) return;
    }
}

// Starts again from the facts and derives without the tuples phase one found inconsistent, until
// a pass in which no rule changes the weight of its head relation.
void Reasoner::run_phase_two(const Model& phase_one) {
    initialize();
    for (const Rule* rule : *module_.rules) {
        drop_inconsistent(head_table(*rule), phase_one.at(rule->get_head()->get_relation()));
    }
    for (int pass = 0;; ++pass) {
        if (pass == MAX_PASSES) throw std::runtime_error("phase two does not settle");
        bool changed = false;
        for (const Rule* rule : *module_.rules) {
            const std::size_t weight = phase_two_weight(head_table(*rule));
            apply(*rule, T);
            drop_inconsistent(head_table(*rule), phase_one.at(rule->get_head()->get_relation()));
            changed = changed || phase_two_weight(head_table(*rule)) != weight;
        }
        if (!changed) return;
    }
}

// Brings back the conflicts of phase one and spreads inconsistency through the rules.
void Reasoner::run_phase_three(const Model& phase_one) {
    for (const auto& [name, table] : phase_one) {
        for (const auto& [tuple, value] : table) {
            if (value == I) join_into(model_.at(name), tuple, I);
        }
    }
    for (int pass = 0;; ++pass) {
        if (pass == MAX_PASSES) throw std::runtime_error("phase three does not settle");
        bool gained = false;
        for (const Rule* rule : *module_.rules) gained = apply(*rule, I) || gained;
        if (!gained) return;
    }
}

bool Reasoner::apply(const Rule& rule, Truth target) {
    bool gained = false;
    for (const Row& tuple : firing_tuples(rule, target)) {
        gained = fire(*rule.get_head(), tuple, target) || gained;
    }
    return gained;
}

// The head tuples whose body value is the target. A head with variables reads the variables only
// in the body existentially: its tuple's value is the disjunction over every witness of every
// branch. A head without variables fires when any witness has the target value on its own.
std::vector<Row> Reasoner::firing_tuples(const Rule& rule, Truth target) const {
    const Fact& head = *rule.get_head();
    std::vector<Row> firing;
    if (is_ground(head) && rule.get_body()->size() > 1) {
        if (joined_body_has(rule, target)) firing.push_back(substitute(head, {}));
        return firing;
    }
    if (is_ground(head)) {
        for (const std::vector<Fact*>* branch : *rule.get_body()) {
            for (const Witness& witness : witnesses(*branch)) {
                if (witness.value == target) return {substitute(head, {})};
            }
        }
        return firing;
    }
    std::map<Row, Truth> body;
    for (const std::vector<Fact*>* branch : *rule.get_body()) {
        for (const Witness& witness : witnesses(*branch)) {
            const auto [place, inserted] =
                body.emplace(substitute(head, witness.bindings), witness.value);
            if (!inserted) place->second = truth_or(place->second, witness.value);
        }
    }
    for (const auto& [tuple, value] : body) {
        if (value == target) firing.push_back(tuple);
    }
    return firing;
}

// Whether the disjunction of the branches' conjunctions, joined whole, has a row of the target
// value (a rule whose head has no variables, over several branches, without math literals).
bool Reasoner::joined_body_has(const Rule& rule, Truth target) const {
    Answer body;
    for (const std::vector<Fact*>* branch : *rule.get_body()) {
        Answer conjunction{{}, {{Row{}, T}}};
        for (const Fact* literal : *branch) {
            conjunction = join(conjunction, literal_answer(*literal, source(*literal)), truth_and);
        }
        body = join(body, conjunction, truth_or);
    }
    for (const auto& [row, value] : body.rows) {
        if (value == target) return true;
    }
    return false;
}

// The table a literal of the module's own or of a readable module reads; another module answers
// from its finished model, its unknown tuples included.
const Table& Reasoner::source(const Fact& literal) const {
    const Model& model =
        literal.get_module() == module_.name ? model_ : readable_.at(literal.get_module());
    return model.at(literal.get_relation());
}

// The witnesses of a branch whose value is true or inconsistent. A literal that reads no stored
// tuple, or a conjunction that is false or unknown, never fires: only these rows can.
std::vector<Witness> Reasoner::witnesses(const std::vector<Fact*>& branch) const {
    std::vector<Witness> current{Witness{Bindings{}, T}};
    for (const Fact* literal : branch) {
        std::vector<Witness> next;
        for (const Witness& witness : current) extend(witness, *literal, next);
        current = std::move(next);
    }
    return current;
}

void Reasoner::extend(const Witness& witness, const Fact& literal,
                      std::vector<Witness>& out) const {
    const auto keep = [&out](Bindings bindings, Truth value) {
        if (value == T || value == I) out.push_back(Witness{std::move(bindings), value});
    };
    if (literal.get_module() == "math") {
        const Truth answer =
            math_answer(literal.get_relation(), substitute(literal, witness.bindings));
        keep(witness.bindings, truth_and(witness.value, literal_value(literal, answer)));
        return;
    }
    for (const auto& [tuple, stored] : source(literal)) {
        Bindings bindings = witness.bindings;
        if (!match(literal, tuple, bindings)) continue;
        keep(std::move(bindings), truth_and(witness.value, literal_value(literal, stored)));
    }
}

// Adds a head tuple: its constants join their domains first (which adds them to the domain
// relations), then the tuple takes the value, negated for a negated head.
bool Reasoner::fire(const Fact& head, const Row& tuple, Truth value) {
    const Relation& relation = *relation_named(module_, head.get_relation());
    const std::vector<Domain*>& params = *relation.get_params();
    bool grew = false;
    for (std::size_t k = 0; k < tuple.size() && k < params.size(); ++k) {
        grew = pools_.add(module_.name, *params[k], tuple[k]) || grew;
    }
    if (grew) add_domain_facts();
    const Truth added = head.get_value() == FALSE ? truth_not(value) : value;
    return join_into(model_.at(head.get_relation()), tuple, added);
}

}  // namespace

Model compute_model(const ModuleText& module, Pools& pools, const ReadableModels& readable) {
    return Reasoner(module, pools, readable).run();
}

}  // namespace Morvel::testing
