// The interpreter: start-up, the read-parse-dispatch loop, and the commands at the prompt.
#include "shell/Application.h"

#include <iostream>
#include <sstream>

#include "base/Exception.h"
#include "base/Interpreter.h"
#include "base/Output.h"
#include "checker/Checker.h"
#include "frontend/Parser.h"
#include "frontend/ParserLine.h"
#include "frontend/Program.h"
#include "model/Expression.h"
#include "model/VariableSpace.h"
#include "modules/Bel.h"
#include "modules/Math.h"
#include "modules/Plugin.h"
#include "reasoning/ModuleGeneric.h"

namespace Morvel {

const char* const PROJECT_ADDRESS = "https://vesk.example.org";

Application* Application::app_instance = nullptr;

namespace {

const char* const SWITCH_NAMES[8] = {"evaluation", "planning", "composite", "constraints",
                                     "disposable", "database", "probing",   "warning"};

const char* const RULE_LINE = "--------------------------\n";

}  // namespace

bool is_debug_enabled(debug_switch which) {
    return Application::app_instance != nullptr && Application::app_instance->get_debug(which);
}

std::vector<ModuleGeneric*>* interpreter_modules() {
    Application* app = Application::app_instance;
    return app != nullptr ? app->public_get_modules() : nullptr;
}

ModuleGeneric* interpreter_module(const std::string& name) {
    std::vector<ModuleGeneric*>* modules = interpreter_modules();
    return modules != nullptr ? find_named(*modules, name) : nullptr;
}

VariableSpace* interpreter_variable_space() {
    Application* app = Application::app_instance;
    return app != nullptr ? app->public_get_vs() : nullptr;
}

void discard_program(Program* program) {
    if (program == nullptr) return;
    for (ModuleGeneric* module : *program->get_modules()) delete module;
    delete program->get_modules();
    delete program->get_order();
    delete program;
}

Application::Application(std::istream* input, std::ostream* output, std::ostream* error) {
    std::cout << "\tInterpreter for Vesk, version 5.2, " << PROJECT_ADDRESS << "\n";
    output_ = std::make_unique<Output>(output, error);
    input_ = input != nullptr ? input : &std::cin;
    modules_ = std::make_unique<std::vector<ModuleGeneric*>>();
    actions_ = std::make_unique<std::vector<ModuleGeneric*>>();
    problems_ = std::make_unique<std::vector<ModuleGeneric*>>();
    checker_ = std::make_unique<Checker>(modules_.get());
    variable_space_ = std::make_unique<VariableSpace>();
    modules_->push_back(new Plugin(variable_space_.get()));
    modules_->push_back(new Math(variable_space_.get()));
    modules_->push_back(new Bel(variable_space_.get(), modules_.get()));
    app_instance = this;
}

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

int Application::parse_line() {
    output_->print("# ");
    std::string text;
    // A failed read ends the loop like the end of input, so that it cannot prompt forever.
    if (!std::getline(*input_, text) || input_->eof()) {
        output_->print("\n");
        return 0;
    }
    if (text.empty()) return 1;
    try {
        std::istringstream stream(text);
        std::unique_ptr<parser_line> line;
        {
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
    }
}

int Application::dispatch(parser_line& line) {
    switch (line.kind) {
        case LINE_PROGRAM:
            discard_program(line.program);
            return 1;
        case LINE_PRINT:
            process_print(get_any(line.text));
            return 1;
        case LINE_IMPORT: {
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
            process_execute(get_problem(line.text));
            return 1;
        default:
            return 1;
    }
}

void Application::process_help() {
    output_->print(
        "Available commands:\n"
        "--------------------------\n"
        "import \"FILE PATH\". - imports modules from a specified file\n"
        "RULE. - executes specified rule\n"
        "modules. - shows a list of available modules\n"
        "actions. - shows a list of available actions\n"
        "problems. - shows a list of available problems\n"
        "print NAME. - prints a declaration of specified module/action/problem\n"
        "execute PROBLEM_NAME. - executes planning on specified problem\n"
        "clear. - restores interpreter to launch state\n"
        "debug. - shows status of all debug switches\n"
        "debug \"SWITCH\" enable/disable. - changes status of specified debug switch\n"
        "help. - shows this message\n"
        "exit. - exits the interpereter\n");
}

void Application::process_debug(const std::string& text, bool flag) {
    if (text.empty()) {
        std::string listing = std::string("Debug switches:\n") + RULE_LINE;
        for (int i = 0; i < 8; ++i) {
            listing +=
                std::string(SWITCH_NAMES[i]) + ": " + (debug_[i] ? "enabled" : "disabled") + "\n";
        }
        output_->print(listing);
        return;
    }
    for (int i = 0; i < 8; ++i) {
        if (text == "\"" + std::string(SWITCH_NAMES[i]) + "\"") {
            debug_[i] = flag;
            output_->print("Debugging for switch " + text +
                           (flag ? " enabled!\n" : " disabled!\n"));
            return;
        }
    }
    throw new Exception("Unknown debug switch provided!\n");
}

namespace {

// A heading and one line per module; the module listing leaves out the BEL module.
std::string listing(const char* heading, const std::vector<ModuleGeneric*>& modules,
                    bool hide_bel) {
    std::string text = std::string(heading) + "\n" + RULE_LINE;
    for (const ModuleGeneric* module : modules) {
        if (!hide_bel || module->get_name() != "BEL") text += "- " + module->get_name() + "\n";
    }
    return text;
}

}  // namespace

void Application::process_modules() {
    output_->print(listing("List of available modules:", *modules_, true));
}

void Application::process_actions() {
    output_->print(listing("List of available actions:", *actions_, false));
}

void Application::process_problems() {
    output_->print(listing("List of available problems:", *problems_, false));
}

void Application::process_print(ModuleGeneric* module) {
    output_->print(module->print());
}

void Application::process_execute(ModuleGeneric* module) {
    output_->print("Executing planning for problem " + module->get_name() + "...\n");
    module->reason();
}

void Application::process_clear() {
    auto kept = std::make_unique<std::vector<ModuleGeneric*>>();
    for (ModuleGeneric* module : *modules_) {
        const int type = module->get_module_type();
        if (type == MODULE_LOCAL_T || type == MODULE_GROUP_T || type == MODULE_BELIEF_T) {
            delete module;
            continue;
        }
        if (module->get_name() == "BEL") module->set_modules(kept.get());
        kept->push_back(module);
    }
    modules_ = std::move(kept);
    for (auto* list : {actions_.get(), problems_.get()}) {
        for (ModuleGeneric* module : *list) delete module;
    }
    actions_ = std::make_unique<std::vector<ModuleGeneric*>>();
    problems_ = std::make_unique<std::vector<ModuleGeneric*>>();
    variable_space_->clear();
    for (int i = DEBUG_EVALUATION; i < DEBUG_WARNING; ++i) debug_[i] = false;
    checker_->set_modules(modules_.get());
    output_->print("Modules cleared!\n");
}

ModuleGeneric* find_named(const std::vector<ModuleGeneric*>& modules, const std::string& name) {
    for (ModuleGeneric* module : modules) {
        if (module->get_name() == name) return module;
    }
    return nullptr;
}

ModuleGeneric* Application::get_module(const std::string& name) {
    if (ModuleGeneric* module = find_named(*modules_, name)) return module;
    throw new Exception("Module " + name + " does not exist in program!\n");
}

ModuleGeneric* Application::get_action(const std::string& name) {
    if (ModuleGeneric* module = find_named(*actions_, name)) return module;
    throw new Exception("Action " + name + " does not exist in program!\n");
}

ModuleGeneric* Application::get_problem(const std::string& name) {
    if (ModuleGeneric* module = find_named(*problems_, name)) return module;
    throw new Exception("Problem " + name + " does not exist in program!\n");
}

ModuleGeneric* Application::get_any(const std::string& name) {
    for (auto* list : {modules_.get(), actions_.get(), problems_.get()}) {
        if (ModuleGeneric* module = find_named(*list, name)) return module;
    }
    throw new Exception("Module/action/problem " + name + " does not exist in program!\n");
}

}  // namespace Morvel
