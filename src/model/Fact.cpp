// Construction, substitution, printing and release of literals.
#include "model/Fact.h"

#include <algorithm>
#include <set>
#include <unordered_set>
#include <utility>

#include "frontend/Disposable.h"
#include "model/Expression.h"

namespace Morvel {

namespace {

// For example, only true_part set gives TRUE, both set give INCONSISTENT and neither gives
// UNKNOWN.
logic_type value_of_parts(bool true_part, bool false_part) {
    if (true_part && false_part) return INCONSISTENT;
    if (true_part) return TRUE;
    if (false_part) return FALSE;
    return UNKNOWN;
}

// Ownership of the distinct values of the list: a value listed twice is still owned once.
std::vector<std::unique_ptr<Value>> take_distinct(const std::vector<Value*>& values) {
    std::vector<std::unique_ptr<Value>> owned;
    owned.reserve(values.size());
    // Lists of up to 16 values are checked by scanning the earlier positions, with no allocation.
    // Longer lists go through the hash set. In a short list {a, b, a}, the second a is found at
    // position 0, so a is owned once.
    constexpr std::size_t SCANNED = 16;  // longer lists are checked through a hash set
    std::unordered_set<const Value*> seen;
    for (std::size_t i = 0; i < values.size(); ++i) {
        Value* value = values[i];
        // Null entries are neither owned nor counted as repeats.
        if (value == nullptr) continue;
        const bool repeated =
            values.size() <= SCANNED
                ? std::find(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(i),
                            value) != values.begin() + static_cast<std::ptrdiff_t>(i)
                : !seen.insert(value).second;
        if (!repeated) owned.emplace_back(value);
    }
    return owned;
}

}  // namespace

Fact::Fact(std::string module, std::string relation, std::vector<Value*>* args, bool true_part,
           bool false_part)
    : module_(std::move(module)),
      relation_(std::move(relation)),
      args_(args),
      value_(value_of_parts(true_part, false_part)) {
    // Without a list, an empty one is made here. The flag lets error-mode release free it, because
    // no registry knows it.
    if (args_ == nullptr) {
        args_ = new std::vector<Value*>();
        args_made_here_ = true;
        return;
    }
    // Each distinct value is owned once, so an argument listed twice is never freed twice.
    owned_values_ = take_distinct(*args_);
}

Fact::Fact(std::string module, std::string relation, Expression* bel_params, bool true_part,
           bool false_part)
    : module_(std::move(module)),
      relation_(std::move(relation)),
      args_(new std::vector<Value*>()),
      bel_params_(bel_params),
      value_(value_of_parts(true_part, false_part)),
      args_made_here_(true) {}

Fact::Fact(std::string module, std::string relation, std::span<Value* const> arguments,
           logic_type value)
    : module_(std::move(module)),
      relation_(std::move(relation)),
      args_(new std::vector<Value*>(arguments.begin(), arguments.end())),
      value_(value),
      args_made_here_(true) {}

// The copy gets its own list of the same pointers and does not free the belief expression. set_
// keeps its null default, so the copy is not a set query.
Fact::Fact(const Fact* other)
    : module_(other->module_),
      relation_(other->relation_),
      args_(new std::vector<Value*>(*other->args_)),
      bel_params_(other->bel_params_),
      bel_free_query_(other->bel_free_query_),
      delete_bel_params_(false),
      value_(other->value_),
      args_made_here_(true) {}

Fact::~Fact() {
    release_parts();
}

void Fact::release_parts() {
    // The unique pointers are released without deleting. Only a list made here is freed, because
    // the registry knows every other part.
    if (Disposable::errorMode) {
        // The registry frees the registered values, list, set and expression itself.
        for (auto& owned : owned_values_) static_cast<void>(owned.release());
        owned_values_.clear();
        if (args_made_here_) delete args_;
        return;
    }
    // Clearing frees the distinct values handed over at construction, including any that
    // substitution has since moved out of the list.
    owned_values_.clear();
    delete args_;
    if (set_ != nullptr) {
        for (Value* value : *set_) delete value;
        delete set_;
    }
    if (delete_bel_params_) delete bel_params_;
}

void Fact::set_set(std::vector<Value*>* list) {
    // Passing the current list again keeps it; freeing it here would leave set_ dangling.
    if (set_ != nullptr && set_ != list) {
        for (Value* value : *set_) delete value;
        delete set_;
    }
    set_ = list;
}

void Fact::replace_argument(std::size_t i, Value* pooled) {
    // A position outside the list is ignored.
    if (i >= args_->size()) return;
    Value* old = (*args_)[i];
    (*args_)[i] = pooled;
    if (old == pooled) return;
    // The old value is kept while another position still refers to it. For example, with arguments
    // {x, x}, replacing position 0 frees nothing, and replacing position 1 afterwards frees x.
    for (const Value* other : *args_) {
        if (other == old) return;
    }
    // Only a value this fact owns is freed; a borrowed one, such as a bound or earlier pooled
    // value, is not found and stays alive.
    for (auto owned = owned_values_.begin(); owned != owned_values_.end(); ++owned) {
        if (owned->get() == old) {
            owned_values_.erase(owned);
            return;
        }
    }
}

std::string Fact::get_set_string() const {
    // The positions are, in order, unknown, false, true and inconsistent. For example, a literal
    // whose value is FALSE with the set {TRUE} gives "0100".
    std::string text = "0000";
    if (set_ == nullptr) return text;
    for (const Value* member : *set_) {
        // Null members and members that are not truth values leave the text unchanged.
        if (member == nullptr || member->get_type() != LOGIC) continue;
        switch (member->get_value_int()) {
            case UNKNOWN:
                text[0] = '1';
                break;
            case INCONSISTENT:
                text[3] = '1';
                break;
            case TRUE:
                // The members are read relative to the literal's sign: TRUE satisfies a positive
                // literal as true and a negative one as false. A literal that is unknown or
                // inconsistent ignores TRUE and FALSE members.
                if (value_ == TRUE) text[2] = '1';
                if (value_ == FALSE) text[1] = '1';
                break;
            case FALSE:
                if (value_ == TRUE) text[1] = '1';
                if (value_ == FALSE) text[2] = '1';
                break;
            default:
                break;
        }
    }
    return text;
}

std::vector<std::string> Fact::get_variable_names() const {
    // A belief literal takes the variables of its expression in tree order, with duplicates kept.
    if (module_ == "BEL") return get_variables(bel_params_);
    // The ordered set removes repeats and sorts the names, so variables X, A and X give A and X.
    std::set<std::string> names;
    for (const Value* value : *args_) {
        if (value != nullptr && value->get_type() == VARIABLE) names.insert(value->text());
    }
    return {names.begin(), names.end()};
}

void Fact::valuate_fact(const Bindings& bindings) {
    for (Value*& value : *args_) {
        if (value == nullptr || value->get_type() != VARIABLE) continue;
        // Unbound variables stay as they are. The original variable value stays in owned_values_
        // and is freed with the fact, not when it is replaced.
        auto bound = bindings.find(value->text());
        if (bound != bindings.end()) value = bound->second;
    }
}

std::string Fact::print(bool with_types) const {
    std::string text;
    // Only a false literal gets the "-" prefix; other values show their name after the colon
    // instead.
    if (value_ == FALSE) text += "-";
    if (bel_params_ != nullptr) {
        text += "Bel";
        // The "*" marks a free belief query, which is the default for a new literal.
        if (bel_free_query_) text += "*";
        text += "[" + relation_ + "](";
        printBelParams(text, bel_params_);
        text += ") ";
    } else {
        // The module prefix and its dot are left out when the module name is empty.
        if (!module_.empty()) text += module_ + ".";
        text += relation_ + "(" + print_params(with_types) + ") ";
    }
    // A set query prints its set in place of ": " and the truth-value name.
    if (set_ != nullptr) {
        text += " in {";
        for (std::size_t i = 0; i < set_->size(); ++i) {
            if (i > 0) text += ", ";
            text += (*set_)[i]->print(false);
        }
        text += "}";
    } else {
        text += ": " + truth_value_name(value_);
    }
    return text;
}

std::string Fact::print_params(bool with_types) const {
    std::string text;
    for (std::size_t i = 0; i < args_->size(); ++i) {
        if (i > 0) text += ", ";
        text += (*args_)[i]->print(with_types);
    }
    return text;
}

bool Fact::operator==(const Fact& other) const {
    if (module_ != other.module_ || relation_ != other.relation_) return false;
    // Different arities are unequal; argument values are then compared position by position with
    // Value's own equality.
    if (args_->size() != other.args_->size()) return false;
    for (std::size_t i = 0; i < args_->size(); ++i) {
        if (!(*(*args_)[i] == *(*other.args_)[i])) return false;
    }
    return true;
}

}  // namespace Morvel
