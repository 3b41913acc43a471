// Program: the modules of one parsed file and, once checked, their reasoning order.
#pragma once

#include <string>
#include <vector>

namespace Morvel {

class Expression;
class ModuleGeneric;

class Program {
  public:
    /// Completes module names: literals without a module get the name of the module they are in,
    /// and relation parameters get the types of the module's domains. Borrows the list.
    explicit Program(std::vector<ModuleGeneric*>* modules);
    /// Frees nothing: the loader frees the lists and hands the modules on.
    ~Program() = default;

    std::vector<ModuleGeneric*>* get_modules() const { return modules_; }
    void set_order(std::vector<ModuleGeneric*>* order) { order_ = order; }
    std::vector<ModuleGeneric*>* get_order() const { return order_; }

    /// Gives every literal of the expression that names no module the given name.
    static void add_module_to_internal_facts(Expression* expression, const std::string& module);

  private:
    std::vector<ModuleGeneric*>* modules_;          // borrowed
    std::vector<ModuleGeneric*>* order_ = nullptr;  // borrowed
};

}  // namespace Morvel
