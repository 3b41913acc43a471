// The commands at the prompt other than import (program loading is in ProgramLoader.cpp).
#include "shell/Application.h"

#include <iostream>
#include <memory>

#include "base/Exception.h"
#include "base/Output.h"
#include "checker/Checker.h"
#include "model/Expression.h"
#include "model/VariableSpace.h"
#include "reasoning/Evaluation.h"
#include "reasoning/ModelComputation.h"
#include "reasoning/ModuleGeneric.h"
#include "reasoning/Result.h"

namespace Morvel {

namespace {

// Indexed like debug_. Position i names switch debug_[i] in both the listing and the lookup, so
// the two arrays must keep the same order and length 8.
const char* const SWITCH_NAMES[8] = {"evaluation", "planning", "composite", "constraints",
                                     "disposable", "database", "probing",   "warning"};

const char* const RULE_LINE = "--------------------------\n";

}  // namespace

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

// An empty text lists every switch. Otherwise the text still carries its quotes and is compared
// with the quoted name. For example, "\"planning\"" matches index 1 and sets debug_[1] to flag.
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
    // Thrown as a heap pointer, which execute_line or import_file catches, prints and frees.
    throw new Exception("Unknown debug switch provided!\n");
}

namespace {

// A heading and one line per module; the module listing leaves out the BEL module.
std::string listing(const char* heading, const std::vector<ModuleGeneric*>& modules,
                    bool hide_bel) {
    std::string text = std::string(heading) + "\n" + RULE_LINE;
    for (const ModuleGeneric* module : modules) {
        // The BEL module is skipped only in the module listing. Actions and problems are listed in
        // full.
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

// The lookup follows find_any's order, so a module shadows an action or problem with the same
// name.
void Application::process_print(const std::string& name) {
    ModuleGeneric* module = find_any(name);
    if (module == nullptr) {
        throw new Exception("Module/action/problem " + name + " does not exist in program!\n");
    }
    output_->print(module->print());
}

void Application::process_rule(Expression* expression) {
    // Owning the expression here frees it on every exit, including a throw from the checker or
    // from evaluation.
    std::unique_ptr<Expression> query(expression);
    checker_->check_expression(query.get());
    int rating = 0;
    // This RAII guard turns on-demand answers on only for this evaluation. Its destructor turns
    // them off again even if evaluation throws.
    struct OnDemand {
        OnDemand() { ComputationOptions::current().answers_on_demand = true; }
        ~OnDemand() { ComputationOptions::current().answers_on_demand = false; }
    } on_demand;
    // rating is filled in by reference but not read afterwards.
    Result result =
        evaluate_expression_global(query.get(), nullptr, modules_.get(), nullptr, rating);
    // Results go straight to std::cout rather than through output_, so a redirected output stream
    // does not receive them.
    std::cout << "== Results ==\n" << result.print(false, false);
}

void Application::process_execute(const std::string& name) {
    ModuleGeneric* module = find_problem(name);
    if (module == nullptr) throw new Exception("Problem " + name + " does not exist in program!\n");
    output_->print("Executing planning for problem " + module->get_name() + "...\n");
    // Planning runs through the problem module's own reason().
    module->reason();
}

void Application::process_clear() {
    auto kept = std::make_unique<std::vector<ModuleGeneric*>>();
    for (ModuleGeneric* module : *modules_) {
        const int type = module->get_module_type();
        // Modules of these three types (loaded programs) are freed. Every other module, such as
        // the built-ins added by the constructor, is kept in its original order.
        if (type == MODULE_LOCAL_T || type == MODULE_GROUP_T || type == MODULE_BELIEF_T) {
            delete module;
            continue;
        }
        // BEL holds the old vector, which is destroyed when modules_ is reassigned below. It must
        // be repointed first, or it would read a freed list.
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
    // Switches from DEBUG_EVALUATION up to but not including DEBUG_WARNING are turned off.
    // DEBUG_WARNING keeps its current setting.
    for (int i = DEBUG_EVALUATION; i < DEBUG_WARNING; ++i) debug_[i] = false;
    // The checker also still holds the old, now freed vector, so it is given the new one.
    checker_->set_modules(modules_.get());
    output_->print("Modules cleared!\n");
}

}  // namespace Morvel
