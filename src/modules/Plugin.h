// Plugin: the built-in module whose relations are programs in the plugins directory.
#pragma once

#include <string>
#include <vector>

#include "modules/ModuleInternal.h"
#include "reasoning/Logic.h"

namespace Morvel {

class Value;

class Plugin : public ModuleExternal {
  public:
    /// Scans "./plugins/" in ascending name order: every entry that is not a directory and
    /// answers the interface call with exit status 0 becomes a relation.
    explicit Plugin(VariableSpace* variable_space);

    void reason() override {}
    /// Runs the relation's program once for the literal, whose variables the caller has bound:
    /// exit status 1 is true, 0 false; any other status is reported and raised.
    Result ask_for_result(Fact* fact) override;
    /// Adds the relation whose parameter types are the type keywords of the interface answer.
    void add_relation(const std::string& name, const std::string& interface_text);
    /// The truth value the program gives for the arguments (the calculate call).
    logic_type runPlugin(const std::string& name, const std::vector<Value*>& arguments);
};

/// The words a plugin receives for the arguments: each argument's printed form without type
/// suffix; a string constant as one word without its quotes (a backslash before a quote, a
/// backslash, "$" or "`" is dropped, as inside double quotes of a shell); a date-time as its
/// date and its time.
std::vector<std::string> plugin_words(const std::vector<Value*>& arguments);

}  // namespace Morvel
