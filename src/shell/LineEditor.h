// LineEditor: reading the lines of a session at a terminal with libedit: editing keys, history
// (arrows, Ctrl-R), Tab completion and Ctrl-C clearing the line.
#pragma once

#include <histedit.h>

#include <string>

#include "shell/Application.h"

namespace Morvel {

class LineEditor : public LineSource {
  public:
    /// Edits on standard input and output, which must be terminals. A non-empty history file is
    /// read now (when it exists) and written when the editor is destroyed; without one nothing
    /// is read or written.
    explicit LineEditor(std::string history_file);
    ~LineEditor() override;
    LineEditor(const LineEditor&) = delete;
    LineEditor& operator=(const LineEditor&) = delete;

    /// Shows the prompt "# " and reads one edited line; false at the end of input (Ctrl-D on an
    /// empty line).
    bool read_line(std::string& line) override;

  private:
    static unsigned char complete_word(EditLine* editor, int key);
    static unsigned char clear_line(EditLine* editor, int key);

    EditLine* editor_;  // owns: el_end frees it
    History* history_;  // owns: history_end frees it
    std::string history_file_;
};

}  // namespace Morvel
