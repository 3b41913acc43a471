// The libedit session: the editor's settings, completion from the interpreter's names and the
// history kept in memory (and in a file only when asked for).
#include "shell/LineEditor.h"

#include <langinfo.h>

#include <clocale>
#include <cstdio>
#include <cstring>

#include "model/Relation.h"
#include "reasoning/ModuleGeneric.h"
#include "shell/Completion.h"

namespace Morvel {

namespace {

constexpr int HISTORY_SIZE = 1000;

const char* prompt(EditLine*) {
    return "# ";
}

// The editor decodes typed bytes by the character set of the locale, and the "C" locale knows
// ASCII only: every other character typed would be dropped. So the editor runs in the user's
// locale, and in C.UTF-8 where that is plain ASCII. Only character classes change (LC_CTYPE);
// numbers and messages read and print as before.
void use_typed_characters_locale() {
    std::setlocale(LC_CTYPE, "");
    const char* codeset = nl_langinfo(CODESET);
    if (codeset == nullptr || std::strcmp(codeset, "ANSI_X3.4-1968") == 0) {
        std::setlocale(LC_CTYPE, "C.UTF-8");
    }
}

// The editor's locale is set before the editor starts: libedit reads it when it is made.
EditLine* start_editor() {
    use_typed_characters_locale();
    return el_init("vesk", stdin, stdout, stderr);
}

// The names of the running interpreter that completion offers.
CompletionNames session_names() {
    CompletionNames names;
    Application* app = Application::app_instance;
    if (app == nullptr) return names;
    for (auto* list :
         {app->public_get_modules(), app->public_get_actions(), app->public_get_problems()}) {
        for (ModuleGeneric* module : *list) {
            // BEL reads as a variable, so no statement can name it.
            if (module->get_name() != "BEL") names.loaded.push_back(module->get_name());
        }
    }
    names.relations_of = [app](const std::string& name) {
        std::vector<std::string> relations;
        ModuleGeneric* module = find_named(*app->public_get_modules(), name);
        if (module == nullptr) return relations;
        const std::vector<Relation*>* declared = module->get_relations();
        if (declared == nullptr) return relations;
        for (const Relation* relation : *declared) relations.push_back(relation->get_name());
        return relations;
    };
    return names;
}

}  // namespace

LineEditor::LineEditor(std::string history_file)
    : editor_(start_editor()), history_(history_init()), history_file_(std::move(history_file)) {
    HistEvent event;
    history(history_, &event, H_SETSIZE, HISTORY_SIZE);
    history(history_, &event, H_SETUNIQUE, 1);
    if (!history_file_.empty()) history(history_, &event, H_LOAD, history_file_.c_str());

    el_set(editor_, EL_EDITOR, "emacs");
    el_set(editor_, EL_PROMPT, prompt);
    el_set(editor_, EL_HIST, history, history_);
    // Ctrl-C at the prompt is a key that clears the line; while a command runs the terminal is
    // back in its own mode, where Ctrl-C sends SIGINT and stops the command.
    el_set(editor_, EL_SETTY, "-d", "-isig", nullptr);
    // Wide names: libedit's narrow EL_ADDFN copies the names and never frees the copies.
    el_wset(editor_, EL_ADDFN, L"vesk-clear-line", L"Clear the line", clear_line);
    el_set(editor_, EL_BIND, "^C", "vesk-clear-line", nullptr);
    el_wset(editor_, EL_ADDFN, L"vesk-complete", L"Complete the word", complete_word);
    el_set(editor_, EL_BIND, "^I", "vesk-complete", nullptr);
    el_set(editor_, EL_BIND, "^R", "em-inc-search-prev", nullptr);
}

LineEditor::~LineEditor() {
    if (!history_file_.empty()) {
        HistEvent event;
        history(history_, &event, H_SAVE, history_file_.c_str());
    }
    el_end(editor_);
    history_end(history_);
}

bool LineEditor::read_line(std::string& line) {
    int count = 0;
    const char* text = el_gets(editor_, &count);
    if (text == nullptr || count <= 0) return false;
    line.assign(text, static_cast<std::size_t>(count));
    if (!line.empty() && line.back() == '\n') line.pop_back();
    if (line.find_first_not_of(' ') != std::string::npos) {
        HistEvent event;
        history(history_, &event, H_ENTER, line.c_str());
    }
    return true;
}

unsigned char LineEditor::complete_word(EditLine* editor, int) {
    const LineInfo* info = el_line(editor);
    const std::string before(info->buffer, static_cast<std::size_t>(info->cursor - info->buffer));
    const Completion completion = complete(before, session_names());
    if (completion.candidates.empty()) return CC_REFRESH_BEEP;
    const std::string typed = before.substr(completion.start);
    std::string insert = common_prefix(completion.candidates).substr(typed.size());
    if (completion.candidates.size() == 1) insert += completion.closer;
    if (!insert.empty()) {
        el_insertstr(editor, insert.c_str());
        return CC_REFRESH;
    }
    // Nothing more in common: list the candidates under the line, then show the line again.
    FILE* out = stdout;
    std::fputc('\n', out);
    for (const std::string& candidate : completion.candidates) {
        std::fputs(candidate.c_str(), out);
        std::fputs("  ", out);
    }
    std::fputc('\n', out);
    std::fflush(out);
    return CC_REDISPLAY;
}

unsigned char LineEditor::clear_line(EditLine* editor, int) {
    const LineInfo* info = el_line(editor);
    el_cursor(editor, static_cast<int>(info->lastchar - info->cursor));
    info = el_line(editor);
    el_deletestr(editor, static_cast<int>(info->cursor - info->buffer));
    // The empty line is then entered as if Return had been pressed, so a fresh prompt follows.
    el_push(editor, "\r");
    return CC_REFRESH;
}

}  // namespace Morvel
