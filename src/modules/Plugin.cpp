// Plugin: relations computed by external programs in "./plugins/". A program is run directly
// (never through a shell, so an argument cannot become a command), once per question.
#include "modules/Plugin.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <sstream>

#include "base/Exception.h"
#include "model/Fact.h"
#include "model/Value.h"
#include "modules/PluginProcess.h"
#include "reasoning/Result.h"

namespace Morvel {

namespace {

const char* const PLUGIN_DIRECTORY = "./plugins/";

// The entries of the plugins directory that may be programs, in ascending name order.
std::vector<std::string> candidate_programs() {
    std::vector<std::string> names;
    std::error_code error;
    std::filesystem::directory_iterator entry(PLUGIN_DIRECTORY, error);
    // A listing that fails part way keeps what it read; nothing is reported.
    for (; !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
        std::error_code kind_error;
        if (entry->is_directory(kind_error)) continue;
        names.push_back(entry->path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The content of a string constant's text as a shell reads it between double quotes.
std::string unquoted(const std::string& text) {
    std::string inner = text;
    if (inner.size() >= 2 && inner.front() == '"' && inner.back() == '"') {
        inner = inner.substr(1, inner.size() - 2);
    }
    std::string word;
    for (std::size_t i = 0; i < inner.size(); ++i) {
        const char next = i + 1 < inner.size() ? inner[i + 1] : '\0';
        if (inner[i] == '\\' && (next == '"' || next == '\\' || next == '$' || next == '`')) {
            word += next;
            ++i;
        } else {
            word += inner[i];
        }
    }
    return word;
}

// The text the error message shows: each printed argument followed by one blank.
std::string argument_text(const std::vector<Value*>& arguments) {
    std::string text;
    for (const Value* argument : arguments) text += argument->print(false) + " ";
    return text;
}

}  // namespace

std::vector<std::string> plugin_words(const std::vector<Value*>& arguments) {
    std::vector<std::string> words;
    for (const Value* argument : arguments) {
        const std::string printed = argument->print(false);
        if (argument->get_type() == STRING) {
            words.push_back(unquoted(printed));
        } else if (argument->get_type() == DATE_TIME) {
            std::istringstream parts(printed);
            for (std::string part; parts >> part;) words.push_back(part);
        } else {
            words.push_back(printed);
        }
    }
    return words;
}

Plugin::Plugin(VariableSpace* variable_space) : ModuleExternal(variable_space) {
    name_ = "plugin";
    for (const std::string& name : candidate_programs()) {
        const PluginRun run = run_plugin_program(PLUGIN_DIRECTORY + name, {"interface"}, true);
        if (run.code == 0) add_relation(name, run.output);
    }
}

void Plugin::add_relation(const std::string& name, const std::string& interface_text) {
    add_signature_relation(name, interface_text);
}

logic_type Plugin::runPlugin(const std::string& name, const std::vector<Value*>& arguments) {
    std::vector<std::string> words{"calculate"};
    const std::vector<std::string> given = plugin_words(arguments);
    words.insert(words.end(), given.begin(), given.end());
    const int code = run_plugin_program(PLUGIN_DIRECTORY + name, words, false).code;
    if (code == 0) return FALSE;
    if (code == 1) return TRUE;
    std::cout << "Plugin error exit code: " << code << "\n";
    throw new Exception("Something went wrong while running plugin: " + name +
                        "; with parameters: calculate " + argument_text(arguments) +
                        "!  Make sure that this plugin exists in plugins directory!\n");
}

Result Plugin::ask_for_result(Fact* fact) {
    Result result;
    if (fact->get_module() != "plugin") return result;
    result.add_element({}, runPlugin(fact->get_relation(), *fact->get_params()));
    return result;
}

}  // namespace Morvel
