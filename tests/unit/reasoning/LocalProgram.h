// Test support for local modules: an interpreter into which program text is loaded the way a
// checked import leaves it (one unary relation per domain, constants interned in the variable
// space), and short ways to build literals, tuples and answers.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/Exception.h"
#include "base/Output.h"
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
    void SetUp() override { app_ = std::make_unique<Application>(&input_, &output_, &errors_); }

    void TearDown() override { app_.reset(); }

    Application& app() { return *app_; }
    VariableSpace& space() { return *app_->public_get_vs(); }

    // Parses the program, completes its local modules, hands them to the interpreter (which owns
    // them from then on) and, unless told not to, lets each reason in the order written.
    std::vector<ModuleLocal*> load(const std::string& text, bool reason = true) {
        std::ostringstream out, err;
        Output output(&out, &err);
        std::istringstream in(text);
        Parser parser(&output, &in, nullptr);
        std::unique_ptr<parser_line> line = parser.parse();
        EXPECT_TRUE(line && line->program) << err.str();
        if (!line || !line->program) return {};
        std::vector<ModuleLocal*> modules;
        for (ModuleGeneric* module : *line->program->get_modules()) {
            modules.push_back(static_cast<ModuleLocal*>(module));
            app_->public_get_modules()->push_back(module);
        }
        delete line->program->get_modules();
        delete line->program;
        for (ModuleLocal* module : modules) add_domain_relations(module);
        for (ModuleLocal* module : modules) intern_constants(module);
        if (reason) {
            for (ModuleLocal* module : modules) module->reason();
        }
        return modules;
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
        Database* model = module->get_wsm_database();
        auto entry = model->find(relation);
        if (entry == model->end()) return "no relation";
        auto row = entry->second->find(tuple(args));
        if (row == entry->second->end()) return "absent";
        return Logic::get_logic_name(row->second);
    }

  private:
    // What the checker adds: one unary relation per domain, named like it.
    static void add_domain_relations(ModuleLocal* module) {
        std::vector<Domain*> domains = *module->get_domains();
        for (const Domain* domain : domains) {
            auto* params = new std::vector<Domain*>{new Domain(domain)};
            module->add_relation(new Relation(domain->get_name(), params, module->get_name()));
        }
    }

    // What the loader does: every constant of a literal of a loaded local module is replaced by
    // its pooled value, under the literal's module and its parameter's domain.
    void intern_constants(ModuleLocal* module) {
        std::vector<Fact*> literals = *module->get_facts();
        for (const Rule* rule : *module->get_rules()) {
            literals.push_back(rule->get_head());
            for (const std::vector<Fact*>* disjunct : *rule->get_body()) {
                literals.insert(literals.end(), disjunct->begin(), disjunct->end());
            }
        }
        for (Fact* fact : literals) {
            ModuleGeneric* owner = app_->public_get_module(fact->get_module());
            if (owner->get_module_type() != MODULE_LOCAL_T) continue;
            const std::vector<Domain*>& params =
                *owner->get_relation(fact->get_relation())->get_params();
            for (std::size_t i = 0; i < fact->get_params()->size() && i < params.size(); ++i) {
                Value* argument = (*fact->get_params())[i];
                if (argument->get_type() == VARIABLE) continue;
                bool created = false;
                fact->replace_argument(i, space().get_pointer(argument, fact->get_module(),
                                                              params[i]->get_name(), created));
            }
        }
    }

    std::istringstream input_;
    std::ostringstream output_;
    std::ostringstream errors_;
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
