// Math: the built-in module of comparisons, equality tests and arithmetic tests.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "modules/ModuleInternal.h"
#include "reasoning/Logic.h"

namespace Morvel {

class Value;

class Math : public ModuleInternal {
  public:
    explicit Math(VariableSpace* variable_space);

    void reason() override {}
    /// One row without variables holding the truth value of the literal's test; no rows for a
    /// literal whose name and arity are not those of a math relation.
    Result ask_for_result(Fact* fact) override;
    /// Adds a relation whose parameter types are the type keywords of the signature.
    void add_relation(const std::string& name, const std::string& signature);
    /// The truth value of one test over bound arguments.
    logic_type runPlugin(const std::string& name, const std::vector<Value*>& arguments);

  private:
    std::unordered_map<std::string, std::size_t> arities_;  // relation name -> parameter count
};

}  // namespace Morvel
