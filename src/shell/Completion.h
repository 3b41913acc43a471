// Completion: what Tab may complete the word before the cursor with: command keywords, loaded
// names, relations after "module.", debug switch names and file names inside import "...".
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace Morvel {

/// The names of the running session that completion offers.
struct CompletionNames {
    std::vector<std::string> loaded;  // modules, actions and problems
    /// The relation names of a loaded module (none for an unknown name).
    std::function<std::vector<std::string>(const std::string& module)> relations_of;
};

struct Completion {
    std::size_t start = 0;                // where the completed word begins in the line
    std::vector<std::string> candidates;  // sorted, without repetitions
    std::string closer;                   // appended after a single candidate ("\"" ending a
                                          // switch name or file name, else nothing)
};

/// The completions of the word that ends the text (the line up to the cursor).
Completion complete(const std::string& before_cursor, const CompletionNames& names);

/// The longest text every candidate begins with.
std::string common_prefix(const std::vector<std::string>& candidates);

}  // namespace Morvel
