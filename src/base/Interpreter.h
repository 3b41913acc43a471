// What the lower layers may ask of the running interpreter: its module list, one loaded module by
// name, its actions and its variable space. The shell defines these; the layers below include only
// this header.
#pragma once

#include <string>
#include <vector>

namespace Morvel {

class ModuleGeneric;
class VariableSpace;

/// The loaded modules (built-ins first), or null when no interpreter runs.
std::vector<ModuleGeneric*>* interpreter_modules();
/// The first loaded module with that name, or null (also when no interpreter runs).
ModuleGeneric* interpreter_module(const std::string& name);
/// The loaded action modules, in load order; null without an interpreter.
std::vector<ModuleGeneric*>* interpreter_actions();
/// The interpreter's pools of constants, or null when no interpreter runs.
VariableSpace* interpreter_variable_space();

}  // namespace Morvel
