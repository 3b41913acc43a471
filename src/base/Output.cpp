// Writing to the interpreter's output and error streams.
#include "base/Output.h"

#include <iostream>

#include "base/Exception.h"

namespace Morvel {

// Null falls back to standard output or standard error, as in the setters, so neither stream
// pointer is ever null.
Output::Output(std::ostream* output, std::ostream* error)
    : output_(output != nullptr ? output : &std::cout),
      error_(error != nullptr ? error : &std::cerr) {}

void Output::print(const std::string& text) {
    *output_ << text;
}

void Output::print(const std::string* text) {
    *output_ << *text;
}

void Output::print(const Exception* exception) {
    *error_ << exception->get();
    // Only error messages are counted; text written with print to the output stream is not.
    ++errors_reported_;
}

void Output::set_output(std::ostream* output) {
    output_ = output != nullptr ? output : &std::cout;
}

void Output::set_error(std::ostream* error) {
    error_ = error != nullptr ? error : &std::cerr;
}

}  // namespace Morvel
