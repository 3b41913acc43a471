// ModuleGroup: construction, ownership, lookups, the printed form and the combination of the
// members' answers.
#include "modules/ModuleGroup.h"

#include <map>

#include "base/Exception.h"
#include "base/Interpreter.h"
#include "frontend/Disposable.h"
#include "model/Domain.h"
#include "model/Relation.h"
#include "reasoning/Logic.h"
#include "reasoning/Result.h"
#include "reasoning/Valuation.h"

namespace Morvel {

ModuleGroup::ModuleGroup(std::string name, std::vector<Domain*>* domains,
                         std::vector<Relation*>* relations, std::vector<std::string>* members)
    : domains_(domains), relations_(relations), members_(members), name_(std::move(name)) {
    add_builtin_domains(builtin_domains_, *domains_);
}

ModuleGroup::~ModuleGroup() {
    // While a failed parse is freed, the registry owns the declared domains, relations and members.
    if (Disposable::errorMode) return;
    domains_->resize(domains_->size() - builtin_domains_.size());
    for (Domain* domain : *domains_) delete domain;
    delete domains_;
    for (Relation* relation : *relations_) delete relation;
    delete relations_;
    delete members_;
}

void ModuleGroup::add_whens(BooleanExpression* true_when, BooleanExpression* false_when,
                            BooleanExpression* inconsistent_when) {
    true_when_.reset(true_when);
    false_when_.reset(false_when);
    inconsistent_when_.reset(inconsistent_when);
}

Relation* ModuleGroup::get_relation(const std::string& name) {
    for (Relation* relation : *relations_) {
        if (relation->get_name() == name) return relation;
    }
    throw new Exception("Relation " + name + " not found in module " + name_ + "!\n");
}

std::string ModuleGroup::print() {
    std::string text = "group " + name_ + ":\n";
    if (!relations_->empty()) text += "relations:\n";
    for (const Relation* relation : *relations_) text += "\t" + relation->print() + "\n";
    return text + "\n";
}

int ModuleGroup::get_domain_type(const std::string& name) const {
    for (const Domain* domain : *domains_) {
        if (domain->get_name() == name) return domain->get_type();
    }
    return INVALID;
}

Result ModuleGroup::ask_for_result(Fact* fact) {
    return ask_for_result_generic(fact, nullptr);
}

Result ModuleGroup::evaluate_expression(Expression* expression) {
    return ask_for_result_generic(nullptr, expression);
}

namespace {

// How many members answered each truth value for one tuple, indexed by the value's code.
struct MemberCounts {
    std::int32_t of[INCONSISTENT + 1] = {};
};

// The tuples the members reported, one entry per distinct tuple. Tuples are told apart by their
// interned ids, which are equal exactly when the values are; tuples of different lengths never
// meet, so each length has its own table.
struct CountTable {
    Valuation tuples;  // row index -> counts
    std::vector<MemberCounts> counts;

    void count(const ValueId* ids, logic_type value) {
        Valuation::RowIndex row = 0;
        tuples.add_ids(ids, UNKNOWN, &row);
        if (row >= counts.size()) counts.resize(std::size_t{row} + 1);
        ++counts[row].of[value];
    }
};

}  // namespace

Result ModuleGroup::ask_for_result_generic(Fact* fact, Expression* expression) {
    std::map<std::size_t, CountTable> tables;
    std::vector<std::string> names;
    for (const std::string& member : *members_) {
        ModuleGeneric* module = interpreter_module(member);
        if (module == nullptr) {
            throw new Exception("Module " + member + " does not exist in program!\n");
        }
        const Result answer = expression != nullptr ? module->evaluate_expression(expression)
                                                    : module->ask_for_result(fact);
        // A member whose constraints fail answers without variables; the names come from the
        // members that answered with some.
        if (!answer.get_variable_names().empty()) names = answer.get_variable_names();
        const Valuation& rows = answer.get_valuation();
        CountTable& table = tables[rows.arity()];
        table.tuples.set_arity(rows.arity());
        rows.for_each([&table](const ValueId* ids, logic_type value) { table.count(ids, value); });
    }

    Result result(names);
    // Only tuples that bind the answer's variables can stand in it; members asked the same
    // question report no others.
    const auto found = tables.find(names.size());
    if (found == tables.end()) return result;
    const CountTable& table = found->second;
    for (Valuation::RowIndex row = 0; row < table.tuples.row_count(); ++row) {
        const MemberCounts& counts = table.counts[row];
        result.add_ids(table.tuples.row_ids(row),
                       combine_counts(counts.of[TRUE], counts.of[FALSE], counts.of[INCONSISTENT]));
    }
    return result;
}

logic_type ModuleGroup::combine_counts(std::int32_t true_count, std::int32_t false_count,
                                       std::int32_t inconsistent) const {
    // Members that answered unknown and members without a row for the tuple count alike.
    const auto members = static_cast<std::int32_t>(members_->size());
    const std::int32_t unknown = members - true_count - false_count - inconsistent;
    auto holds = [&](const std::unique_ptr<BooleanExpression>& condition) {
        return condition != nullptr &&
               condition->calculate(inconsistent, true_count, false_count, unknown) > 0;
    };
    const bool conditioned = true_when_ || false_when_ || inconsistent_when_;
    logic_type value = UNKNOWN;
    if (conditioned ? holds(inconsistent_when_) : inconsistent > 0) {
        value = Logic::OR_RESULT(value, INCONSISTENT);
    }
    if (conditioned ? holds(true_when_) : true_count > 0) value = Logic::OR_RESULT(value, TRUE);
    if (conditioned ? holds(false_when_) : false_count > 0) value = Logic::OR_RESULT(value, FALSE);
    return value;
}

}  // namespace Morvel
