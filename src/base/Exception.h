// Exception: the one error object of the interpreter, carrying the complete text the user sees.
#pragma once

#include <string>

namespace Morvel {

class Disposable;

/// Thrown by pointer (`throw new Exception(...)`) and caught by pointer; the catcher prints it
/// (if at all) and deletes it. A syntax error also carries the registry of the objects that the
/// failed parse had built, so that the catcher can free them.
class Exception {
  public:
    explicit Exception(std::string message, Disposable* disposable = nullptr)
        : message_(std::move(message)), disposable_(disposable) {}

    std::string get() const { return message_; }
    void set(std::string message) { message_ = std::move(message); }
    /// The registry of a failed parse (borrowed: Parser::parse clears and deletes it), or null.
    Disposable* getDisp() const { return disposable_; }

  private:
    std::string message_;
    Disposable* disposable_;  // borrowed; owned by whoever handles the syntax error
};

}  // namespace Morvel
