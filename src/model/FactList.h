// FactList: the facts a local module states, one compact row each, so that a program of millions
// of facts costs a few bytes per fact beyond its constants.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/TruthValue.h"
#include "model/Value.h"

namespace Morvel {

class Fact;

class FactList {
  public:
    /// One stated fact, read in place: its relation, its truth value and its arguments.
    struct Row {
        const std::string& relation;
        logic_type value;
        std::span<Value* const> arguments;
    };

    FactList() = default;
    FactList(FactList&&) = default;
    FactList& operator=(FactList&&) = default;

    /// Appends a fact. The row holds the stable copies of the arguments (ValueIds::stable), so
    /// the caller keeps its values; a variable is held as such a copy too.
    void add(const std::string& relation, const std::vector<Value*>& arguments, logic_type value);
    /// Appends the fact of a parse object and destroys it.
    void add(std::unique_ptr<Fact> fact);

    std::size_t size() const { return heads_.size(); }
    bool empty() const { return heads_.empty(); }
    Row operator[](std::size_t row) const { return row_at(row, start_of(row)); }

    /// Puts another value at a place of a row read from this list: the pooled value that stands
    /// for the argument (pools hold stable values too, so the row keeps borrowing).
    void set_argument(const Row& row, std::size_t place, Value* value);

    /// A literal equal to a row, of the given module, for the code that reads parse objects (the
    /// checker, listings). It borrows the row's arguments and owns none of them.
    static std::unique_ptr<Fact> fact(const Row& row, const std::string& module);

    /// Visits the rows in order, each read in constant time.
    class iterator {
      public:
        iterator(const FactList* list, std::size_t row, std::size_t start)
            : list_(list), row_(row), start_(start) {}
        Row operator*() const { return list_->row_at(row_, start_); }
        iterator& operator++() {
            start_ += list_->arity_of(row_++);
            return *this;
        }
        bool operator!=(const iterator& other) const { return row_ != other.row_; }

      private:
        const FactList* list_;
        std::size_t row_;
        std::size_t start_;  // where the row's arguments begin
    };
    iterator begin() const { return iterator(this, 0, 0); }
    iterator end() const { return iterator(this, size(), arguments_.size()); }

  private:
    // A row's head packs its relation's index, its arity and its truth value. An arity of WIDE
    // places or more is kept in wide_arities_ instead.
    static constexpr unsigned VALUE_BITS = 3;  // a logic_type code
    static constexpr unsigned ARITY_BITS = 5;
    static constexpr std::uint32_t WIDE = (1u << ARITY_BITS) - 1;
    static constexpr std::uint32_t MAX_RELATIONS = 1u << (32 - VALUE_BITS - ARITY_BITS);
    // Where a row's arguments begin is kept for every STRIDE-th row only; a row in between adds
    // the arities of the rows before it.
    static constexpr std::size_t STRIDE = 64;

    std::size_t arity_of(std::size_t row) const;
    std::size_t start_of(std::size_t row) const;
    Row row_at(std::size_t row, std::size_t start) const;

    std::vector<std::string> relations_;  // the distinct relation names, in order of first use
    std::unordered_map<std::string, std::uint32_t> relation_index_;
    std::vector<std::uint32_t> heads_;
    std::vector<std::uint32_t> strides_;  // where rows 0, STRIDE, 2 STRIDE, ... begin
    std::unordered_map<std::uint32_t, std::uint32_t> wide_arities_;  // by row
    std::vector<Value*> arguments_;
};

}  // namespace Morvel
