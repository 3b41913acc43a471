// Domain: a named set of constants of one value type, as a module declares it or a relation
// parameter refers to it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "model/Value.h"

namespace Morvel {

class Domain {
  public:
    Domain(std::string name, variable_type type);
    /// A domain named after its type, as used for parameters written as a bare type.
    explicit Domain(variable_type type);
    explicit Domain(const Domain* other);

    const std::string& get_name() const { return name_; }
    variable_type get_type() const { return type_; }
    void set_type(variable_type type) { type_ = type; }

    /// The name, followed by " (" type ")" unless the name already is the type's name.
    std::string print() const;

    bool operator==(const Domain& other) const;
    bool operator!=(const Domain& other) const { return !(*this == other); }

  private:
    std::string name_;
    variable_type type_;
};

/// Appends to the list the seven domains named after the constant types (integer, real, string,
/// literal, date, date_time, logic), which the owner keeps alive.
void add_builtin_domains(std::vector<std::unique_ptr<Domain>>& owner, std::vector<Domain*>& list);

}  // namespace Morvel
