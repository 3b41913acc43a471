// Differential tests of the model computation of local modules: every session runs twice, once
// as the interpreter runs it and once with the plain reference computation selected, and the
// two runs must print exactly the same, on standard output and on standard error.
//
// Environment:
//   VESK_DIFFERENTIAL_CASES  number of generated sessions (default 300)
//   VESK_DIFFERENTIAL_SEED   seed of the first one; case k uses seed + k (default 1)
//   VESK_DIFFERENTIAL_DUMP   a directory; every generated case is written to a folder
//                            case-<seed> in it ("cmd" and the program files), so that it can be
//                            run by hand with the interpreter: cd case-<seed> && vesk < cmd
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Session.h"
#include "reasoning/ProgramGenerator.h"
#include "reasoning/ReferenceEngine.h"

namespace Morvel::testing {

namespace {

constexpr std::uint32_t DEFAULT_CASES = 300;
constexpr std::uint32_t DEFAULT_SEED = 1;
// Detailed reports of this many differing cases; later ones are only counted.
constexpr int REPORTED_CASES = 3;

struct TwoRuns {
    SessionOutput usual;
    SessionOutput reference;
};

TwoRuns run_both(const std::string& lines, const std::map<std::string, std::string>& files) {
    TwoRuns runs;
    on_deep_stack([&] {
        runs.usual = run_session(lines, files);
        ReferenceEngineScope reference;
        runs.reference = run_session(lines, files);
    });
    return runs;
}

// Replaces what legitimately differs between two runs of one session, the way the transcript
// harness does: "<digits> milliseconds" and pointer addresses.
std::string normalised(const std::string& text) {
    std::string result;
    result.reserve(text.size());
    const auto hex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
    const auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
    const std::string milliseconds = " milliseconds";
    std::size_t i = 0;
    while (i < text.size()) {
        if (text.compare(i, 2, "0x") == 0 && i + 2 < text.size() && hex(text[i + 2])) {
            i += 2;
            while (i < text.size() && hex(text[i])) ++i;
            result += "<ADDR>";
            continue;
        }
        if (digit(text[i])) {
            std::size_t end = i;
            while (end < text.size() && digit(text[end])) ++end;
            if (text.compare(end, milliseconds.size(), milliseconds) == 0) {
                result += "<N>";
            } else {
                result.append(text, i, end - i);
            }
            i = end;
            continue;
        }
        result += text[i++];
    }
    return result;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The first line at which two texts part, with the lines before it for context.
std::string first_difference(const std::string& usual, const std::string& reference) {
    const std::vector<std::string> a = lines_of(usual);
    const std::vector<std::string> b = lines_of(reference);
    std::size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    std::ostringstream report;
    report << "first difference at line " << i + 1 << ":\n";
    for (std::size_t c = i >= 3 ? i - 3 : 0; c < i; ++c) report << "    " << a[c] << "\n";
    report << "  reference: " << (i < b.size() ? b[i] : "<end of text>") << "\n";
    report << "  usual:     " << (i < a.size() ? a[i] : "<end of text>") << "\n";
    if (i >= a.size() && i >= b.size()) report << "  (the texts differ only in the last newline)\n";
    return report.str();
}

// Empty when both runs printed the same; otherwise where they part, per stream.
std::string differences(const TwoRuns& runs) {
    std::string report;
    const std::string usual_out = normalised(runs.usual.out);
    const std::string reference_out = normalised(runs.reference.out);
    if (usual_out != reference_out) {
        report += "standard output, " + first_difference(usual_out, reference_out);
    }
    const std::string usual_err = normalised(runs.usual.err);
    const std::string reference_err = normalised(runs.reference.err);
    if (usual_err != reference_err) {
        report += "standard error, " + first_difference(usual_err, reference_err);
    }
    return report;
}

std::string describe(const GeneratedCase& generated) {
    std::string text;
    for (const auto& [name, content] : generated.files) text += "--- " + name + "\n" + content;
    return text + "--- typed lines\n" + generated.lines;
}

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

void dump(const std::filesystem::path& directory, const GeneratedCase& generated) {
    const std::filesystem::path folder = directory / ("case-" + std::to_string(generated.seed));
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "cmd", std::ios::binary) << generated.lines;
    for (const auto& [name, content] : generated.files) {
        std::ofstream(folder / name, std::ios::binary) << content;
    }
}

void compare_generated(const char* test, GeneratedCase (*generate)(std::uint32_t)) {
    const std::uint32_t cases = environment_count("VESK_DIFFERENTIAL_CASES", DEFAULT_CASES);
    const std::uint32_t first_seed = environment_count("VESK_DIFFERENTIAL_SEED", DEFAULT_SEED);
    const char* dump_directory = std::getenv("VESK_DIFFERENTIAL_DUMP");

    std::uint32_t loaded = 0;
    int differing = 0;
    for (std::uint32_t k = 0; k < cases; ++k) {
        const GeneratedCase generated = generate(first_seed + k);
        if (dump_directory != nullptr && *dump_directory != '\0') dump(dump_directory, generated);
        const TwoRuns runs = run_both(generated.lines, generated.files);
        if (occurrences(runs.usual.out, "Program loaded!\n") ==
            static_cast<std::size_t>(generated.imports)) {
            ++loaded;
        }
        const std::string report = differences(runs);
        if (report.empty()) continue;
        if (++differing <= REPORTED_CASES) {
            ADD_FAILURE() << "case " << k << " (seed " << generated.seed
                          << ") prints differently with the reference engine.\n"
                          << "Reproduce with VESK_DIFFERENTIAL_SEED=" << generated.seed
                          << " VESK_DIFFERENTIAL_CASES=1 vesk_unit"
                          << " --gtest_filter=Differential." << test << "\n"
                          << report << describe(generated);
        }
    }
    EXPECT_EQ(differing, 0) << differing << " of " << cases << " sessions differ";
    std::cout << "[ stats    ] " << cases << " generated sessions from seed " << first_seed << ": "
              << loaded << " loaded every program, " << cases - loaded
              << " had a program rejected or failing while it reasoned\n";
    if (cases >= 100) {
        // A generator that no longer fits the checker would compare little but error messages.
        EXPECT_GE(loaded * 100, cases * 75) << "too few generated programs load";
    }
}

}  // namespace

TEST(Differential, GeneratedSessionsPrintTheSameWithBothEngines) {
    compare_generated("GeneratedSessions*", generate_case);
}

TEST(Differential, ClosedProgramsAnsweredInPartPrintTheSameWithBothEngines) {
    compare_generated("ClosedPrograms*", generate_closed_case);
}

TEST(Differential, TranscriptSessionsPrintTheSameWithBothEngines) {
    const std::vector<TranscriptCase> transcripts = transcript_cases();
    ASSERT_FALSE(transcripts.empty()) << "no transcript cases";
    for (const TranscriptCase& transcript : transcripts) {
        const TwoRuns runs = run_both(transcript.lines, transcript.files);
        const std::string report = differences(runs);
        EXPECT_TRUE(report.empty()) << "transcript " << transcript.name
                                    << " prints differently with the reference engine:\n"
                                    << report;
    }
}

TEST(DifferentialGenerator, SameSeedGivesTheSameCase) {
    // The failure report names only the seed, so a seed must rebuild its case exactly.
    for (std::uint32_t seed : {1u, 77u, 4000000000u}) {
        const GeneratedCase a = generate_case(seed);
        const GeneratedCase b = generate_case(seed);
        EXPECT_EQ(a.seed, seed);
        EXPECT_EQ(a.lines, b.lines);
        EXPECT_EQ(a.files, b.files);
        EXPECT_EQ(a.imports, b.imports);
    }
    EXPECT_NE(describe(generate_case(1)), describe(generate_case(2)));
}

TEST(DifferentialGenerator, CasesCoverTheLanguageTheEnginesMustAgreeOn) {
    // Every feature must turn up within the cases a default run compares; a generator that
    // lost one would let the engines part there unnoticed.
    std::string programs;
    std::string sessions;
    for (std::uint32_t seed = DEFAULT_SEED; seed < DEFAULT_SEED + DEFAULT_CASES; ++seed) {
        const GeneratedCase generated = generate_case(seed);
        for (const auto& [name, content] : generated.files) programs += content;
        sessions += generated.lines;
    }
    const std::vector<std::pair<std::string, std::string>> in_programs = {
        {"negated head", "\n    -"},
        {"negated body literal", ":- -"},
        {"several OR-branches", " | "},
        {"qualified literal of an earlier module", ":- m0."},
        {"set literal", " in {"},
        {"set literal with one value", ") = "},
        {"math comparison", "math.l"},
        {"math arithmetic", "math.sum("},
        {"math on literals", "math.eq("},
        {"hard constraints", "rigid:"},
        {"soft constraints", "flexible:"},
        {"universal quantifier", "forall "},
        {"existential quantifier", "exists "},
        {"integer domain", "integer n."},
        {"deliberate mistake", "nowhere("},
        {"action with a precondition", "  preconditions:\n"},
        {"action removing tuples", "  remove:\n"},
        {"action rule with a body", ") :- "},
        {"search with goal probing", "goal_probing."},
    };
    const std::vector<std::pair<std::string, std::string>> in_sessions = {
        {"second file", "import \"second.vsk\"."},
        {"database trace", "debug \"database\" enable."},
        {"evaluation trace", "debug \"evaluation\" enable."},
        {"constraints trace", "debug \"constraints\" enable."},
        {"negated query", "\n!m"},
        {"implication query", " -> m"},
        {"conjunction query", "), m"},
        {"disjunction query", ") | m"},
        {"math query", ", math."},
        {"set query", ") in {"},
        {"cleared and loaded again", "clear.\n"},
        {"planning search", "execute p.\n"},
        {"planning trace", "debug \"planning\" enable."},
    };
    for (const auto& [feature, text] : in_programs) {
        EXPECT_NE(programs.find(text), std::string::npos) << "no generated program has " << feature;
    }
    for (const auto& [feature, text] : in_sessions) {
        EXPECT_NE(sessions.find(text), std::string::npos) << "no generated session has " << feature;
    }
}

}  // namespace Morvel::testing
