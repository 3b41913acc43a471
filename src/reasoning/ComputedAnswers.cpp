// ComputedAnswers: the record of one computation's questions to computed modules.
#include "reasoning/ComputedAnswers.h"

#include <cstring>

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
    // The literal object stands for its module, relation, sign and arguments; the bound values
    // by id, as the tables hold them.
    std::string key(reinterpret_cast<const char*>(&literal), sizeof literal);
    const ValueIds& ids = ValueIds::instance();
    for (const auto& [name, value] : bindings) {
        const ValueId id = ids.find(value);
        if (id == NO_VALUE_ID) return std::nullopt;
        key += name;
        key += '\0';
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
