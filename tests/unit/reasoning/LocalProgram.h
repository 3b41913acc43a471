// Test support for local modules: an interpreter into which program text is imported the way the
// import command loads a file, and short ways to build literals, tuples and answers.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/Exception.h"
#include "base/Output.h"
#include "checker/Checker.h"
#include "frontend/Parser.h"
#include "frontend/Program.h"
#include "model/Domain.h"
#include "model/Fact.h"
#include "model/Relation.h"
#include "model/Rule.h"
#include "model/VariableSpace.h"
#include "reasoning/FactDatabase.h"
#include "reasoning/ModuleLocal.h"
#include "reasoning/Result.h"
#include "reasoning/Valuation.h"
#include "shell/Application.h"

namespace Morvel {

class LocalProgramTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = std::filesystem::temp_directory_path() / "vesk-program-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        directory_ = pattern;
        app_ = std::make_unique<Application>(&input_, &output_, &errors_);
    }

    void TearDown() override {
        app_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(directory_, ignored);
    }

    Application& app() { return *app_; }
    VariableSpace& space() { return *app_->public_get_vs(); }

    // Loads the program text as the import command loads a file (checked, completed with the
    // domain relations, constants interned, modules reasoning in dependency order) and returns its
    // local modules in the order written. A program that is not loaded ends the test with the
    // interpreter's message.
    //
    // Without reasoning, the program goes through the same checker and the same interning, and
    // its modules join the interpreter unreasoned, for tests that drive reasoning step by step.
    std::vector<ModuleLocal*> load(const std::string& text, bool reason = true) {
        return reason ? import(text) : load_unreasoned(text);
    }

    ModuleLocal* load_one(const std::string& text) {
        std::vector<ModuleLocal*> modules = load(text);
        return modules.empty() ? nullptr : modules.front();
    }

    // A tuple of values read from their texts (literals, strings, truth values); the values live
    // as long as the test.
    Tuple tuple(std::initializer_list<const char*> texts) {
        Tuple values;
        for (const char* text : texts) {
            scratch_.push_back(std::make_unique<Value>(std::string(text)));
            values.push_back(scratch_.back().get());
        }
        return values;
    }

    // A positive literal of the module over arguments read from their texts.
    static std::unique_ptr<Fact> literal(const std::string& module, const std::string& relation,
                                         std::initializer_list<const char*> args,
                                         bool positive = true) {
        auto* values = new std::vector<Value*>();
        for (const char* text : args) values->push_back(new Value(std::string(text)));
        return std::make_unique<Fact>(module, relation, values, positive, !positive);
    }

    // The answer of the module to the literal, printed with unknown rows.
    static std::string ask(ModuleLocal* module, const std::string& relation,
                           std::initializer_list<const char*> args) {
        std::unique_ptr<Fact> question = literal(module->get_name(), relation, args);
        return module->ask_for_result(question.get()).print(false, true);
    }

    // The value of a tuple in the model, or "absent" when the model has no such row.
    std::string in_model(ModuleLocal* module, const std::string& relation,
                         std::initializer_list<const char*> args) {
        const Valuation* table = module->get_wsm_database()->find(relation);
        if (table == nullptr) return "no relation";
        const Tuple row = tuple(args);
        if (!table->has_row(row)) return "absent";
        return Logic::get_logic_name(table->get_logic_value(row));
    }

  private:
    std::vector<ModuleLocal*> import(const std::string& text) {
        const std::vector<std::string> names = declared_names(text);
        const std::string path = directory_ / ("program-" + std::to_string(++imports_) + ".vsk");
        std::ofstream(path, std::ios::binary) << text;
        errors_.str("");
        try {
            if (app_->process_import(path) != 0) refused("does not parse: " + errors_.str());
        } catch (Exception* raised) {
            std::unique_ptr<Exception> owned(raised);
            refused(owned->get());
        }
        std::vector<ModuleLocal*> modules;
        for (const std::string& name : names) {
            ModuleGeneric* module = find_named(*app_->public_get_modules(), name);
            if (module != nullptr && module->get_module_type() == MODULE_LOCAL_T) {
                modules.push_back(static_cast<ModuleLocal*>(module));
            }
        }
        return modules;
    }

    std::vector<ModuleLocal*> load_unreasoned(const std::string& text) {
        Program* program = parse(text);
        try {
            Checker checker(app_->public_get_modules());
            checker.check(program);
            app_->add_to_variable_space(program, &space());
        } catch (Exception* raised) {
            std::unique_ptr<Exception> owned(raised);
            discard_program(program);
            refused(owned->get());
        }
        // The interpreter takes the modules; the program and its two lists go.
        const std::unique_ptr<std::vector<ModuleGeneric*>> declared(program->get_modules());
        const std::unique_ptr<std::vector<ModuleGeneric*>> order(program->get_order());
        const std::unique_ptr<Program> shell(program);
        if (order != nullptr) {
            for (ModuleGeneric* module : *order) app_->public_get_modules()->push_back(module);
        }
        std::vector<ModuleLocal*> modules;
        for (ModuleGeneric* module : *declared) {
            if (module->get_module_type() == MODULE_LOCAL_T) {
                modules.push_back(static_cast<ModuleLocal*>(module));
            }
        }
        return modules;
    }

    // The program of the text (the caller owns it with its modules).
    static Program* parse(const std::string& text) {
        std::ostringstream out, err;
        Output output(&out, &err);
        std::istringstream in(text);
        Parser parser(&output, &in, nullptr);
        std::unique_ptr<parser_line> line = parser.parse();
        if (!line || line->program == nullptr) refused("does not parse: " + err.str());
        return line->program;
    }

    // A program that the interpreter does not load ends the test: what the test meant to look at
    // does not exist.
    [[noreturn]] static void refused(const std::string& why) {
        throw std::runtime_error("the program is not loaded: " + why);
    }

    // The names of the program's modules in the order written.
    std::vector<std::string> declared_names(const std::string& text) {
        std::vector<std::string> names;
        Program* program = parse(text);
        for (ModuleGeneric* module : *program->get_modules()) names.push_back(module->get_name());
        discard_program(program);
        return names;
    }

    std::istringstream input_;
    std::ostringstream output_;
    std::ostringstream errors_;
    std::filesystem::path directory_;
    int imports_ = 0;
    std::unique_ptr<Application> app_;
    std::vector<std::unique_ptr<Value>> scratch_;
};

// Runs an action that must throw an Exception and returns its message.
template <typename Action>
std::string message_thrown_by(Action action) {
    try {
        action();
    } catch (Exception* raised) {
        std::unique_ptr<Exception> owned(raised);
        return owned->get();
    }
    return "<nothing thrown>";
}

}  // namespace Morvel
