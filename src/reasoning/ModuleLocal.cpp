// ModuleLocal: construction, ownership, lookups, the printed form, answering literals from the
// model (computed now, later, or in part) and checking constraints. The operations a model
// computation uses to change the model are in ModuleLocalModel.cpp.
#include "reasoning/ModuleLocal.h"

#include <iostream>

#include "base/Debug.h"
#include "base/Exception.h"
#include "base/Interpreter.h"
#include "frontend/Disposable.h"
#include "model/Constraints.h"
#include "model/Domain.h"
#include "model/Expression.h"
#include "model/Fact.h"
#include "model/Relation.h"
#include "model/Rule.h"
#include "reasoning/Evaluation.h"
#include "reasoning/FactDatabase.h"
#include "reasoning/ModelComputation.h"
#include "reasoning/Result.h"
#include "reasoning/Valuation.h"

namespace Morvel {

ModuleLocal::ModuleLocal(std::string name, Constraints* constraints, std::vector<Domain*>* domains,
                         std::vector<Relation*>* relations, std::vector<Rule*>* rules,
                         std::vector<Fact*>* facts)
    : name_(std::move(name)),
      constraints_(constraints),
      domains_(domains),
      relations_(relations),
      facts_(facts),
      rules_(rules) {
    add_builtin_domains(builtin_domains_, *domains_);
}

ModuleLocal::~ModuleLocal() {
    // While a failed parse is freed, the registry owns everything but the built-in domains.
    if (Disposable::errorMode) return;
    delete constraints_;
    for (Domain* domain : *domains_) {
        bool builtin = false;
        for (const auto& own : builtin_domains_) builtin = builtin || own.get() == domain;
        if (!builtin) delete domain;
    }
    delete domains_;
    for (Relation* relation : *relations_) delete relation;
    delete relations_;
    for (Rule* rule : *rules_) delete rule;
    delete rules_;
    for (Fact* fact : *facts_) delete fact;
    delete facts_;
}

Relation* ModuleLocal::get_relation(const std::string& name) {
    for (Relation* relation : *relations_) {
        if (relation->get_name() == name) return relation;
    }
    throw new Exception("Relation " + name + " not found in module " + name_ + "!\n");
}

int ModuleLocal::get_domain_type(const std::string& name) const {
    for (const Domain* domain : *domains_) {
        if (domain->get_name() == name) return domain->get_type();
    }
    return INVALID;
}

void ModuleLocal::add_domain(Domain* domain) {
    domains_->push_back(domain);
}

void ModuleLocal::add_relation(Relation* relation) {
    relations_->push_back(relation);
}

void ModuleLocal::add_fact(Fact* fact) {
    get_facts().add(std::unique_ptr<Fact>(fact));
}

FactList& ModuleLocal::get_facts() {
    if (!facts_->empty()) {
        for (Fact*& fact : *facts_) {
            // Out of the parse list first: the list must never hold a destroyed fact. A fact
            // moved by an earlier read that ran out of memory left its place empty.
            if (fact == nullptr) continue;
            std::unique_ptr<Fact> owned(std::exchange(fact, nullptr));
            fact_list_.add(std::move(owned));
        }
        facts_->clear();
    }
    return fact_list_;
}

void ModuleLocal::add_rule(Rule* rule) {
    rules_->push_back(rule);
}

std::string ModuleLocal::print() {
    std::string text = "module " + name_ + ":\n";
    text += constraints_->print_section();
    if (!relations_->empty()) text += "relations:\n";
    for (const Relation* relation : *relations_) text += "\t" + relation->print() + "\n";
    const FactList& facts = get_facts();
    if (!facts.empty()) text += "beginning facts:\n";
    for (const FactList::Row fact : facts) {
        text += "\t" + FactList::fact(fact, name_)->print(true) + "\n";
    }
    if (!rules_->empty()) text += "rules:\n";
    for (const Rule* rule : *rules_) text += "\t" + rule->print() + "\n";
    return text + "\n";
}

void ModuleLocal::reason() {
    // The computation reads the module's own model, which must not start another one.
    deferred_ = false;
    ModelComputation(*this).compute();
    if (is_debug_enabled(DEBUG_DATABASE)) print_database();
}

Result ModuleLocal::ask_for_result(Fact* fact) {
    if (interpreter_modules() == nullptr || !check_constraints_local(true, true)) {
        return Result();
    }
    if (deferred_) {
        if (std::optional<Result> answer = answer_on_demand(fact)) return std::move(*answer);
        settle();
    }
    return answer_from(&wsm_, fact);
}

Result ModuleLocal::answer_from(const Database* model, Fact* fact) {
    Result result(fact->get_variable_names());
    // Both tables are always consulted, so that rows of both end up in the result. The model's
    // undecided tuples stay a product unless rows of the add database join them.
    const Valuation* added = get_add_database()->find(fact->get_relation());
    const bool as_product = added == nullptr || added->empty();
    const bool in_model =
        ask_for_fact_in_database(model, fact, result, get_remove_database(), true, as_product);
    const bool in_added =
        ask_for_fact_in_database(get_add_database(), fact, result, get_remove_database(), false);
    return in_model || in_added ? result : Result();
}

std::optional<Result> ModuleLocal::answer_on_demand(Fact* fact) {
    // A partial computation works in the model database, which must read as it is meanwhile
    // instead of computing the whole model, and is left empty: the model is still to be computed.
    class Scratch {
      public:
        explicit Scratch(ModuleLocal& module) : module_(module) { module_.deferred_ = false; }
        Scratch(const Scratch&) = delete;
        Scratch& operator=(const Scratch&) = delete;
        ~Scratch() {
            module_.wsm_.clear();
            module_.deferred_ = true;
        }

      private:
        ModuleLocal& module_;
    };
    std::optional<Valuation> part;
    {
        const Scratch scratch(*this);
        part = ModelComputation(*this).compute_part(*fact, deferred_shape_, demand_answers_);
    }
    if (!part.has_value()) return std::nullopt;
    ++demand_answers_;
    // The model would hold the same decided tuples where they match the literal, and every
    // other tuple of the domain product as unknown; the product is cut to the literal's
    // constants: no other tuple can match it.
    Database model;
    Valuation& table = model.table(fact->get_relation());
    table = std::move(*part);
    table.set_unknown_product(unknown_axes(first_relation(fact->get_relation()), fact));
    return answer_from(&model, fact);
}

void ModuleLocal::defer_reasoning(ModuleShape shape) {
    deferred_shape_ = shape;
    // The constants are interned now, in the order the model computation would meet them, so
    // that which of two values equal in content prints does not depend on when it runs.
    intern_constants_in_model_order(*this);
    deferred_ = true;
}

void ModuleLocal::settle() {
    if (!deferred_) return;
    try {
        reason();
    } catch (...) {
        // Stopped (interrupted or out of memory): the model is still to be computed.
        deferred_ = true;
        throw;
    }
}

bool ModuleLocal::check_constraints_local(bool hard, bool soft) {
    std::vector<Expression*> constraints;
    if (constraints_ != nullptr) constraints = constraints_->selected(hard, soft);
    return check_constraints(&constraints, constraints_busy_, domains_, interpreter_modules(),
                             this);
}

void ModuleLocal::print_database() const {
    std::cout << "Database for module " << name_ << "\n\n";
    wsm_.for_each([](const std::string& relation, const Valuation& table) {
        std::cout << "Key " << relation << ":\n";
        table.print(std::cout);
    });
}

}  // namespace Morvel
