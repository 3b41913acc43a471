// Interning of constants per module and domain, and the listing of all pools.
#include "model/VariableSpace.h"

#include "model/Domain.h"
#include "model/Relation.h"

#include <cmath>
#include <utility>

#include "base/Exception.h"
#include "model/TruthValue.h"

namespace Morvel {

bool VariableSpace::PoolKeyLess::operator()(const PoolKey& a, const PoolKey& b) const {
    if (a.index() != b.index()) return a.index() < b.index();
    if (const double* x = std::get_if<double>(&a)) {
        const double y = std::get<double>(b);
        // A NaN is not ordered by '<'; placing all of them last keeps the order strict and weak.
        if (std::isnan(*x) || std::isnan(y)) return !std::isnan(*x) && std::isnan(y);
        return *x < y;
    }
    return a < b;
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
        const std::int32_t key = code;
        if (!logic.values_.contains(key)) {
            logic.values_.emplace(key, std::make_unique<Value>(key, LOGIC));
        }
    }
}

Value* VariableSpace::intern(Space& space, PoolKey key, const Value* value,
                             const std::string& module, const std::string& domain, bool& created) {
    Pool& pool = pool_in(space, module + "." + domain);
    auto& values = pool.values_;
    auto found = values.lower_bound(key);
    if (found != values.end() && !values.key_comp()(key, found->first)) return found->second.get();
    if (recording_) journal_.push_back({&space, module + "." + domain, key});
    auto added = values.emplace_hint(found, std::move(key), std::make_unique<Value>(value));
    created = true;
    ++generation_;
    return added->second.get();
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
    return intern(integer_space_, value->get_value_int(), value, module, domain, created);
}

Value* VariableSpace::get_real(const Value* value, const std::string& module,
                               const std::string& domain, bool& created) {
    return intern(real_space_, value->get_value_double(), value, module, domain, created);
}

Value* VariableSpace::get_string(const Value* value, const std::string& module,
                                 const std::string& domain, bool& created) {
    return intern(string_space_, value->get_value_string(), value, module, domain, created);
}

Value* VariableSpace::get_const(const Value* value, const std::string& module,
                                const std::string& domain, bool& created) {
    return intern(const_space_, value->get_value_string(), value, module, domain, created);
}

Value* VariableSpace::get_date(const Value* value, const std::string& module,
                               const std::string& domain, bool& created) {
    return intern(date_space_, value->get_value_string(), value, module, domain, created);
}

Value* VariableSpace::get_datetime(const Value* value, const std::string& module,
                                   const std::string& domain, bool& created) {
    return intern(datetime_space_, value->get_value_string(), value, module, domain, created);
}

Value* VariableSpace::get_logic(const Value* value, const std::string& module,
                                const std::string& domain, bool& created) {
    return intern(logic_space_, value->get_value_int(), value, module, domain, created);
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
    auto [pool, created] = space.try_emplace(name);
    if (created && recording_) journal_.push_back({&space, name, std::nullopt});
    return pool->second;
}

void VariableSpace::record_additions() {
    journal_.clear();
    recording_ = true;
}

void VariableSpace::keep_recorded() {
    journal_.clear();
    recording_ = false;
}

void VariableSpace::undo_recorded() {
    // Newest first: a pool created while recording is empty again by the time it is removed.
    for (auto entry = journal_.rbegin(); entry != journal_.rend(); ++entry) {
        if (entry->key) {
            (*entry->space)[entry->pool].values_.erase(*entry->key);
        } else {
            entry->space->erase(entry->pool);
        }
    }
    if (!journal_.empty()) ++generation_;
    keep_recorded();
}

void VariableSpace::clear() {
    journal_.clear();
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

bool pool_tuple(VariableSpace* space, const std::vector<Value*>& tuple, const std::string& module,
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
