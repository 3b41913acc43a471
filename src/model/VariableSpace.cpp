// Interning of constants per module and domain, and the listing of all pools.
#include "model/VariableSpace.h"

#include "model/Domain.h"
#include "model/Relation.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "model/ValueIds.h"

#include "base/Exception.h"
#include "model/TruthValue.h"

namespace Morvel {

namespace {

// A pool key, or the key a pooled value was filed under, without a copy of its text.
struct KeyRef {
    std::size_t index;  // the alternative of PoolKey: integer, real or text
    std::int32_t integer;
    double real;
    std::string_view text;
};

KeyRef ref_of(const VariableSpace::PoolKey& key) {
    if (const auto* integer = std::get_if<std::int32_t>(&key)) return {0, *integer, 0.0, {}};
    if (const auto* real = std::get_if<double>(&key)) return {1, 0, *real, {}};
    return {2, 0, 0.0, std::get<std::string>(key)};
}

// A space reads its key with get_value_int, get_value_double or get_value_string, and each of
// them accepts its own types only, so a pooled value's type tells which reading filed it.
KeyRef ref_of(const Value& value) {
    switch (value.get_type()) {
        case INTEGER:
        case LOGIC:
            return {0, value.get_value_int(), 0.0, {}};
        case REAL:
            return {1, 0, value.get_value_double(), {}};
        default:
            return {2, 0, 0.0, value.text()};
    }
}

bool less(const KeyRef& a, const KeyRef& b) {
    if (a.index != b.index) return a.index < b.index;
    if (a.index == 1) {
        // A NaN is not ordered by '<'; placing all of them last keeps the order strict and weak.
        if (std::isnan(a.real) || std::isnan(b.real)) {
            return !std::isnan(a.real) && std::isnan(b.real);
        }
        return a.real < b.real;
    }
    return a.index == 0 ? a.integer < b.integer : a.text < b.text;
}

bool same(const KeyRef& a, const KeyRef& b) {
    return !less(a, b) && !less(b, a);
}

// Keys the same by less() hash the same: -0.0 as 0.0, every NaN as one.
std::size_t hash_of(const KeyRef& key) {
    std::uint64_t hash = key.index;
    if (key.index == 0) {
        hash ^= static_cast<std::uint32_t>(key.integer) * 0x9e3779b97f4a7c15ull;
    } else if (key.index == 1) {
        double real = key.real == 0.0 ? 0.0 : key.real;
        if (std::isnan(real)) real = std::numeric_limits<double>::quiet_NaN();
        std::uint64_t bits = 0;
        std::memcpy(&bits, &real, sizeof real);
        hash ^= bits * 0x9e3779b97f4a7c15ull;
    } else {
        hash ^= std::hash<std::string_view>()(key.text);
    }
    // Positions are placed by the low bits; this final mix (MurmurHash3's) makes every bit
    // of the key reach them.
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdull;
    hash ^= hash >> 33;
    return static_cast<std::size_t>(hash);
}

// A text space reads its key with get_value_string, which throws for a value of another kind;
// this throws the same without copying the text.
void require_text(const Value* value) {
    switch (value->get_type()) {
        case VARIABLE:
        case LITERAL:
        case STRING:
        case DATE:
        case DATE_TIME:
            return;
        default:
            static_cast<void>(value->get_value_string());
    }
}

// The size of a pool's index for a number of values: a power of two at most three quarters full.
std::size_t slots_for(std::size_t values) {
    std::size_t slots = 16;
    while (values * 4 > slots * 3) slots *= 2;
    return slots;
}

// Makes room for one more element ahead, so that recording an addition that was made cannot
// fail for want of memory.
template <typename T>
void make_room(std::vector<T>& list) {
    if (list.size() == list.capacity()) list.reserve(std::max<std::size_t>(16, 2 * list.size()));
}

}  // namespace

bool VariableSpace::PoolKeyLess::operator()(const PoolKey& a, const PoolKey& b) const {
    return less(ref_of(a), ref_of(b));
}

const Value* VariableSpace::Pool::find(const Value& value) const {
    if (values_.empty()) return nullptr;
    // An index lost to a failed allocation is built again.
    if (slots_.empty()) index(slots_for(values_.size()));
    const KeyRef key = ref_of(value);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash_of(key) & mask; slots_[i] != 0; i = (i + 1) & mask) {
        const Value* pooled = values_[slots_[i] - 1];
        if (same(ref_of(*pooled), key)) return pooled;
    }
    return nullptr;
}

void VariableSpace::Pool::add(const Value* value) {
    // Room first, so that a failing allocation leaves the pool as it was.
    make_room(values_);
    if ((values_.size() + 1) * 4 > slots_.size() * 3) index(slots_for(values_.size() + 1));
    if (sorted_ && !values_.empty()) sorted_ = less(ref_of(*values_.back()), ref_of(*value));
    values_.push_back(value);
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = hash_of(ref_of(*value)) & mask;
    while (slots_[i] != 0) i = (i + 1) & mask;
    slots_[i] = static_cast<std::uint32_t>(values_.size());
}

void VariableSpace::Pool::remove(const std::vector<const Value*>& taken) {
    const std::unordered_set<const Value*> out(taken.begin(), taken.end());
    std::erase_if(values_, [&out](const Value* value) { return out.contains(value); });
    index(slots_for(values_.size()));
}

void VariableSpace::Pool::sort() const {
    if (sorted_) return;
    std::sort(values_.begin(), values_.end(),
              [](const Value* a, const Value* b) { return less(ref_of(*a), ref_of(*b)); });
    sorted_ = true;
    index(slots_for(values_.size()));
}

void VariableSpace::Pool::index(std::size_t size) const {
    if (size == slots_.size()) {
        std::fill(slots_.begin(), slots_.end(), 0);
    } else {
        // The old index goes first: the values alone rebuild it, and holding both would add half
        // the new index to the pool's peak. Should the new one fail, find() builds it again.
        std::vector<std::uint32_t>().swap(slots_);
        slots_.assign(size, 0);
    }
    const std::size_t mask = size - 1;
    for (std::size_t position = 0; position < values_.size(); ++position) {
        std::size_t i = hash_of(ref_of(*values_[position])) & mask;
        while (slots_[i] != 0) i = (i + 1) & mask;
        slots_[i] = static_cast<std::uint32_t>(position + 1);
    }
}

VariableSpace::VariableSpace() {
    initialize("math");
    initialize("plugin");
}

void VariableSpace::initialize(const std::string& module) {
    integer_space_.try_emplace(module + ".integer");
    real_space_.try_emplace(module + ".real");
    string_space_.try_emplace(module + ".string");
    const_space_.try_emplace(module + ".const");
    date_space_.try_emplace(module + ".date");
    datetime_space_.try_emplace(module + ".datetime");
    Pool& logic = logic_space_[module + ".logic"];
    for (logic_type code : {FALSE, TRUE, INCONSISTENT, UNKNOWN}) {
        const Value truth(static_cast<std::int32_t>(code), LOGIC);
        if (!logic.contains(truth)) logic.add(ValueIds::instance().stable(&truth));
    }
}

Value* VariableSpace::intern(Space& space, const Value* value, const std::string& module,
                             const std::string& domain, bool& created) {
    Pool& pool = pool_in(space, module + "." + domain);
    if (const Value* found = pool.find(*value)) return const_cast<Value*>(found);
    const bool record = recording_ && !pool.made_while_recording_;
    if (record) {
        make_room(touched_);
        make_room(pool.recorded_);
    }
    const Value* added = ValueIds::instance().stable(value);
    pool.add(added);
    if (record) {
        if (pool.recorded_.empty()) touched_.push_back(&pool);
        pool.recorded_.push_back(added);
    }
    created = true;
    ++generation_;
    return const_cast<Value*>(added);
}

Value* VariableSpace::get_pointer(const Value* value, const std::string& module,
                                  const std::string& domain, bool& created) {
    switch (value->get_type()) {
        case INTEGER:
            return get_integer(value, module, domain, created);
        case REAL:
            return get_real(value, module, domain, created);
        case STRING:
            return get_string(value, module, domain, created);
        case LITERAL:
            return get_const(value, module, domain, created);
        case DATE:
            return get_date(value, module, domain, created);
        case DATE_TIME:
            return get_datetime(value, module, domain, created);
        case LOGIC:
            return get_logic(value, module, domain, created);
        case VARIABLE:
            throw new Exception("Trying to put VARIABLE type into values space!\n");
        default:
            throw new Exception("Unrecognized variable put in variable space!\n");
    }
}

Value* VariableSpace::get_integer(const Value* value, const std::string& module,
                                  const std::string& domain, bool& created) {
    // The space reads its key with get_value_int, which throws for a value of another kind.
    static_cast<void>(value->get_value_int());
    return intern(integer_space_, value, module, domain, created);
}

Value* VariableSpace::get_real(const Value* value, const std::string& module,
                               const std::string& domain, bool& created) {
    // The space reads its key with get_value_double, which throws for a value of another kind.
    static_cast<void>(value->get_value_double());
    return intern(real_space_, value, module, domain, created);
}

Value* VariableSpace::get_string(const Value* value, const std::string& module,
                                 const std::string& domain, bool& created) {
    require_text(value);
    return intern(string_space_, value, module, domain, created);
}

Value* VariableSpace::get_const(const Value* value, const std::string& module,
                                const std::string& domain, bool& created) {
    require_text(value);
    return intern(const_space_, value, module, domain, created);
}

Value* VariableSpace::get_date(const Value* value, const std::string& module,
                               const std::string& domain, bool& created) {
    require_text(value);
    return intern(date_space_, value, module, domain, created);
}

Value* VariableSpace::get_datetime(const Value* value, const std::string& module,
                                   const std::string& domain, bool& created) {
    require_text(value);
    return intern(datetime_space_, value, module, domain, created);
}

Value* VariableSpace::get_logic(const Value* value, const std::string& module,
                                const std::string& domain, bool& created) {
    // The space reads its key with get_value_int, which throws for a value of another kind.
    static_cast<void>(value->get_value_int());
    return intern(logic_space_, value, module, domain, created);
}

const VariableSpace::Pool& VariableSpace::get_integer_space(const std::string& module,
                                                            const std::string& domain) {
    return pool_in(integer_space_, module + "." + domain);
}

const VariableSpace::Pool& VariableSpace::get_real_space(const std::string& module,
                                                         const std::string& domain) {
    return pool_in(real_space_, module + "." + domain);
}

const VariableSpace::Pool& VariableSpace::get_string_space(const std::string& module,
                                                           const std::string& domain) {
    return pool_in(string_space_, module + "." + domain);
}

const VariableSpace::Pool& VariableSpace::get_const_space(const std::string& module,
                                                          const std::string& domain) {
    return pool_in(const_space_, module + "." + domain);
}

const VariableSpace::Pool& VariableSpace::get_date_space(const std::string& module,
                                                         const std::string& domain) {
    return pool_in(date_space_, module + "." + domain);
}

const VariableSpace::Pool& VariableSpace::get_datetime_space(const std::string& module,
                                                             const std::string& domain) {
    return pool_in(datetime_space_, module + "." + domain);
}

const VariableSpace::Pool& VariableSpace::get_logic_space(const std::string& module,
                                                          const std::string& domain) {
    return pool_in(logic_space_, module + "." + domain);
}

VariableSpace::Pool& VariableSpace::pool_in(Space& space, const std::string& name) {
    if (recording_) make_room(created_);
    auto [pool, added] = space.try_emplace(name);
    if (added && recording_) {
        created_.emplace_back(&space, pool);
        pool->second.made_while_recording_ = true;
    }
    return pool->second;
}

void VariableSpace::record_additions() {
    forget_recorded();
    recording_ = true;
}

void VariableSpace::keep_recorded() {
    forget_recorded();
    recording_ = false;
}

void VariableSpace::forget_recorded() {
    // The lists give their memory back: an import may have recorded millions of values.
    for (Pool* pool : touched_) std::vector<const Value*>().swap(pool->recorded_);
    std::vector<Pool*>().swap(touched_);
    for (const auto& [space, pool] : created_) pool->second.made_while_recording_ = false;
    created_.clear();
}

void VariableSpace::undo_recorded() {
    const bool changed = !touched_.empty() || !created_.empty();
    // Values first, then the pools created while recording, which may be among their pools.
    for (Pool* pool : touched_) {
        pool->remove(pool->recorded_);
        std::vector<const Value*>().swap(pool->recorded_);
    }
    std::vector<Pool*>().swap(touched_);
    for (auto entry = created_.rbegin(); entry != created_.rend(); ++entry) {
        entry->first->erase(entry->second);
    }
    created_.clear();
    if (changed) ++generation_;
    recording_ = false;
}

void VariableSpace::clear() {
    forget_recorded();
    for (Space* space : {&integer_space_, &real_space_, &string_space_, &const_space_, &date_space_,
                         &datetime_space_, &logic_space_}) {
        space->clear();
    }
    ++generation_;
    initialize("math");
    initialize("plugin");
}

std::string VariableSpace::print() const {
    const std::pair<const char*, const Space*> spaces[] = {
        {"\n\tintegers", &integer_space_}, {"\n\treals", &real_space_},
        {"\n\tstrings", &string_space_},   {"\n\tconsts", &const_space_},
        {"\n\tdates", &date_space_},       {"\n\tdatetimes", &datetime_space_},
        {"\n\tlogics", &logic_space_}};
    std::string text = "variable space: ";
    for (const auto& [heading, space] : spaces) {
        text += heading;
        for (const auto& [pool_key, pool] : *space) {
            text += "\n\t\t" + pool_key + ": ";
            pool.for_each([&text](const Value* value) { text += value->print(false) + " "; });
        }
    }
    return text + "\n";
}

const VariableSpace::Pool* VariableSpace::get_space_of(variable_type type,
                                                       const std::string& module,
                                                       const std::string& domain) {
    switch (type) {
        case INTEGER:
            return &get_integer_space(module, domain);
        case REAL:
            return &get_real_space(module, domain);
        case STRING:
            return &get_string_space(module, domain);
        case LITERAL:
            return &get_const_space(module, domain);
        case DATE:
            return &get_date_space(module, domain);
        case DATE_TIME:
            return &get_datetime_space(module, domain);
        case LOGIC:
            return &get_logic_space(module, domain);
        default:
            return nullptr;
    }
}

bool pool_tuple(VariableSpace* space, std::span<Value* const> tuple, const std::string& module,
                const std::string& relation_name, const Relation* relation,
                const std::function<void(std::size_t, Value*)>& place) {
    bool created = false;
    for (std::size_t i = 0; i < tuple.size(); ++i) {
        if (tuple[i]->get_type() == VARIABLE) continue;
        if (relation == nullptr) {
            throw new Exception("Relation " + relation_name + " could not be found!\n");
        }
        const std::vector<Domain*>& params = *relation->get_params();
        if (space == nullptr || i >= params.size()) continue;
        place(i, space->get_pointer(tuple[i], module, params[i]->get_name(), created));
    }
    return created;
}

}  // namespace Morvel
