// Output: the interpreter's output stream and error stream.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>

namespace Morvel {

class Exception;

class Output {
  public:
    /// Null streams mean standard output and standard error. The streams are borrowed.
    Output(std::ostream* output, std::ostream* error);

    /// Writes the text as it is, adding and flushing nothing.
    void print(const std::string& text);
    void print(const std::string* text);
    /// Writes the exception's message to the error stream and counts it.
    void print(const Exception* exception);
    /// How many messages of errors have been written (syntax errors and caught exceptions).
    std::size_t errors_reported() const { return errors_reported_; }

    void set_output(std::ostream* output);
    void set_error(std::ostream* error);

  private:
    std::ostream* output_;  // borrowed
    std::ostream* error_;   // borrowed
    std::size_t errors_reported_ = 0;
};

}  // namespace Morvel
