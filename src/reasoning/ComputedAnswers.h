// ComputedAnswers: what computed modules (math, plugins) answered during one model computation,
// by question (the literal with its bound values), so that each distinct question is asked once
// per computation whichever path computes the model. A plugin then runs as often with a debug
// switch on (the plain computation, which evaluates every rule in full on every pass) as with every
// switch off (the rule engine).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "model/Fact.h"
#include "model/TruthValue.h"

namespace Morvel {

class ComputedAnswers {
  public:
    /// Installs a fresh record for as long as it lives, and puts back the one before: one
    /// module's computation may compute another's model when its rules read it.
    class Scope {
      public:
        Scope();
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

      private:
        ComputedAnswers* outer_;
        std::unique_ptr<ComputedAnswers> own_;
    };

    /// The record in force, or null outside a model computation.
    static ComputedAnswers* current();

    /// The text that names the question the literal asks with the bindings, whichever literal
    /// of which rule asks it; nothing when a value has no id (it was never in a table, so the
    /// question is asked as it comes) or the literal is a belief literal.
    static std::optional<std::string> key_of(const Fact* literal, const Bindings& bindings);
    /// The answer given before to the question of that key, if any.
    std::optional<logic_type> find(const std::string& key) const;
    void keep(std::string key, logic_type answer) { answers_.emplace(std::move(key), answer); }

  private:
    std::unordered_map<std::string, logic_type> answers_;
};

}  // namespace Morvel
