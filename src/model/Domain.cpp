// Construction, printing and comparison of domains.
#include "model/Domain.h"

#include <utility>

namespace Morvel {

// The name is kept as given, so two domains of one type can still differ by name.
Domain::Domain(std::string name, variable_type type) : name_(std::move(name)), type_(type) {}

// Naming the domain after its type makes print show the bare name with no type in parentheses.
Domain::Domain(variable_type type) : name_(variable_type2string(type)), type_(type) {}

Domain::Domain(const Domain* other) : name_(other->name_), type_(other->type_) {}

std::string Domain::print() const {
    const std::string type_name = variable_type2string(type_);
    if (name_ == type_name) return name_;
    return name_ + " (" + type_name + ")";
}

bool Domain::operator==(const Domain& other) const {
    // Both name and type must match: two domains with one name but different types are unequal.
    return name_ == other.name_ && type_ == other.type_;
}

void add_builtin_domains(std::vector<std::unique_ptr<Domain>>& owner, std::vector<Domain*>& list) {
    // The built-in domains are appended in this order, each owned by the owner list and only
    // borrowed by the other list.
    for (variable_type type : {INTEGER, REAL, STRING, LITERAL, DATE, DATE_TIME, LOGIC}) {
        owner.push_back(std::make_unique<Domain>(type));
        list.push_back(owner.back().get());
    }
}

}  // namespace Morvel
