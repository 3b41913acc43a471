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

    std::size_t size() const { return starts_.size(); }
    bool empty() const { return starts_.empty(); }
    Row operator[](std::size_t row) const;

    /// Puts another value at a place of a row: the pooled value that stands for the argument
    /// (pools hold stable values too, so the row keeps borrowing).
    void set_argument(std::size_t row, std::size_t place, Value* value);

    /// A literal equal to a row, of the given module, for the code that reads parse objects (the
    /// checker, listings). It borrows the row's arguments and owns none of them.
    std::unique_ptr<Fact> fact(std::size_t row, const std::string& module) const;

    class iterator {
      public:
        iterator(const FactList* list, std::size_t row) : list_(list), row_(row) {}
        Row operator*() const { return (*list_)[row_]; }
        iterator& operator++() {
            ++row_;
            return *this;
        }
        bool operator!=(const iterator& other) const { return row_ != other.row_; }

      private:
        const FactList* list_;
        std::size_t row_;
    };
    iterator begin() const { return iterator(this, 0); }
    iterator end() const { return iterator(this, size()); }

  private:
    static constexpr unsigned VALUE_BITS = 3;  // a logic_type code fits below the name's index

    std::vector<std::string> relations_;  // the distinct relation names, in order of first use
    std::unordered_map<std::string, std::uint32_t> relation_index_;
    std::vector<std::uint32_t> heads_;   // per row: relation index << VALUE_BITS | truth value
    std::vector<std::uint32_t> starts_;  // per row: where its arguments begin in arguments_
    std::vector<Value*> arguments_;
};

}  // namespace Morvel
