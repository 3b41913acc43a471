// The interpreter's models checked against the independent model computation: small programs
// whose models are worked out by hand check the reference itself; generated sessions and every
// transcript case then compare, for each local module the reference can compute, the model table
// of every relation tuple by tuple (the unknown tuples of the domain products included) and the
// printed answer to the query of every relation.
//
// Environment:
//   VESK_INDEPENDENT_CASES  number of generated sessions of each generator (default 300)
//   VESK_INDEPENDENT_SEED   seed of the first one; case k uses seed + k (default 1)
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Session.h"
#include "base/Output.h"
#include "model/Constraints.h"
#include "model/Relation.h"
#include "model/ValueIds.h"
#include "reasoning/IndependentModel.h"
#include "reasoning/LocalProgram.h"
#include "reasoning/ModuleLocal.h"
#include "reasoning/ProgramGenerator.h"
#include "shell/Application.h"

namespace Morvel::testing {

namespace {

constexpr std::uint32_t DEFAULT_CASES = 300;
constexpr std::uint32_t DEFAULT_SEED = 1;
// Differences listed per session, and sessions reported in detail per test.
constexpr std::size_t LISTED_DIFFERENCES = 6;
constexpr int REPORTED_SESSIONS = 3;

// ---- Reading both models.

ModuleText text_of(ModuleLocal& module) {
    return ModuleText{module.get_name(), module.get_relations(), module.get_domains(),
                      module.get_rules(), &module.get_facts()};
}

std::string shown(const Row& tuple) {
    std::string text = "(";
    for (std::size_t k = 0; k < tuple.size(); ++k) text += (k ? ", " : "") + tuple[k].shown;
    return text + ")";
}

// The interpreter's model table of every relation, undecided tuples of the products included.
// Two rows of one table that hold equal constants are a fault of their own: each is listed in
// the duplicates when they are asked for.
Model interpreter_model(ModuleLocal& module, std::vector<std::string>* duplicates = nullptr) {
    Model model;
    const ValueIds& ids = ValueIds::instance();
    module.get_wsm_database()->for_each([&](const std::string& name, const Valuation& table) {
        Table& rows = model[name];
        table.for_each_ordered([&](const ValueId* row, logic_type value) {
            Row tuple;
            for (std::size_t k = 0; k < table.arity(); ++k) {
                tuple.push_back(constant_of(*ids.value(row[k])));
            }
            const auto [place, inserted] = rows.emplace(tuple, truth_of_code(value));
            if (!inserted && duplicates != nullptr) {
                duplicates->push_back("module " + module.get_name() + ", relation " + name +
                                      ", tuple " + shown(tuple) + ": two rows in the interpreter");
            }
        });
    });
    return model;
}

// One line per tuple the two models hold differently, in relation and tuple order.
std::vector<std::string> model_differences(const std::string& module, const Model& reference,
                                           const Model& interpreter) {
    std::vector<std::string> found;
    std::set<std::string> names;
    for (const auto& [name, table] : reference) names.insert(name);
    for (const auto& [name, table] : interpreter) names.insert(name);
    for (const std::string& name : names) {
        const auto expected = reference.find(name);
        const auto got = interpreter.find(name);
        if (expected == reference.end() || got == interpreter.end()) {
            found.push_back("module " + module + ", relation " + name + ": " +
                            (got == interpreter.end() ? "no table in the interpreter's model"
                                                      : "a table the reference does not have"));
            continue;
        }
        std::map<Row, std::pair<std::string, std::string>> rows;
        for (const auto& [tuple, value] : expected->second) rows[tuple].first = truth_name(value);
        for (const auto& [tuple, value] : got->second) rows[tuple].second = truth_name(value);
        for (const auto& [tuple, values] : rows) {
            if (values.first == values.second) continue;
            found.push_back("module " + module + ", relation " + name + ", tuple " + shown(tuple) +
                            ": reference " + (values.first.empty() ? "absent" : values.first) +
                            ", interpreter " + (values.second.empty() ? "absent" : values.second));
        }
    }
    return found;
}

// The query that asks for every tuple of the relation: m.r(X1, ..., Xn). The names sort in the
// order of their places, as an answer lists its variables in name order.
std::vector<std::string> query_variables(std::size_t arity) {
    const std::size_t width = std::to_string(arity).size();
    std::vector<std::string> names;
    for (std::size_t k = 1; k <= arity; ++k) {
        const std::string number = std::to_string(k);
        names.push_back("X" + std::string(width - number.size(), '0') + number);
    }
    return names;
}

std::string query_of(const std::string& module, const Relation& relation) {
    std::string text = module + "." + relation.get_name() + "(";
    const std::vector<std::string> names = query_variables(relation.get_params()->size());
    for (std::size_t k = 0; k < names.size(); ++k) text += (k ? ", " : "") + names[k];
    return text + ").";
}

// What the interpreter must print for that query: its true, false and inconsistent tuples. A
// literal that matches no tuple at all, not even an unknown one, has a closed answer: unknown.
std::string expected_answer(const Table& table, std::size_t arity) {
    const std::vector<std::string> names = query_variables(arity);
    std::string text = "== Results ==\n";
    if (table.empty()) return text + "unknown\n";
    for (const auto& [tuple, value] : table) {
        if (value == Truth::u) continue;
        for (std::size_t k = 0; k < tuple.size(); ++k) {
            text += (k ? ", " : "") + names[k] + ": " + tuple[k].shown;
        }
        text += " = " + truth_name(value) + "\n";
    }
    return text;
}

// ---- One session, run line by line with the interpreter kept alive afterwards.

// A loaded module and the typed line whose command appended it.
struct Loaded {
    ModuleGeneric* module;  // borrowed from the interpreter's list
    std::string name;
    std::size_t line;
    bool clean;  // that line reported no error
};

// Runs the typed lines as the interpreter loop does, until the exit command or their end, and
// returns the loaded modules, each with the line that appended it.
std::vector<Loaded> run_lines(Application& app) {
    std::vector<Loaded> loaded;
    for (std::size_t line = 0;; ++line) {
        const std::size_t errors = app.get_output()->errors_reported();
        const bool going_on = app.parse_line() != 0;
        const bool clean = app.get_output()->errors_reported() == errors;
        // The list only grows at its end or is cut (clear, unloading), so a module still in its
        // place is the one recorded there.
        std::vector<Loaded> now;
        const std::vector<ModuleGeneric*>& modules = *app.public_get_modules();
        for (std::size_t k = 0; k < modules.size(); ++k) {
            if (k < loaded.size() && loaded[k].module == modules[k] &&
                loaded[k].name == modules[k]->get_name()) {
                now.push_back(loaded[k]);
            } else {
                now.push_back({modules[k], modules[k]->get_name(), line, clean});
            }
        }
        loaded = std::move(now);
        if (!going_on) return loaded;
    }
}

// Why the reference cannot stand for the interpreter on this module, or "".
std::string session_out_of_scope(const Loaded& entry, const ReadableModels& readable) {
    auto& module = *static_cast<ModuleLocal*>(entry.module);
    // The modules of a program that failed to load are not all there to read: their constants
    // may have reached this module's domains.
    if (!entry.clean) return "loaded by an import that reported an error";
    if (!module.get_add_database()->holds_no_rows() ||
        !module.get_remove_database()->holds_no_rows()) {
        return "add or remove rows";
    }
    // A planning search reasons its worlds again with the actions' rules, and puts each world
    // back whole afterwards (docs/decisions.md): the model is then again the one loading made.
    return out_of_scope(text_of(module), readable);
}

struct SessionReport {
    int in_scope = 0;
    int tables_only = 0;                 // in scope, but their answers are not compared
    std::map<std::string, int> skipped;  // why, and how many modules
    int answers = 0;                     // queries compared
    std::vector<std::string> differences;
};

struct Computed {
    ModuleLocal* module;  // borrowed from the interpreter's list
    Model reference;
    bool answers;  // whether the reference knows the module's answers too
};

bool has_constraints(ModuleLocal& module) {
    return module.get_constraints() != nullptr && !module.get_constraints()->empty();
}

// The reference model of every module in scope. Each import's modules are pooled together
// before any of them reasons; later imports cannot change their models.
std::vector<Computed> compute_references(const std::vector<Loaded>& loaded, SessionReport& report) {
    std::map<std::size_t, std::vector<const Loaded*>> imports;
    for (const Loaded& entry : loaded) {
        if (entry.module->get_module_type() == MODULE_LOCAL_T) {
            imports[entry.line].push_back(&entry);
        }
    }
    std::vector<Computed> computed;
    ReadableModels readable;
    for (const auto& [line, entries] : imports) {
        std::vector<ModuleText> program;
        for (const Loaded* entry : entries) {
            program.push_back(text_of(*static_cast<ModuleLocal*>(entry->module)));
        }
        Pools pools;
        pool_program(program, pools);
        for (std::size_t k = 0; k < entries.size(); ++k) {
            const std::string why = session_out_of_scope(*entries[k], readable);
            if (!why.empty()) {
                ++report.skipped[why];
                continue;
            }
            // A module reasons with its own constraints switched off, so they do not change its
            // model; but while they are violated it answers nothing, to queries and to rules of
            // other modules alike, and the reference does not evaluate constraints.
            auto* module = static_cast<ModuleLocal*>(entries[k]->module);
            const bool answers = !has_constraints(*module);
            ++report.in_scope;
            report.tables_only += answers ? 0 : 1;
            // Modules reason in the order of the list, each after those it reads.
            Model model = compute_model(program[k], pools, readable);
            if (answers) readable[program[k].name] = model;
            computed.push_back({module, std::move(model), answers});
        }
    }
    return computed;
}

// The answer with every value printed as -0 (a real negative zero; integers print 0) printed as
// 0, because the interpreter prints the sign of a real zero wrongly: a real prints as the first
// real of equal value that the process met, in any module or session, so 0.0 prints as -0 after
// another module stated -0.0, and the other way round. Within one interpreter:
//   a.vsk: module a: relations: t(real). facts: t(-0.0). end.
//   b.vsk: module b: relations: t(real). facts: t(0.0). end.
//   import "a.vsk".  clear.  import "b.vsk".  b.t(X).   prints X: -0 = true, not X: 0.
// In this test process the transcripts and the other tests meet both zeros in an order that
// depends on which tests run, so the sign is left out of the comparison; the models still
// compare them as the one constant they are.
std::string without_sign_of_zero(const std::string& answer) {
    std::string text;
    std::istringstream lines(answer);
    for (std::string line; std::getline(lines, line);) {
        for (std::size_t at = line.find(": -0"); at != std::string::npos;
             at = line.find(": -0", at + 1)) {
            const std::size_t after = at + 4;
            if (line.compare(after, 2, ", ") == 0 || line.compare(after, 3, " = ") == 0) {
                line.erase(at + 2, 1);
            }
        }
        text += line + "\n";
    }
    return text;
}

// Asks the query of every relation of the modules and compares the printed answers. Runs before
// the models are read, so that models left for later answer as they do at the prompt.
void compare_answers(Application& app, const Capture& out, const std::vector<Computed>& computed,
                     SessionReport& report) {
    for (const Computed& entry : computed) {
        if (!entry.answers) continue;
        const std::string module = entry.module->get_name();
        for (const Relation* relation : *entry.module->get_relations()) {
            const std::size_t arity = relation->get_params()->size();
            // The relations of the built-in domains are named by type keywords, which the query
            // grammar does not take as relation names; their tables are still compared.
            if (arity == 0 || string2variable_type(relation->get_name()) != INVALID) continue;
            const std::string query = query_of(module, *relation);
            const std::size_t before = out.text().size();
            app.execute_line(query);
            // Traces that are switched on print before the answer.
            const std::string printed = out.text().substr(before);
            const std::size_t start = printed.rfind("== Results ==\n");
            const std::string answer = start == std::string::npos ? printed : printed.substr(start);
            const std::string expected =
                expected_answer(entry.reference.at(relation->get_name()), arity);
            ++report.answers;
            if (without_sign_of_zero(answer) == without_sign_of_zero(expected)) continue;
            report.differences.push_back("the answer to " + query + " is\n" + answer +
                                         "instead of\n" + expected);
        }
    }
}

SessionReport compare_session(const std::string& typed,
                              const std::map<std::string, std::string>& files) {
    SessionReport report;
    on_deep_stack([&] {
        ScratchDirectory scratch(files);
        Capture out(std::cout);
        Capture err(std::cerr);
        std::istringstream input(typed);
        std::ostringstream messages;
        Application app(&input, &std::cout, &messages);
        const std::vector<Loaded> loaded = run_lines(app);
        const std::vector<Computed> computed = compute_references(loaded, report);
        compare_answers(app, out, computed, report);
        for (const Computed& entry : computed) {
            const Model interpreter = interpreter_model(*entry.module, &report.differences);
            for (std::string& difference :
                 model_differences(entry.module->get_name(), entry.reference, interpreter)) {
                report.differences.push_back(std::move(difference));
            }
        }
    });
    return report;
}

// ---- Totals over many sessions.

struct Totals {
    int sessions = 0;
    int in_scope = 0;
    int tables_only = 0;
    int answers = 0;
    std::map<std::string, int> skipped;
    int differing = 0;

    // Adds a session; returns the failure text when it differs and is among the first reported.
    std::string add(const SessionReport& report, const std::string& name) {
        ++sessions;
        in_scope += report.in_scope;
        tables_only += report.tables_only;
        answers += report.answers;
        for (const auto& [why, count] : report.skipped) skipped[why] += count;
        if (report.differences.empty() || ++differing > REPORTED_SESSIONS) return "";
        std::string text = name + ": the interpreter's model differs from the reference\n";
        for (std::size_t k = 0; k < report.differences.size() && k < LISTED_DIFFERENCES; ++k) {
            text += "  " + report.differences[k] + "\n";
        }
        if (report.differences.size() > LISTED_DIFFERENCES) {
            text += "  ... " + std::to_string(report.differences.size() - LISTED_DIFFERENCES) +
                    " more\n";
        }
        return text;
    }

    void check(const std::string& what) const {
        EXPECT_EQ(differing, 0) << differing << " of " << sessions << " sessions differ";
        // Too narrow a scope would compare little or nothing and pass.
        EXPECT_GT(in_scope, 0) << "no local module of the " << what << " is in scope";
        EXPECT_GT(answers, 0) << "no answer of the " << what << " is compared";
        int out_of_scope = 0;
        for (const auto& [why, count] : skipped) out_of_scope += count;
        if (sessions >= 100) {
            EXPECT_GE(in_scope, 2 * out_of_scope)
                << "a third of the local modules or more of the " << what << " are out of scope";
        }
        std::cout << "[ stats    ] " << sessions << " " << what << ": " << in_scope
                  << " local modules compared (" << tables_only
                  << " with constraints: tables only; " << answers << " answers), out of scope:";
        for (const auto& [why, count] : skipped) std::cout << " " << count << " " << why << ";";
        std::cout << "\n";
    }
};

void compare_generated(const char* what, GeneratedCase (*generate)(std::uint32_t)) {
    const std::uint32_t cases = environment_count("VESK_INDEPENDENT_CASES", DEFAULT_CASES);
    const std::uint32_t first_seed = environment_count("VESK_INDEPENDENT_SEED", DEFAULT_SEED);
    Totals totals;
    for (std::uint32_t k = 0; k < cases; ++k) {
        const GeneratedCase generated = generate(first_seed + k);
        const std::string failure = totals.add(compare_session(generated.lines, generated.files),
                                               "seed " + std::to_string(generated.seed));
        if (!failure.empty()) {
            ADD_FAILURE() << failure << "Reproduce with VESK_INDEPENDENT_SEED=" << generated.seed
                          << " VESK_INDEPENDENT_CASES=1";
        }
    }
    totals.check(what);
}

// ---- The reference on programs whose models are worked out by hand.

// A table as "tuple=value" items in tuple order, e.g. "(a, b)=true (c, d)=unknown".
std::string listing(const Table& table) {
    std::string text;
    for (const auto& [tuple, value] : table) {
        text += (text.empty() ? "" : " ") + shown(tuple) + "=" + truth_name(value);
    }
    return text;
}

class IndependentModelTest : public LocalProgramTest {
  protected:
    // Loads a program of one module and computes its model with the reference; both the
    // reference's and the interpreter's model are kept for the checks.
    void compute(const std::string& program) {
        ModuleLocal* module = load_one(program);
        ASSERT_NE(module, nullptr);
        const ModuleText text = text_of(*module);
        ASSERT_EQ(out_of_scope(text), "");
        Pools pools;
        pool_program({text}, pools);
        reference_ = compute_model(text, pools);
        interpreter_ = interpreter_model(*module);
    }

    Model reference_;
    Model interpreter_;
};

struct HandCase {
    const char* behaviour;
    const char* program;
    const char* relation;
    const char* model;  // the relation's table as listing() writes it
};

const HandCase HAND_CASES[] = {
    {"a fact stated both ways is inconsistent",
     "module m: domains: literal d. relations: p(d). facts: p(a). -p(a). end.", "p",
     "(a)=inconsistent"},
    {"a rule derives what its body supports",
     "module m: domains: literal d. relations: q(d). p(d). rules: p(X) :- q(X). "
     "facts: q(a). end.",
     "p", "(a)=true"},
    {"a negated head against a positive one leaves inconsistency",
     "module m: domains: literal d. relations: q(d). p(d). rules: p(X) :- q(X). "
     "-p(X) :- q(X). facts: q(a). end.",
     "p", "(a)=inconsistent"},
    {"phase three carries inconsistency through a rule instead of truth",
     "module m: domains: literal d. relations: q(d). p(d). r(d). rules: p(X) :- q(X). "
     "-p(X) :- q(X). r(X) :- p(X). facts: q(a). end.",
     "r", "(a)=inconsistent"},
    {"support that rests on a conflict is withdrawn",
     "module m: domains: literal d. relations: p(d). q(d). r(d). rules: q(X) :- p(X). "
     "-p(X) :- r(X). facts: p(a). r(a). end.",
     "q", "(a)=inconsistent"},
    {"undecided tuples of the domain product are unknown",
     "module m: domains: literal d. relations: q(d). s(d). p(d). rules: p(X) :- q(X). "
     "facts: q(a). s(b). end.",
     "p", "(a)=true (b)=unknown"},
    {"either branch of a body fires",
     "module m: domains: literal d. relations: q(d). r(d). p(d). "
     "rules: p(X) :- q(X) | r(X). facts: q(a). r(b). -r(c). end.",
     "p", "(a)=true (b)=true"},
    {"a negated body literal holds where the tuple is false",
     "module m: domains: literal d. relations: q(d). p(d). rules: p(X) :- d(X), -q(X). "
     "facts: q(a). -q(b). d(b). end.",
     "p", "(a)=unknown (b)=true"},
    {"a variable only in the body is read existentially",
     "module m: domains: literal d. relations: q(d, d). p(d). rules: p(X) :- q(X, Y). "
     "facts: q(a, b). -q(c, b). end.",
     "p", "(a)=true (b)=unknown"},
    {"a repeated variable binds equal places only",
     "module m: domains: literal d. relations: q(d, d). p(d). rules: p(X) :- q(X, X). "
     "facts: q(a, b). q(b, b). end.",
     "p", "(a)=unknown (b)=true"},
    {"a rule without a body holds",
     "module m: domains: literal d. relations: p(d). rules: p(a). end.", "p", "(a)=true"},
    {"a head without variables fires on any witness",
     "module m: domains: literal d. relations: q(d). p(d). rules: -p(b) :- q(X). "
     "facts: q(a). end.",
     "p", "(a)=unknown (b)=false"},
    {"branches of a head without variables meet row by row: a conflict beside a truth",
     "module m: domains: literal d. relations: q(d). r(d). p(d). rules: p(a) :- q(X) | r(X). "
     "facts: q(b). -q(b). r(c). end.",
     "p", "(a)=inconsistent (b)=unknown (c)=unknown"},
    {"branches of a head without variables meet row by row: a truth over a conflict",
     "module m: domains: literal d. relations: q(d). r(d). p(d). rules: p(a) :- q(X) | r(X). "
     "facts: q(b). -q(b). r(b). end.",
     "p", "(a)=true (b)=unknown"},
    {"derived constants join the domain of the head's relation",
     "module m: domains: literal d. literal e. relations: q(d). p(e). "
     "rules: p(X) :- q(X). facts: q(a). end.",
     "e", "(a)=true"},
    {"constants of negated facts are not pooled",
     "module m: domains: literal d. relations: q(d). facts: q(a). -q(b). end.", "d", "(a)=true"},
    {"math tests bound variables",
     "module m: domains: literal d. relations: age(d, integer). old(d). "
     "rules: old(X) :- age(X, A), math.ge(A, 60). facts: age(ann, 64). age(bob, 35). end.",
     "old", "(ann)=true (bob)=unknown"},
    {"a negated math literal",
     "module m: domains: literal d. relations: age(d, integer). young(d). "
     "rules: young(X) :- age(X, A), -math.ge(A, 60). facts: age(ann, 64). age(bob, 35). end.",
     "young", "(ann)=unknown (bob)=true"},
    {"a math literal with a set of truth values",
     "module m: domains: literal d. relations: age(d, integer). young(d). "
     "rules: young(X) :- age(X, A), math.ge(A, 60) in {false}. "
     "facts: age(ann, 64). age(bob, 35). end.",
     "young", "(ann)=unknown (bob)=true"},
};

TEST_F(IndependentModelTest, HandWorkedModels) {
    for (const HandCase& hand : HAND_CASES) {
        SCOPED_TRACE(hand.behaviour);
        compute(hand.program);
        if (HasFatalFailure()) return;
        EXPECT_EQ(listing(reference_.at(hand.relation)), hand.model) << "the reference";
        EXPECT_EQ(listing(interpreter_.at(hand.relation)), hand.model) << "the interpreter";
        TearDown();
        SetUp();
    }
}

TEST_F(IndependentModelTest, ModulesReadingWhatTheReferenceCannotComputeAreOutOfScope) {
    const std::vector<ModuleLocal*> modules = load(
        "module a: domains: literal d. relations: p(d). facts: p(x). end.\n"
        "module b: domains: literal d. relations: q(d). rules: q(X) :- a.p(X). end.\n"
        "module c: domains: literal d. relations: q(d). s(d). rules: "
        "q(X) :- s(X), math.lt(N, 3). end.\n"
        "module e: domains: literal d. relations: p(d). q(d, integer). rules: "
        "p(a) :- q(X, N), math.lt(N, 3) | q(a, 1). end.");
    ASSERT_EQ(modules.size(), 4u);
    EXPECT_EQ(out_of_scope(text_of(*modules[0])), "");
    EXPECT_EQ(out_of_scope(text_of(*modules[1])), "a rule reading a module out of scope");
    EXPECT_EQ(out_of_scope(text_of(*modules[1]), {{"a", Model{{"p", Table{}}}}}), "");
    EXPECT_EQ(out_of_scope(text_of(*modules[2])),
              "a math literal with a variable no literal before it binds");
    EXPECT_EQ(out_of_scope(text_of(*modules[3])),
              "a math literal in a rule with a ground head and several branches");
}

TEST_F(IndependentModelTest, RulesReadAnotherModulesFinishedModel) {
    // m's model holds q(b) as unknown (b is in the domain, nothing decides it): a set literal
    // with unknown selects it, and a negated literal reads the false tuple.
    const std::vector<ModuleLocal*> modules = load(
        "module m: domains: literal d. relations: q(d). s(d). "
        "facts: q(a). -q(c). s(b). s(c). end.\n"
        "module n: domains: literal d. relations: open(d). shut(d). rules: "
        "open(X) :- m.q(X) in {unknown}. shut(X) :- -m.q(X). end.");
    ASSERT_EQ(modules.size(), 2u);
    Pools pools;
    const std::vector<ModuleText> program = {text_of(*modules[0]), text_of(*modules[1])};
    pool_program(program, pools);
    ReadableModels readable;
    readable["m"] = compute_model(program[0], pools);
    ASSERT_EQ(out_of_scope(program[1], readable), "");
    const Model n = compute_model(program[1], pools, readable);
    EXPECT_EQ(listing(n.at("open")), "(b)=true (c)=unknown");
    EXPECT_EQ(listing(n.at("shut")), "(b)=unknown (c)=true");
    EXPECT_EQ(listing(interpreter_model(*modules[1]).at("open")), "(b)=true (c)=unknown");
}

}  // namespace

TEST(IndependentModel, GeneratedSessionsMatchTheReference) {
    compare_generated("generated sessions", generate_case);
}

TEST(IndependentModel, ClosedProgramsMatchTheReference) {
    compare_generated("generated closed programs", generate_closed_case);
}

TEST(IndependentModel, TranscriptSessionsMatchTheReference) {
    const std::vector<TranscriptCase> transcripts = transcript_cases();
    ASSERT_FALSE(transcripts.empty()) << "no transcript cases";
    Totals totals;
    for (const TranscriptCase& transcript : transcripts) {
        const std::string failure =
            totals.add(compare_session(transcript.lines, transcript.files), transcript.name);
        if (!failure.empty()) ADD_FAILURE() << failure;
    }
    totals.check("transcript sessions");
}

}  // namespace Morvel::testing
