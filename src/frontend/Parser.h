// Parser: runs the scanner and the generated LineParser over one input and reports syntax errors.
#pragma once

#include <istream>
#include <memory>
#include <ostream>

#include "base/Location.h"
#include "frontend/ParserLine.h"

namespace Morvel {

class LineParser;
class Output;
class Scanner;

class Parser {
  public:
    /// The output's error stream receives syntax errors (borrowed). Streams may be null, in which
    /// case init must be called before parse.
    Parser(Output* output, std::istream* input, std::ostream* output_stream);
    ~Parser();
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;

    /// Starts over with a new scanner on the stream.
    void init(std::istream* input, std::ostream* output_stream);
    /// The parsed line (the caller owns it and what it holds), or null after a syntax error,
    /// which has been printed and whose partly built objects have been freed.
    std::unique_ptr<parser_line> parse();

  private:
    parser_line line_;
    Output* output_;  // borrowed
    std::unique_ptr<Scanner> scanner_;
    std::unique_ptr<LineParser> parser_;
};

/// Raises the syntax-error exception of a failed parse, carrying the parse's registry.
[[noreturn]] void report_syntax_error(const location& where, const std::string& message);

}  // namespace Morvel
