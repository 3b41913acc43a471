// The interpreter: start-up, the read-parse-dispatch loop, lookups by name and what the lower
// layers may ask of it. The commands are in Commands.cpp, program loading in ProgramLoader.cpp.
#include "shell/Application.h"

#include <iostream>
#include <sstream>

#include "base/Exception.h"
#include "base/Interpreter.h"
#include "base/Interrupt.h"
#include "base/MemoryBound.h"
#include "base/Output.h"
#include "checker/Checker.h"
#include "frontend/Parser.h"
#include "frontend/ParserLine.h"
#include "frontend/Program.h"
#include "model/VariableSpace.h"
#include "modules/Bel.h"
#include "modules/Math.h"
#include "modules/Plugin.h"
#include "reasoning/ModuleGeneric.h"

namespace Morvel {

const char* const PROJECT_ADDRESS = "https://vesk.example.org";
const char* const INTERPRETER_VERSION = "5.2";

// Set only at the end of the constructor and cleared by the destructor. While it is null, the free
// functions below return null or false, so lower layers can call them before or after an
// interpreter exists.
Application* Application::app_instance = nullptr;

bool is_debug_enabled(debug_switch which) {
    return Application::app_instance != nullptr && Application::app_instance->get_debug(which);
}

// Lower layers reach the interpreter's module lists through these functions rather than through
// Application itself.
std::vector<ModuleGeneric*>* interpreter_modules() {
    Application* app = Application::app_instance;
    return app != nullptr ? app->public_get_modules() : nullptr;
}

ModuleGeneric* interpreter_module(const std::string& name) {
    std::vector<ModuleGeneric*>* modules = interpreter_modules();
    return modules != nullptr ? find_named(*modules, name) : nullptr;
}

std::vector<ModuleGeneric*>* interpreter_actions() {
    Application* app = Application::app_instance;
    return app != nullptr ? app->public_get_actions() : nullptr;
}

VariableSpace* interpreter_variable_space() {
    Application* app = Application::app_instance;
    return app != nullptr ? app->public_get_vs() : nullptr;
}

// Modules are deleted before the vector that lists them, then the order list, then the program. A
// null program is ignored.
void discard_program(Program* program) {
    if (program == nullptr) return;
    for (ModuleGeneric* module : *program->get_modules()) delete module;
    delete program->get_modules();
    delete program->get_order();
    delete program;
}

// Output is created first, so the built-in modules and the checker can report from the start.
Application::Application(std::istream* input, std::ostream* output, std::ostream* error) {
    std::cout << "\tInterpreter for Vesk, version " << INTERPRETER_VERSION << ", "
              << PROJECT_ADDRESS << "\n";
    output_ = std::make_unique<Output>(output, error);
    input_ = input != nullptr ? input : &std::cin;
    modules_ = std::make_unique<std::vector<ModuleGeneric*>>();
    actions_ = std::make_unique<std::vector<ModuleGeneric*>>();
    problems_ = std::make_unique<std::vector<ModuleGeneric*>>();
    // The checker keeps this vector pointer. Whoever replaces modules_ (process_clear) must hand
    // it the new one.
    checker_ = std::make_unique<Checker>(modules_.get());
    variable_space_ = std::make_unique<VariableSpace>();
    modules_->push_back(new Plugin(variable_space_.get()));
    modules_->push_back(new Math(variable_space_.get()));
    // Bel is given the module list itself, not a copy. Its pointer must follow modules_ whenever
    // that vector is replaced.
    modules_->push_back(new Bel(variable_space_.get(), modules_.get()));
    app_instance = this;
}

// Output is reset first, then each module in all three lists, then the vectors that held them.
// app_instance is cleared only if it still points here, so a newer interpreter stays reachable.
Application::~Application() {
    output_.reset();
    for (auto* list : {modules_.get(), actions_.get(), problems_.get()}) {
        for (ModuleGeneric* module : *list) delete module;
    }
    modules_.reset();
    actions_.reset();
    problems_.reset();
    checker_.reset();
    variable_space_.reset();
    if (app_instance == this) app_instance = nullptr;
    std::cout << "Thanks for using!\n";
}

void Application::start() {
    while (parse_line() != 0) {
    }
}

// A line source shows its own prompt, so "# " is printed only when reading the input stream.
// Either way the end of input prints a newline and returns 0, which stops start().
int Application::parse_line() {
    std::string text;
    if (line_source_ != nullptr) {
        if (!line_source_->read_line(text)) {
            output_->print("\n");
            return 0;
        }
        return execute_line(text);
    }
    output_->print("# ");
    // A failed read ends the loop like the end of input, so that it cannot prompt forever.
    if (!std::getline(*input_, text) || input_->eof()) {
        output_->print("\n");
        return 0;
    }
    return execute_line(text);
}

// An empty line returns 1 without parsing. Errors are printed and also return 1, so only the exit
// command (0 from dispatch) ends the loop.
int Application::execute_line(const std::string& text) {
    if (text.empty()) return 1;
    // Ctrl-C from here on stops this line's command, and only it.
    CommandScope command;
    try {
        std::istringstream stream(text);
        std::unique_ptr<parser_line> line;
        {
            // The parser lives in its own block, so it is destroyed before the command runs.
            Parser parser(output_.get(), nullptr, nullptr);
            parser.init(&stream, nullptr);
            line = parser.parse();
        }
        if (!line) return 1;
        return dispatch(*line);
    } catch (Exception* raised) {
        std::unique_ptr<Exception> error(raised);
        output_->print(error.get());
        return 1;
    } catch (const std::bad_alloc&) {
        report_out_of_memory();
        return 1;
    }
}

void Application::report_out_of_memory() {
    // What the failing command built is freed by now; what it changed was put back by the
    // clean-up of each step, which runs for this failure as for any error.
    Exception error(out_of_memory_message());
    output_->print(&error);
}

// This uses the same interrupt scope and error handling as a typed line. It does not settle
// deferred models first, unlike dispatch, and the 0 or 1 from process_import is discarded.
void Application::import_file(const std::string& path) {
    CommandScope command;
    try {
        process_import(path);
    } catch (Exception* raised) {
        std::unique_ptr<Exception> error(raised);
        output_->print(error.get());
    } catch (const std::bad_alloc&) {
        report_out_of_memory();
    }
}

int Application::dispatch(parser_line& line) {
    // A deferred model is computed before anything but a query (which asks deferred modules by
    // demand) can see or change what it depends on; leaving and clearing need no model.
    const bool needs_models =
        line.kind != LINE_QUERY && line.kind != LINE_EXIT && line.kind != LINE_CLEAR;
    // A settle that fails (an interrupt) skips the command but keeps the loop running.
    if (needs_models && !settle_deferred_models()) return 1;
    switch (line.kind) {
        case LINE_PROGRAM:
            // A program typed at the prompt is parsed but never loaded: its modules and lists are
            // freed at once.
            discard_program(line.program);
            return 1;
        case LINE_PRINT:
            process_print(line.text);
            return 1;
        case LINE_IMPORT: {
            // The text still holds its quotes; substr drops the first and last characters. For
            // example, "\"a.vsk\"" (7 characters) gives substr(1, 5) = "a.vsk". Both a load (0)
            // and a syntax error (1) map to 1, so an import never ends the loop.
            int status = process_import(line.text.substr(1, line.text.size() - 2));
            return status != 0 ? status : 1;
        }
        case LINE_DEBUG:
            process_debug(line.text, line.flag);
            return 1;
        case LINE_HELP:
            process_help();
            return 1;
        case LINE_QUERY:
            // Ownership of the expression passes to process_rule, which frees it.
            process_rule(line.expression);
            return 1;
        case LINE_EXIT:
            return 0;
        case LINE_MODULES:
            process_modules();
            return 1;
        case LINE_ACTIONS:
            process_actions();
            return 1;
        case LINE_PROBLEMS:
            process_problems();
            return 1;
        case LINE_CLEAR:
            process_clear();
            return 1;
        case LINE_EXECUTE:
            process_execute(line.text);
            return 1;
        default:
            return 1;
    }
}

// A linear scan that returns the first match, so for duplicate names the earlier module wins.
ModuleGeneric* find_named(const std::vector<ModuleGeneric*>& modules, const std::string& name) {
    for (ModuleGeneric* module : modules) {
        if (module->get_name() == name) return module;
    }
    return nullptr;
}

ModuleGeneric* Application::find_problem(const std::string& name) const {
    return find_named(*problems_, name);
}

// Lists are searched in the order modules, actions, problems. A name present in more than one list
// resolves to the first list that has it.
ModuleGeneric* Application::find_any(const std::string& name) const {
    for (auto* list : {modules_.get(), actions_.get(), problems_.get()}) {
        if (ModuleGeneric* module = find_named(*list, name)) return module;
    }
    return nullptr;
}

}  // namespace Morvel
