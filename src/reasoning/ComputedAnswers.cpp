// ComputedAnswers: the record of one computation's questions to computed modules.
#include "reasoning/ComputedAnswers.h"

#include "model/Value.h"
#include "model/ValueIds.h"

namespace Morvel {

namespace {

ComputedAnswers* in_force = nullptr;

}  // namespace

ComputedAnswers::Scope::Scope() : outer_(in_force), own_(std::make_unique<ComputedAnswers>()) {
    in_force = own_.get();
}

ComputedAnswers::Scope::~Scope() {
    in_force = outer_;
}

ComputedAnswers* ComputedAnswers::current() {
    return in_force;
}

std::optional<std::string> ComputedAnswers::key_of(const Fact* literal, const Bindings& bindings) {
    if (literal->get_bel_params() != nullptr) return std::nullopt;
    // The question as the module gets it: module, relation, sign or set, and per argument the
    // id of its constant or bound value, or the name of a variable left unbound. Ids, not
    // printed values: printing rounds reals.
    std::string key = literal->get_module() + '\0' + literal->get_relation() + '\0';
    key += static_cast<char>(literal->get_value());
    if (literal->is_set_query()) key += literal->get_set_string();
    const ValueIds& ids = ValueIds::instance();
    for (const Value* argument : *literal->get_params()) {
        if (argument->get_type() == VARIABLE) {
            const auto bound = bindings.find(argument->text());
            if (bound == bindings.end()) {
                key += '\0' + argument->text() + '\0';
                continue;
            }
            argument = bound->second;
        }
        const ValueId id = ids.find(argument);
        if (id == NO_VALUE_ID) return std::nullopt;
        key += '\1';
        key.append(reinterpret_cast<const char*>(&id), sizeof id);
    }
    return key;
}

std::optional<logic_type> ComputedAnswers::find(const std::string& key) const {
    const auto found = answers_.find(key);
    if (found == answers_.end()) return std::nullopt;
    return found->second;
}

}  // namespace Morvel
