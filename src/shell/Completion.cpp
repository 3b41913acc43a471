// Completion of the word before the cursor from the keywords and the session's names.
#include "shell/Completion.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace Morvel {

namespace {

// The keywords of the scanner that a statement can hold.
const char* const KEYWORDS[] = {
    "action",
    "actions",
    "add",
    "as",
    "beliefs",
    "clear",
    "composite",
    "composite_first",
    "constraints",
    "date",
    "date_time",
    "debug",
    "disable",
    "disallow_failed_preconditions",
    "domains",
    "enable",
    "end",
    "execute",
    "exists",
    "exit",
    "facts",
    "false",
    "false_when",
    "flexible",
    "forall",
    "goal",
    "goal_probing",
    "group",
    "help",
    "heuristics",
    "import",
    "in",
    "incons",
    "inconsistent",
    "inconsitent_when",
    "increase_rating_only",
    "integer",
    "literal",
    "logic",
    "max_depth",
    "members",
    "module",
    "modules",
    "none",
    "postconditions",
    "preconditions",
    "print",
    "problem",
    "problems",
    "quit",
    "random",
    "real",
    "relations",
    "remove",
    "rigid",
    "rules",
    "strict_increase_rating_only",
    "string",
    "true",
    "true_when",
    "unknown",
    "worlds",
    "Bel",
};

const char* const DEBUG_SWITCHES[] = {
    "evaluation", "planning", "composite", "constraints",
    "disposable", "database", "probing",   "warning",
};

bool is_name_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool starts_with(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

void sort_unique(std::vector<std::string>& names) {
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
}

// The word that ends the text before a position (a run of name characters), or "".
std::string word_before(const std::string& text, std::size_t end) {
    std::size_t start = end;
    while (start > 0 && is_name_char(text[start - 1])) --start;
    return text.substr(start, end - start);
}

// The opening quote of a string literal still open at the end of the text, or npos. A
// backslash escapes a quote inside a literal, as the scanner reads it.
std::size_t open_quote(const std::string& text) {
    std::size_t opened = std::string::npos;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (opened != std::string::npos && text[i] == '\\') {
            ++i;
        } else if (text[i] == '"') {
            opened = opened == std::string::npos ? i : std::string::npos;
        }
    }
    return opened;
}

// The files and directories whose path begins with the partial path; directories end in '/'.
std::vector<std::string> paths_beginning(const std::string& partial) {
    const std::size_t slash = partial.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : partial.substr(0, slash + 1);
    const std::string base = partial.substr(folder.size());
    std::vector<std::string> found;
    std::error_code error;
    std::filesystem::directory_iterator entries(folder.empty() ? "." : folder, error);
    for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        const std::string name = entries->path().filename().string();
        // Hidden files only when asked for by a leading dot.
        if (!starts_with(name, base) || (name[0] == '.' && (base.empty() || base[0] != '.'))) {
            continue;
        }
        std::error_code kind_error;
        const bool folder_entry = entries->is_directory(kind_error);
        found.push_back(folder + name + (folder_entry ? "/" : ""));
    }
    return found;
}

}  // namespace

Completion complete(const std::string& before_cursor, const CompletionNames& names) {
    Completion completion;
    const std::size_t quote = open_quote(before_cursor);
    if (quote != std::string::npos) {
        // Inside a string literal: a file name after import, a switch name after debug.
        std::size_t end = quote;
        while (end > 0 && before_cursor[end - 1] == ' ') --end;
        const std::string keyword = word_before(before_cursor, end);
        const std::string typed = before_cursor.substr(quote + 1);
        completion.start = quote + 1;
        if (keyword == "import") {
            completion.candidates = paths_beginning(typed);
        } else if (keyword == "debug") {
            for (const char* name : DEBUG_SWITCHES) {
                if (starts_with(name, typed)) completion.candidates.emplace_back(name);
            }
        }
        sort_unique(completion.candidates);
        if (completion.candidates.size() == 1 && completion.candidates[0].back() != '/') {
            completion.closer = "\"";
        }
        return completion;
    }

    const std::string typed = word_before(before_cursor, before_cursor.size());
    completion.start = before_cursor.size() - typed.size();
    if (completion.start > 0 && before_cursor[completion.start - 1] == '.') {
        // A relation of the module named before the dot.
        const std::string module = word_before(before_cursor, completion.start - 1);
        if (!module.empty()) {
            if (names.relations_of) {
                for (const std::string& relation : names.relations_of(module)) {
                    if (starts_with(relation, typed)) completion.candidates.push_back(relation);
                }
            }
            sort_unique(completion.candidates);
            return completion;
        }
    }
    for (const char* keyword : KEYWORDS) {
        if (starts_with(keyword, typed)) completion.candidates.emplace_back(keyword);
    }
    for (const std::string& name : names.loaded) {
        if (starts_with(name, typed)) completion.candidates.push_back(name);
    }
    sort_unique(completion.candidates);
    return completion;
}

std::string common_prefix(const std::vector<std::string>& candidates) {
    if (candidates.empty()) return "";
    std::string prefix = candidates.front();
    for (const std::string& candidate : candidates) {
        std::size_t length = 0;
        while (length < prefix.size() && length < candidate.size() &&
               prefix[length] == candidate[length]) {
            ++length;
        }
        prefix.resize(length);
    }
    return prefix;
}

}  // namespace Morvel
