// Loading a program file: parse, check, intern its constants, reason in order, register.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <typeinfo>
#include <unordered_map>

#include "base/Exception.h"
#include "base/Interrupt.h"
#include "base/MemoryBound.h"
#include "base/Output.h"
#include "checker/Checker.h"
#include "frontend/Parser.h"
#include "frontend/Program.h"
#include "model/Domain.h"
#include "model/Expression.h"
#include "model/Fact.h"
#include "model/Relation.h"
#include "model/Rule.h"
#include "model/Value.h"
#include "model/VariableSpace.h"
#include "modules/ModuleBelief.h"
#include "planning/ModuleProblem.h"
#include "reasoning/ModelComputation.h"
#include "reasoning/ModuleLocal.h"
#include "shell/Application.h"

namespace Morvel {

namespace {

// Frees the lists of a program whose modules have been handed on, and the program itself.
void release_program_shell(Program* program) {
    delete program->get_modules();
    delete program->get_order();
    delete program;
}

// A syntax error "MESSAGE at line: L, character: C" as "PATH:L:C+1: MESSAGE", the form editors
// and build tools jump to (columns count from 1 there). Other texts stay as they are.
std::string gnu_error_form(const std::string& path, const std::string& text) {
    const std::string at_line = " at line: ";
    const std::string at_character = ", character: ";
    const std::size_t where = text.rfind(at_line);
    const std::size_t character = text.rfind(at_character);
    if (where == std::string::npos || character == std::string::npos || character < where ||
        text.empty() || text.back() != '\n') {
        return text;
    }
    const std::string line =
        text.substr(where + at_line.size(), character - where - at_line.size());
    const std::string column = text.substr(character + at_character.size());
    unsigned long line_number = 0;
    unsigned long column_number = 0;
    if (std::sscanf(line.c_str(), "%lu", &line_number) != 1 ||
        std::sscanf(column.c_str(), "%lu", &column_number) != 1) {
        return text;
    }
    return path + ":" + std::to_string(line_number) + ":" + std::to_string(column_number + 1) +
           ": " + text.substr(0, where) + "\n";
}

// The declarations a literal addressed to another module is registered against. A belief keeps
// no relation list: it answers with the declaration its worlds agree on.
std::vector<Relation*> relations_answering(ModuleGeneric* module, const Fact* literal) {
    if (module->get_module_type() == MODULE_BELIEF_T) {
        Relation* agreed =
            static_cast<ModuleBelief*>(module)->find_relation(literal->get_relation());
        return agreed != nullptr ? std::vector<Relation*>{agreed} : std::vector<Relation*>{};
    }
    const std::vector<Relation*>* relations = module->get_relations();
    return relations != nullptr ? *relations : std::vector<Relation*>{};
}

}  // namespace

namespace {

// The first relation of that name in the list, or null.
const Relation* relation_named(const std::vector<Relation*>& relations, const std::string& name) {
    for (const Relation* candidate : relations) {
        if (candidate->get_name() == name) return candidate;
    }
    return nullptr;
}

}  // namespace

bool Application::add_to_variable_space(Fact* fact, VariableSpace* space,
                                        std::vector<Relation*>* relations) {
    if (fact->get_value() == FALSE) return false;
    const Relation* relation = relation_named(*relations, fact->get_relation());
    std::vector<Value*>& arguments = *fact->get_params();
    return pool_tuple(space, arguments, fact->get_module(), fact->get_relation(), relation,
                      [&](std::size_t i, Value* pooled) {
                          if (pooled != arguments[i]) fact->replace_argument(i, pooled);
                      });
}

void Application::add_to_variable_space(ModuleLocal* module, VariableSpace* space) {
    FactList& facts = module->get_facts();
    // Facts come in runs of one relation; the relation is looked up once per run.
    const std::string* last_name = nullptr;
    const Relation* relation = nullptr;
    for (const FactList::Row fact : facts) {
        if (fact.value == FALSE) continue;
        if (last_name == nullptr || *last_name != fact.relation) {
            last_name = &fact.relation;
            relation = relation_named(*module->get_relations(), fact.relation);
        }
        pool_tuple(space, fact.arguments, module->get_name(), fact.relation, relation,
                   [&](std::size_t i, Value* pooled) {
                       if (pooled != fact.arguments[i]) facts.set_argument(fact, i, pooled);
                   });
    }
}

void Application::add_to_variable_space(Program* program, VariableSpace* space) {
    // The program's modules by name, the first of a name winning, for the literals of rules.
    std::unordered_map<std::string, ModuleGeneric*> declared;
    for (ModuleGeneric* module : *program->get_modules()) {
        declared.try_emplace(module->get_name(), module);
    }
    for (ModuleGeneric* generic : *program->get_modules()) {
        if (generic->get_module_type() != MODULE_LOCAL_T) continue;
        auto* module = static_cast<ModuleLocal*>(generic);
        std::vector<Relation*>* own = module->get_relations();
        for (Rule* rule : *module->get_rules()) {
            add_to_variable_space(rule->get_head(), space, own);
            for (auto* disjunct : *rule->get_body()) {
                for (Fact* literal : *disjunct) {
                    if (literal->get_module() == module->get_name()) {
                        add_to_variable_space(literal, space, own);
                        continue;
                    }
                    auto found = declared.find(literal->get_module());
                    ModuleGeneric* other = found != declared.end()
                                               ? found->second
                                               : find_named(*modules_, literal->get_module());
                    if (other == nullptr) {
                        throw new Exception("Module " + literal->get_module() +
                                            " could not be found!\n");
                    }
                    std::vector<Relation*> relations = relations_answering(other, literal);
                    add_to_variable_space(literal, space, &relations);
                }
            }
        }
        add_to_variable_space(module, space);
    }
}

int Application::process_import(const std::string& path) {
    std::error_code error;
    std::ifstream file;
    // Only a regular file can be read to its end: a directory reads as nothing, and a named
    // pipe without a writer, a socket or a device would block or never end.
    if (std::filesystem::is_regular_file(path, error)) file.open(path);
    if (!file.is_open()) throw new Exception("Cannot open file '" + path + "'.\n");
    std::unique_ptr<parser_line> line = parse_file(file, path);
    file.close();
    if (!line) return 1;
    if (line->kind != LINE_PROGRAM) {
        delete line->expression;
        throw new Exception("Imported file must be a valid Vesk source code\n");
    }
    Program* program = line->program;
    line.reset();

    try {
        guard_memory([&] { checker_->check(program); });
    } catch (Exception*) {
        // Nothing of a rejected program stays; its constants were never interned.
        discard_program(program);
        throw;
    }
    // An import stopped by Ctrl-C leaves nothing of its program behind: neither the modules that
    // had reasoned already nor the constants it interned.
    const std::size_t loaded = modules_->size();
    variable_space_->record_additions();
    try {
        try {
            guard_memory([&] { add_to_variable_space(program, variable_space_.get()); });
        } catch (Exception*) {
            discard_program(program);
            throw;
        }
        if (program->get_order() == nullptr) {
            discard_program(program);
            throw new Exception("No reasoning order specified!\n");
        }
        reason_in_order(program);
    } catch (Exception*) {
        if (interrupt_requested()) {
            unload_modules_from(loaded);
            variable_space_->undo_recorded();
        } else {
            variable_space_->keep_recorded();
        }
        throw;
    }
    variable_space_->keep_recorded();
    register_actions_and_problems(program);
    release_program_shell(program);
    output_->print("Program loaded!\n");
    return 0;
}

std::unique_ptr<parser_line> Application::parse_file(std::istream& file, const std::string& path) {
    if (!gnu_errors_) {
        Parser parser(output_.get(), &file, nullptr);
        return parser.parse();
    }
    std::ostringstream message;
    Output captured(nullptr, &message);
    std::unique_ptr<parser_line> line;
    {
        Parser parser(&captured, &file, nullptr);
        line = parser.parse();
    }
    if (!line) {
        const Exception error(gnu_error_form(path, message.str()));
        output_->print(&error);
    }
    return line;
}

void Application::unload_modules_from(std::size_t position) {
    for (std::size_t i = position; i < modules_->size(); ++i) delete (*modules_)[i];
    modules_->resize(position);
}

// The module as a local module whose model can wait until something reads it, or null.
static ModuleLocal* deferrable(ModuleGeneric* module, ModuleShape& shape) {
    if (typeid(*module) != typeid(ModuleLocal)) return nullptr;
    auto* local = static_cast<ModuleLocal*>(module);
    shape = ModelComputation(*local->model_store()).deferral_shape();
    return shape != ModuleShape::OTHER ? local : nullptr;
}

bool Application::settle_deferred_models() {
    for (std::size_t i = 0; i < modules_->size(); ++i) {
        ModuleGeneric* module = (*modules_)[i];
        if (typeid(*module) != typeid(ModuleLocal)) continue;
        try {
            guard_memory([module] { static_cast<ModuleLocal*>(module)->settle(); });
        } catch (Exception* raised) {
            // The model fails as it would have failed at import: the module is not kept. Only
            // queries have come in between, so nothing else refers to it yet.
            std::unique_ptr<Exception> error(raised);
            output_->print(error.get());
            delete module;
            modules_->erase(modules_->begin() + static_cast<std::ptrdiff_t>(i));
            --i;
            if (interrupt_requested()) return false;
        }
    }
    return true;
}

void Application::reason_in_order(Program* program) {
    std::vector<ModuleGeneric*>& order = *program->get_order();
    for (std::size_t i = 0; i < order.size(); ++i) {
        ModuleGeneric* module = order[i];
        try {
            module->set_disable_constraints(true);
            ModuleShape shape = ModuleShape::OTHER;
            if (ModuleLocal* local = deferrable(module, shape)) {
                local->defer_reasoning(shape);
            } else {
                guard_memory([module] { module->reason(); });
            }
            if (module->get_module_type() == MODULE_BELIEF_T) module->set_modules(modules_.get());
        } catch (Exception*) {
            // The modules that reasoned stay loaded; the failing one, the rest and the
            // program's actions and problems are freed.
            for (ModuleGeneric* other : *program->get_modules()) {
                const int type = other->get_module_type();
                if (type == MODULE_ACTION_T || type == MODULE_PROBLEM_T) delete other;
            }
            for (std::size_t j = i; j < order.size(); ++j) delete order[j];
            release_program_shell(program);
            throw;
        }
        const int type = module->get_module_type();
        if (type != MODULE_ACTION_T && type != MODULE_PROBLEM_T) modules_->push_back(module);
        module->set_disable_constraints(false);
    }
}

void Application::register_actions_and_problems(Program* program) {
    for (ModuleGeneric* module : *program->get_modules()) {
        if (module->get_module_type() == MODULE_ACTION_T) actions_->push_back(module);
        if (module->get_module_type() == MODULE_PROBLEM_T) problems_->push_back(module);
    }
    for (ModuleGeneric* problem : *problems_) {
        auto* planning = static_cast<ModuleProblem*>(problem);
        for (ModuleGeneric* action : *actions_) {
            if (planning->contains_action(action->get_name())) planning->add_action_module(action);
        }
    }
}

}  // namespace Morvel
