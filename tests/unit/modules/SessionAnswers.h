// Test support: the answers of a session's queries, each as the sorted lines it printed, so that
// tests of composite modules compare answers without depending on the order rows print in.
#pragma once

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Session.h"

namespace Morvel::testing {

// The lines of an answer in sorted order, so that the order rows print in does not matter.
inline std::string sorted(const std::string& answer) {
    std::vector<std::string> lines;
    std::istringstream in(answer);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

struct Answers {
    std::map<std::string, std::string> by_query;  // query to what followed "== Results ==\n"
    std::string err;
    std::string out;
};

// Imports the files in the order given and asks the queries, one per line; each answer is the
// text the query printed after "== Results ==\n" up to the next prompt, with its lines sorted.
inline Answers ask(const std::vector<std::pair<std::string, std::string>>& files,
                   const std::vector<std::string>& queries) {
    std::string lines;
    std::map<std::string, std::string> contents;
    for (const auto& [name, text] : files) {
        lines += "import \"" + name + "\".\n";
        contents[name] = text;
    }
    for (const std::string& query : queries) lines += query + "\n";
    const SessionOutput session = run_session(lines, contents);

    Answers answers{{}, session.err, session.out};
    // Segments between prompts: the banner, one per import, one per query, the farewell.
    std::vector<std::string> segments;
    std::size_t start = 0;
    for (std::size_t at; (at = session.out.find("# ", start)) != std::string::npos;) {
        segments.push_back(session.out.substr(start, at - start));
        start = at + 2;
    }
    segments.push_back(session.out.substr(start));
    const std::string header = "== Results ==\n";
    for (std::size_t k = 0; k < queries.size(); ++k) {
        const std::size_t index = 1 + files.size() + k;
        std::string answer = index < segments.size() ? segments[index] : "<no output>";
        if (answer.compare(0, header.size(), header) == 0) {
            answer = sorted(answer.substr(header.size()));
        } else {
            answer = "<no answer> " + answer;
        }
        answers.by_query[queries[k]] = answer;
    }
    return answers;
}

}  // namespace Morvel::testing
