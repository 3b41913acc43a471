// VariableSpace: the interned constants of every domain of every module, one pool per
// (module, domain) in each of seven spaces by value type; a pool is also the domain's extension.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "model/Value.h"

namespace Morvel {
class Relation;
}

namespace Morvel {

class VariableSpace {
  public:
    /// The key of a value inside its pool: the integer for the integer and logic spaces (for
    /// logic, the logic_type code), the double for the real space, the text for the other four.
    using PoolKey = std::variant<std::int32_t, double, std::string>;

    /// Ascending numbers, texts in byte order. A NaN sorts after every real and equal to any NaN.
    struct PoolKeyLess {
        bool operator()(const PoolKey& a, const PoolKey& b) const;
    };

    /// One pool: the values of one domain, visited in key order. The values are the stable copies
    /// of the table of constants (ValueIds::stable), so a constant met in many places is one
    /// object; a pool holds a pointer to it and a place in a hash index.
    class Pool {
      public:
        /// Calls visit(value) for every value, in key order.
        template <typename Visit>
        void for_each(Visit visit) const {
            sort();
            // Pooled values are handed out as get_pointer hands them out; nothing changes them.
            // By position, so that a visit that pools more values cannot move what is visited.
            for (std::size_t i = 0, count = values_.size(); i < count; ++i) {
                visit(const_cast<Value*>(values_[i]));
            }
        }
        std::size_t size() const { return values_.size(); }
        bool empty() const { return values_.empty(); }
        /// Whether a value of the pool's type with the same key is pooled: registering the
        /// value would add nothing.
        bool contains(const Value& value) const { return find(value) != nullptr; }
        /// The pooled value filed under the same key as the value, or null.
        const Value* find(const Value& value) const;

      private:
        friend class VariableSpace;
        // Adds a value whose key is not pooled yet.
        void add(const Value* value);
        // Takes out the values of the list (each of them pooled).
        void remove(const std::vector<const Value*>& taken);
        // Puts the values in key order when an addition broke it; the index follows.
        void sort() const;
        // Places every value in an index of the given size (a power of two).
        void index(std::size_t size) const;

        // In key order when sorted_, else in the order of addition since the last sort. Sorting
        // waits for the first visit: an import adds a whole domain before anything reads it.
        mutable std::vector<const Value*> values_;
        mutable bool sorted_ = true;
        // Open addressing by key hash with linear probing: a place holds a position in values_
        // plus one, or 0 when free.
        mutable std::vector<std::uint32_t> slots_;
        // The values added while recording, oldest first, for undo_recorded(); none are listed
        // for a pool made while recording, which undo takes out whole.
        std::vector<const Value*> recorded_;
        bool made_while_recording_ = false;
    };

    /// The pool of a domain of the given type ("module.domain" in the space of that type), or
    /// null for a type that has no space. Created empty when missing.
    const Pool* get_space_of(variable_type type, const std::string& module,
                             const std::string& domain);

    /// One space: the pools of one value type, keyed "module.domain" in byte order.
    using Space = std::map<std::string, Pool>;

    /// Seven empty spaces, then the pools of the built-in modules "math" and "plugin".
    VariableSpace();
    VariableSpace(const VariableSpace&) = delete;
    VariableSpace& operator=(const VariableSpace&) = delete;

    /// Creates the pools "<module>.integer" ... "<module>.logic", one per space, and puts the
    /// four truth constants into the logic pool. Pools that exist already are left as they are.
    void initialize(const std::string& module);

    /// The pooled value equal to the value in pool "module.domain" of the space of its type,
    /// added as a copy when absent (which sets created; a found value leaves it as passed).
    /// Throws for a variable and for a type that is no constant type; nothing is added then.
    Value* get_pointer(const Value* value, const std::string& module, const std::string& domain,
                       bool& created);

    // The same per space; the pool key is read from the value (get_value_int, get_value_double
    // or get_value_string), which throws when the value does not fit the space.
    Value* get_integer(const Value* value, const std::string& module, const std::string& domain,
                       bool& created);
    Value* get_real(const Value* value, const std::string& module, const std::string& domain,
                    bool& created);
    Value* get_string(const Value* value, const std::string& module, const std::string& domain,
                      bool& created);
    Value* get_const(const Value* value, const std::string& module, const std::string& domain,
                     bool& created);
    Value* get_date(const Value* value, const std::string& module, const std::string& domain,
                    bool& created);
    Value* get_datetime(const Value* value, const std::string& module, const std::string& domain,
                        bool& created);
    Value* get_logic(const Value* value, const std::string& module, const std::string& domain,
                     bool& created);

    // The pool "module.domain" of one space, created empty when missing. The reference and the
    // values in the pool stay valid until clear() or destruction.
    const Pool& get_integer_space(const std::string& module, const std::string& domain);
    const Pool& get_real_space(const std::string& module, const std::string& domain);
    const Pool& get_string_space(const std::string& module, const std::string& domain);
    const Pool& get_const_space(const std::string& module, const std::string& domain);
    const Pool& get_date_space(const std::string& module, const std::string& domain);
    const Pool& get_datetime_space(const std::string& module, const std::string& domain);
    const Pool& get_logic_space(const std::string& module, const std::string& domain);

    /// Frees every pooled value and pool, then initializes "math" and "plugin" again. Every
    /// pointer handed out before is invalid afterwards.
    void clear();

    /// The whole content: every space, its pools in key order and their values in pool order.
    std::string print() const;

    /// A number that changes whenever a value is added or the space is cleared: two equal
    /// readings mean the pools hold the same values.
    std::uint64_t generation() const { return generation_; }

    /// Starts recording the values and pools added from now on, so that undo_recorded() can take
    /// them out again (an interrupted import leaves nothing of its program behind).
    void record_additions();
    /// Takes out every value and pool added since record_additions(), newest first, and stops
    /// recording. The values taken out are destroyed; nothing may refer to them any more.
    void undo_recorded();
    /// Stops recording and keeps what was added.
    void keep_recorded();
    bool recording() const { return recording_; }

  private:
    // The pool of that name in the space, created empty (and recorded) when missing.
    Pool& pool_in(Space& space, const std::string& name);

    // The pooled value of the value's key in pool "module.domain" of the space, added when
    // missing.
    Value* intern(Space& space, const Value* value, const std::string& module,
                  const std::string& domain, bool& created);

    // Drops what was recorded without undoing it.
    void forget_recorded();

    Space integer_space_;
    Space real_space_;
    Space string_space_;
    Space const_space_;
    Space date_space_;
    Space datetime_space_;
    Space logic_space_;
    std::uint64_t generation_ = 0;
    bool recording_ = false;
    // What recording saw, kept small because an import records every constant it adds: the
    // pools that took values (each lists its own), and the pools created.
    std::vector<Pool*> touched_;
    std::vector<std::pair<Space*, Space::iterator>> created_;
};

/// Pools the constants of a tuple of a relation: each goes into the pool of the module and of the
/// relation's parameter domain at its place (none past the relation's parameters, none without a
/// space), and place(i, pooled) is told the pooled value. Variables are skipped. A constant of a
/// relation that is not declared (null) throws "Relation <name> could not be found!\n". Returns
/// whether any constant was new to its pool.
bool pool_tuple(VariableSpace* space, std::span<Value* const> tuple, const std::string& module,
                const std::string& relation_name, const Relation* relation,
                const std::function<void(std::size_t, Value*)>& place);

}  // namespace Morvel
