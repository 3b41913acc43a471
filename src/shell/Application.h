// Application: the interpreter, its read-parse-dispatch loop and its commands.
#pragma once

#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "base/Debug.h"

namespace Morvel {

class Checker;
class Expression;
class Fact;
class ModuleGeneric;
class ModuleLocal;
class Relation;
class Output;
class Program;
class VariableSpace;

/// The web address the banner names.
extern const char* const PROJECT_ADDRESS;
/// The version of the language the banner and --version name.
extern const char* const INTERPRETER_VERSION;

/// Where an interactive session reads its lines from (a line editor on a terminal). It shows its
/// own prompt, so the loop prints none while one is set.
class LineSource {
  public:
    virtual ~LineSource() = default;
    /// The next line, without its end of line; false at the end of input.
    virtual bool read_line(std::string& line) = 0;
};

class Application {
  public:
    /// Null streams mean standard input, output and error (all borrowed).
    Application(std::istream* input = nullptr, std::ostream* output = nullptr,
                std::ostream* error = nullptr);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    /// The one interpreter, set at the end of construction.
    static Application* app_instance;

    /// Runs the loop until end of input or the exit command.
    void start();
    /// Reads and handles one line; 0 stops the loop.
    int parse_line();
    /// Handles one line as if it had been typed, without a prompt; 0 means the exit command.
    int execute_line(const std::string& text);
    /// Imports a program file exactly as `import "path".` typed at the prompt would, reporting
    /// its errors the same way.
    void import_file(const std::string& path);
    void set_input(std::istream* input) { input_ = input; }
    /// Lines come from the source (borrowed) instead of the input stream; null goes back.
    void set_line_source(LineSource* source) { line_source_ = source; }
    /// Syntax errors of imported files print as "FILE:LINE:COLUMN: message".
    void set_gnu_errors(bool enabled) { gnu_errors_ = enabled; }
    Output* get_output() { return output_.get(); }
    bool get_debug(debug_switch which) const { return debug_[which]; }

    std::vector<ModuleGeneric*>* public_get_modules() { return modules_.get(); }
    std::vector<ModuleGeneric*>* public_get_actions() { return actions_.get(); }
    std::vector<ModuleGeneric*>* public_get_problems() { return problems_.get(); }
    VariableSpace* public_get_vs() { return variable_space_.get(); }

    void process_help();
    void process_debug(const std::string& text, bool flag);
    void process_modules();
    void process_actions();
    void process_problems();
    /// Prints the declaration of the module, action or problem of that name.
    void process_print(const std::string& name);
    /// Loads a program file: 0 after a load, 1 after a syntax error; throws on other failures.
    int process_import(const std::string& path);
    /// Checks and answers a query, then destroys it.
    void process_rule(Expression* expression);
    /// Plans for the problem of that name.
    void process_execute(const std::string& name);
    void process_clear();

    /// Interns the constants of a program's local modules in the space.
    void add_to_variable_space(Program* program, VariableSpace* space);
    /// Interns the constants of one literal; whether any was new to the space.
    bool add_to_variable_space(Fact* fact, VariableSpace* space, std::vector<Relation*>* relations);
    // Pools the constants of the module's true and inconsistent facts.
    void add_to_variable_space(ModuleLocal* module, VariableSpace* space);

    /// The loaded problem with that name, or null.
    ModuleGeneric* find_problem(const std::string& name) const;
    /// The loaded module, else action, else problem with that name, or null.
    ModuleGeneric* find_any(const std::string& name) const;

  private:
    // Reports a command that failed to allocate memory.
    void report_out_of_memory();
    // Runs the command of one parsed line; returns what parse_line returns.
    int dispatch(struct parser_line& line);
    // Lets the modules of a checked program reason in order and appends them to the module list.
    void reason_in_order(Program* program);
    // Computes the models that loading left for later (ModuleLocal::defer_reasoning). A module
    // whose model fails is reported and unloaded, as a failure at import would have left it;
    // false when the failure was an interrupt, which stops the command.
    bool settle_deferred_models();
    // Appends a loaded program's actions and problems and links problems to their actions.
    void register_actions_and_problems(Program* program);
    // Parses a program file; null after a syntax error, which has been reported.
    std::unique_ptr<struct parser_line> parse_file(std::istream& file, const std::string& path);
    // Frees the modules appended to the module list from that position on.
    void unload_modules_from(std::size_t position);

    bool debug_[8] = {};
    std::unique_ptr<std::vector<ModuleGeneric*>> modules_;   // owns the modules in it
    std::unique_ptr<std::vector<ModuleGeneric*>> actions_;   // owns the modules in it
    std::unique_ptr<std::vector<ModuleGeneric*>> problems_;  // owns the modules in it
    std::istream* input_;                                    // borrowed
    LineSource* line_source_ = nullptr;                      // borrowed
    bool gnu_errors_ = false;
    std::unique_ptr<Output> output_;
    std::unique_ptr<Checker> checker_;
    std::unique_ptr<VariableSpace> variable_space_;
};

/// The first module of the list with that name, or null (lists of loaded modules are short).
ModuleGeneric* find_named(const std::vector<ModuleGeneric*>& modules, const std::string& name);

/// Frees a parsed program that will not be loaded: its modules, its lists and itself.
void discard_program(Program* program);

}  // namespace Morvel
