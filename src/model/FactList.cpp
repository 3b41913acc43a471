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
    if (list.size() + more > list.capacity()) list.reserve(2 * list.size() + more);
}

}  // namespace

void FactList::add(const std::string& relation, const std::vector<Value*>& arguments,
                   logic_type value) {
    if (arguments_.size() + arguments.size() > std::numeric_limits<std::uint32_t>::max()) {
        // Past the reach of the row offsets: memory would have run out long before.
        throw std::bad_alloc();
    }
    // Room for the whole row first, so that a failing allocation leaves no half row behind.
    make_room(heads_, 1);
    make_room(starts_, 1);
    make_room(arguments_, arguments.size());
    auto [named, added] =
        relation_index_.try_emplace(relation, static_cast<std::uint32_t>(relations_.size()));
    if (added) {
        try {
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
            arguments_.push_back(const_cast<Value*>(ids.stable(argument)));
        }
    } catch (...) {
        arguments_.resize(start);
        throw;
    }
    starts_.push_back(static_cast<std::uint32_t>(start));
    heads_.push_back(named->second << VALUE_BITS | static_cast<std::uint32_t>(value));
}

void FactList::add(std::unique_ptr<Fact> fact) {
    add(fact->get_relation(), *fact->get_params(), fact->get_value());
}

FactList::Row FactList::operator[](std::size_t row) const {
    const std::size_t start = starts_[row];
    const std::size_t end = row + 1 < starts_.size() ? starts_[row + 1] : arguments_.size();
    return Row{relations_[heads_[row] >> VALUE_BITS],
               static_cast<logic_type>(heads_[row] & ((1u << VALUE_BITS) - 1)),
               std::span<Value* const>(arguments_.data() + start, end - start)};
}

void FactList::set_argument(std::size_t row, std::size_t place, Value* value) {
    arguments_[starts_[row] + place] = value;
}

std::unique_ptr<Fact> FactList::fact(std::size_t row, const std::string& module) const {
    const Row read = (*this)[row];
    return std::make_unique<Fact>(module, read.relation, read.arguments, read.value);
}

}  // namespace Morvel
