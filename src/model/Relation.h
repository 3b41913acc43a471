// Relation: the declaration of a relation, its parameter domains and the module declaring it.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "model/Domain.h"

namespace Morvel {

class Relation {
  public:
    /// Takes ownership of the parameter list and of every domain in it.
    Relation(std::string name, std::vector<Domain*>* params, std::string module);
    Relation(const Relation&) = delete;
    Relation& operator=(const Relation&) = delete;
    /// Frees the domains and their list, except while a failed parse is being cleaned up (the
    /// parse registry then frees each of them itself).
    ~Relation();

    const std::string& get_name() const { return name_; }
    std::vector<Domain*>* get_params() const { return params_; }
    const std::string& get_module() const { return module_; }
    void set_module(std::string module) { module_ = std::move(module); }

    /// The printed domains joined by ", ".
    std::string print_params() const;
    /// As in "p(person (literal), integer)."
    std::string print() const;

  private:
    std::string name_;
    std::vector<Domain*>* params_;
    std::string module_;
};

}  // namespace Morvel
