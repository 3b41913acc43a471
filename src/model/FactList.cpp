// Storage and reading of a module's stated facts.
#include "model/FactList.h"

#include <limits>
#include <new>

#include "model/Fact.h"
#include "model/ValueIds.h"

namespace Morvel {

namespace {

// Room for a number of elements more, doubling as push_back would.
template <typename T>
void make_room(std::vector<T>& list, std::size_t more) {
    // For example, with size 10, capacity 10 and 3 more needed, the list reserves 23, so repeated
    // adds stay amortised constant.
    if (list.size() + more > list.capacity()) list.reserve(2 * list.size() + more);
}

}  // namespace

void FactList::add(const std::string& relation, const std::vector<Value*>& arguments,
                   logic_type value) {
    // Past the reach of the offsets and indexes: memory would have run out long before.
    if (arguments_.size() + arguments.size() > std::numeric_limits<std::uint32_t>::max() ||
        heads_.size() >= std::numeric_limits<std::uint32_t>::max()) {
        throw std::bad_alloc();
    }
    const std::uint32_t row = static_cast<std::uint32_t>(heads_.size());
    // An arity of 31 or more no longer fits the five arity bits of the head.
    const bool wide = arguments.size() >= WIDE;
    // Room for the whole row first, so that a failing allocation leaves no half row behind.
    make_room(heads_, 1);
    // Each 64th row also needs a strides_ entry, so that room is made before anything changes.
    if (row % STRIDE == 0) make_room(strides_, 1);
    make_room(arguments_, arguments.size());
    if (wide) wide_arities_.reserve(wide_arities_.size() + 1);
    // A relation seen for the first time takes the next index. If that index cannot be added, the
    // map entry is removed, so relations_ and relation_index_ stay in step.
    auto [named, added] =
        relation_index_.try_emplace(relation, static_cast<std::uint32_t>(relations_.size()));
    if (added) {
        try {
            // The relation index must fit the 24 bits above the arity and value bits of the head.
            if (relations_.size() >= MAX_RELATIONS) throw std::bad_alloc();
            relations_.push_back(relation);
        } catch (...) {
            relation_index_.erase(named);
            throw;
        }
    }
    const std::size_t start = arguments_.size();
    try {
        ValueIds& ids = ValueIds::instance();
        for (const Value* argument : arguments) {
            // The row stores the stable copy, not the caller's pointer, so the caller may free its
            // own values.
            arguments_.push_back(const_cast<Value*>(ids.stable(argument)));
        }
        if (wide) wide_arities_.emplace(row, static_cast<std::uint32_t>(arguments.size()));
    } catch (...) {
        // A failure part-way drops the arguments pushed for this row, so no half row remains.
        arguments_.resize(start);
        throw;
    }
    if (row % STRIDE == 0) strides_.push_back(static_cast<std::uint32_t>(start));
    const std::uint32_t arity = wide ? WIDE : static_cast<std::uint32_t>(arguments.size());
    // The head is laid out as relation index, then 5 arity bits, then 3 value bits. For example,
    // relation 2 with arity 3 gives (2 << 5 | 3) << 3 = 536, plus the value code.
    heads_.push_back((named->second << ARITY_BITS | arity) << VALUE_BITS |
                     static_cast<std::uint32_t>(value));
}

void FactList::add(std::unique_ptr<Fact> fact) {
    add(fact->get_relation(), *fact->get_params(), fact->get_value());
}

std::size_t FactList::arity_of(std::size_t row) const {
    // An arity field of 31 means the true arity is in wide_arities_.
    const std::uint32_t arity = heads_[row] >> VALUE_BITS & WIDE;
    return arity == WIDE ? wide_arities_.at(static_cast<std::uint32_t>(row)) : arity;
}

std::size_t FactList::start_of(std::size_t row) const {
    // For example, row 130 starts where row 128 starts (strides_[2]) plus the arities of rows 128
    // and 129.
    std::size_t start = strides_[row / STRIDE];
    for (std::size_t before = row - row % STRIDE; before < row; ++before) start += arity_of(before);
    return start;
}

FactList::Row FactList::row_at(std::size_t row, std::size_t start) const {
    const std::uint32_t head = heads_[row];
    return Row{relations_[head >> (VALUE_BITS + ARITY_BITS)],
               static_cast<logic_type>(head & ((1u << VALUE_BITS) - 1)),
               std::span<Value* const>(arguments_.data() + start, arity_of(row))};
}

void FactList::set_argument(const Row& row, std::size_t place, Value* value) {
    // The place is found from the span's pointer into arguments_, so the row must be read after
    // the last add, because an add may move the buffer.
    arguments_[static_cast<std::size_t>(row.arguments.data() - arguments_.data()) + place] = value;
}

std::unique_ptr<Fact> FactList::fact(const Row& row, const std::string& module) {
    // The span constructor copies the pointers into the literal's own list and takes ownership of
    // none of the values.
    return std::make_unique<Fact>(module, row.relation, row.arguments, row.value);
}

}  // namespace Morvel
