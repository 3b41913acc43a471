// Fact: one literal (a relation applied to arguments, or a belief literal over an expression),
// and the variable bindings that substitution uses.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "model/TruthValue.h"
#include "model/Value.h"

namespace Morvel {

class Expression;

/// Variable name to the value it is bound to; the values are borrowed.
using Bindings = std::map<std::string, Value*>;

class Fact {
  public:
    /// A literal over arguments. Takes ownership of the list and of every value in it. The value is
    /// true for the true-part alone, false for the false-part alone, inconsistent for both and
    /// unknown for neither.
    Fact(std::string module, std::string relation, std::vector<Value*>* args, bool true_part,
         bool false_part);
    /// A belief literal: the relation name holds the world path, bel_params the expression asked
    /// there (owned unless should_delete_bel_params(false)); the argument list is empty.
    Fact(std::string module, std::string relation, Expression* bel_params, bool true_part,
         bool false_part);
    /// A literal over borrowed arguments (constants that outlive it) with a truth value; it owns
    /// its list but none of the values.
    Fact(std::string module, std::string relation, std::span<Value* const> arguments,
         logic_type value);
    /// A copy that points to the source's argument values and belief expression and owns neither;
    /// it has no truth-value set. The source must outlive the copy.
    explicit Fact(const Fact* other);
    Fact(const Fact&) = delete;
    Fact& operator=(const Fact&) = delete;
    ~Fact();

    const std::string& get_module() const { return module_; }
    void set_module(std::string module) { module_ = std::move(module); }
    const std::string& get_relation() const { return relation_; }
    std::vector<Value*>* get_params() const { return args_; }
    logic_type get_value() const { return value_; }
    void set_value(logic_type value) { value_ = value; }
    Expression* get_bel_params() const { return bel_params_; }

    /// Makes the literal a set query; takes ownership of the list and its values and frees a
    /// previous set.
    void set_set(std::vector<Value*>* list);
    std::vector<Value*>* get_set() const { return set_; }
    bool is_set_query() const { return set_ != nullptr; }
    void set_bel_free_query(bool flag) { bel_free_query_ = flag; }
    bool is_bel_free_query() const { return bel_free_query_; }
    void should_delete_bel_params(bool flag) { delete_bel_params_ = flag; }

    /// Puts a borrowed value (an interned constant) at position i and frees the value it replaces
    /// when this fact owns it and no other position still refers to it.
    void replace_argument(std::size_t i, Value* pooled);

    /// Four characters for unknown, false, true and inconsistent: which truth values of the
    /// underlying tuple satisfy the literal.
    std::string get_set_string() const;
    /// For a belief literal (module "BEL") the variables of its expression; otherwise the distinct
    /// variable names among the arguments, in ascending byte order.
    std::vector<std::string> get_variable_names() const;
    /// Replaces, in place, each bound variable argument by its bound (borrowed) value.
    void valuate_fact(const Bindings& bindings);

    std::string print(bool with_types) const;
    std::string print_params(bool with_types) const;

    /// Same module, relation and argument values; the sign, flags and set are not compared.
    bool operator==(const Fact& other) const;

  private:
    /// Frees the owned parts; a no-op for parts the parse registry frees itself.
    void release_parts();

    std::string module_;
    std::string relation_;
    std::vector<Value*>* args_;
    Expression* bel_params_ = nullptr;
    bool bel_free_query_ = true;
    bool delete_bel_params_ = true;
    std::vector<Value*>* set_ = nullptr;
    logic_type value_;
    // The values handed over at construction, each once: substitution and interning move other
    // pointers into the argument list, so ownership cannot follow positions.
    std::vector<std::unique_ptr<Value>> owned_values_;
    // The argument list was made here (belief literal, copy), so no parse registry knows it.
    bool args_made_here_ = false;
};

}  // namespace Morvel
