// Computing part of a self-contained module's model: the selection a literal's tuples depend
// on, the rules that derive it, and one restricted run of the rule engine.
//
// A rule's head tuple is decided by the witnesses with that head; when the head's variables at
// some places are fixed to constants, so are those variables in every body literal. Starting
// from the literal's relation at its constants, each body literal of a selected relation's rules
// is selected at the places the rule fixes, and a relation reached at different places keeps
// only the places all of them fix alike. The selected tuples are then decided by selected tuples
// only, in every phase and pass (the module's rules read nothing but its own relations), and the
// engine computes them from the selected relations' rules, specialised to the fixed places.
#include "reasoning/PartialModel.h"

#include <algorithm>
#include <deque>
#include <set>

#include "model/Fact.h"
#include "model/Rule.h"
#include "reasoning/ModelStore.h"

namespace Morvel {

namespace {

// Puts the module's rule list in place of a subset of it for as long as it lives, also when the
// computation throws.
class RulesInPlace {
  public:
    RulesInPlace(std::vector<Rule*>& rules, std::vector<Rule*> subset)
        : rules_(rules), kept_(std::move(subset)) {
        rules_.swap(kept_);
    }
    RulesInPlace(const RulesInPlace&) = delete;
    RulesInPlace& operator=(const RulesInPlace&) = delete;
    ~RulesInPlace() { rules_.swap(kept_); }

  private:
    std::vector<Rule*>& rules_;
    std::vector<Rule*> kept_;
};

ValueId fixed_constant(const std::vector<std::pair<std::string, ValueId>>& fixed,
                       const std::string& name) {
    for (const auto& [variable, constant] : fixed) {
        if (variable == name) return constant;
    }
    return NO_VALUE_ID;
}

}  // namespace

PartialModel::PartialModel(ModelStore& module) : module_(module) {}

bool PartialModel::fix_head(const Fact& head, const Places& places,
                            std::vector<std::pair<std::string, ValueId>>& fixed) {
    fixed.clear();
    for (const auto& [place, constant] : places) {
        const std::string& name = (*head.get_params())[place]->text();
        const ValueId before = fixed_constant(fixed, name);
        if (before == NO_VALUE_ID) {
            fixed.emplace_back(name, constant);
        } else if (before != constant) {
            return false;
        }
    }
    return true;
}

Selection PartialModel::select(const std::string& relation, Places bound) const {
    std::set<std::string> derived;
    for (const Rule* rule : *module_.get_rules()) derived.insert(rule->get_head()->get_relation());
    Selection selection;
    std::deque<std::string> pending;
    // Relations no rule derives hold their facts whatever is selected.
    auto reach = [&](const std::string& name, const Places& places) {
        if (derived.count(name) == 0) return;
        auto [entry, fresh] = selection.try_emplace(name, places);
        if (fresh) {
            pending.push_back(name);
            return;
        }
        Places common;
        for (const auto& place : entry->second) {
            if (std::find(places.begin(), places.end(), place) != places.end()) {
                common.push_back(place);
            }
        }
        if (common.size() != entry->second.size()) {
            entry->second = std::move(common);
            pending.push_back(name);
        }
    };
    reach(relation, bound);
    const ValueIds& ids = ValueIds::instance();
    std::vector<std::pair<std::string, ValueId>> fixed;
    while (!pending.empty()) {
        const std::string name = pending.front();
        pending.pop_front();
        const Places places = selection[name];
        for (const Rule* rule : *module_.get_rules()) {
            if (rule->get_head()->get_relation() != name) continue;
            if (!fix_head(*rule->get_head(), places, fixed)) continue;
            for (const std::vector<Fact*>* alternative : *rule->get_body()) {
                for (const Fact* literal : *alternative) {
                    Places reached;
                    const auto& arguments = *literal->get_params();
                    for (std::size_t place = 0; place < arguments.size(); ++place) {
                        const Value* argument = arguments[place];
                        const ValueId constant = argument->get_type() == VARIABLE
                                                     ? fixed_constant(fixed, argument->text())
                                                     : ids.find(argument);
                        if (constant != NO_VALUE_ID) reached.emplace_back(place, constant);
                    }
                    reach(literal->get_relation(), reached);
                }
            }
        }
    }
    return selection;
}

std::optional<Valuation> PartialModel::derive(const Fact& literal) {
    const std::string& relation = literal.get_relation();
    Places bound;
    const auto& arguments = *literal.get_params();
    for (std::size_t place = 0; place < arguments.size(); ++place) {
        if (arguments[place]->get_type() == VARIABLE) continue;
        // Only found: interning here would change which of two values equal in content (0.0
        // and -0.0) prints for both later. A constant never interned is in no tuple.
        const ValueId constant = ValueIds::instance().find(arguments[place]);
        if (constant == NO_VALUE_ID) {
            Valuation none;
            none.set_arity(arguments.size());
            return none;
        }
        bound.emplace_back(place, constant);
    }
    if (bound.empty()) return std::nullopt;
    const Selection selection = select(relation, bound);
    auto selected = selection.find(relation);
    if (selected != selection.end() && selected->second.empty()) return std::nullopt;

    std::vector<Rule*> rules;
    std::vector<std::pair<std::string, ValueId>> fixed;
    for (Rule* rule : *module_.get_rules()) {
        auto places = selection.find(rule->get_head()->get_relation());
        if (places != selection.end() && fix_head(*rule->get_head(), places->second, fixed)) {
            rules.push_back(rule);
        }
    }
    bool vouched = false;
    {
        RulesInPlace in_place(*module_.get_rules(), std::move(rules));
        // A selection never keeps static tables: those are for worlds being planned over.
        vouched = RuleEngine(module_, false).run_selected(selection);
    }
    if (!vouched) return std::nullopt;
    return std::move(module_.model_table(relation));
}

}  // namespace Morvel
