// Checker: validates a parsed program or a query and completes the program for reasoning.
#pragma once

#include <vector>

namespace Morvel {

class ModuleGeneric;

class Checker {
public:
    /// Borrows the interpreter's module list.
    explicit Checker(std::vector<ModuleGeneric*>* modules) : modules_(modules) {}

    void set_modules(std::vector<ModuleGeneric*>* modules) { modules_ = modules; }

private:
    std::vector<ModuleGeneric*>* modules_;  // borrowed
};

}  // namespace Morvel
