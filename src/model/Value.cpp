// Classification, typed reads, comparison and printing of values.
#include "model/Value.h"

#include <sstream>

#include "base/Exception.h"
#include "model/TruthValue.h"

namespace Morvel {

std::string variable_type2string(int type) {
    static const char* const names[] = {"",     "type", "variable",  "literal", "string", "integer",
                                        "real", "date", "date_time", "logic",   "invalid"};
    // Codes index names, which lists the types in enum order. A code below 0 or above INVALID
    // returns before reading outside the array.
    if (type < 0 || type > INVALID) return "";
    return names[type];
}

variable_type string2variable_type(const std::string& name) {
    if (name == "integer") return INTEGER;
    if (name == "real") return REAL;
    if (name == "literal") return LITERAL;
    if (name == "string") return STRING;
    if (name == "date") return DATE;
    if (name == "date_time") return DATE_TIME;
    if (name == "logic") return LOGIC;
    return INVALID;
}

// real_value_ is zeroed so the union holds a defined number. Textual types never write either
// number.
Value::Value(const std::string& text) : real_value_(0.0) {
    set_value(text);
}

// type_ starts as INTEGER because set_type ignores INVALID. Passing INVALID therefore leaves an
// integer.
Value::Value(std::int32_t value, variable_type type) : real_value_(0.0), type_(INTEGER) {
    set_value(value, type);
}

Value::Value(double value) : real_value_(value), type_(REAL) {}

// Only the number the type says is set is copied. cached_id_ is not copied and keeps NO_ID, so the
// copy is looked up again.
Value::Value(const Value* other) : text_(other->text_), real_value_(0.0), type_(other->type_) {
    if (type_ == REAL) {
        real_value_ = other->real_value_;
    } else {
        int_value_ = other->int_value_;
    }
}

void Value::set_value(const std::string& text) {
    // Every change forgets the cached id, since that id names the old content.
    cached_id_ = NO_ID;
    // Truth words are checked before the first-character rules, which would otherwise make them
    // literals. A LOGIC value keeps whatever text_ it held before, since text_ is not written on
    // these paths.
    if (text == "incons" || text == "inconsistent") {
        int_value_ = INCONSISTENT;
        type_ = LOGIC;
        return;
    }
    if (text == "true" || text == "false" || text == "unknown") {
        int_value_ = text == "true" ? TRUE : text == "false" ? FALSE : UNKNOWN;
        type_ = LOGIC;
        return;
    }
    text_ = text;
    // An empty text takes '\0' as its first character and falls through to INVALID.
    const char first = text.empty() ? '\0' : text[0];
    if ((first >= 'a' && first <= 'z') || first == '_' || first == '<') {
        type_ = LITERAL;
    } else if (first >= 'A' && first <= 'Z') {
        type_ = VARIABLE;
    } else if (first == '"') {
        type_ = STRING;
    } else if (first >= '0' && first <= '9' && text.size() == 10) {
        type_ = DATE;
    } else if (first >= '0' && first <= '9' && text.size() == 16) {
        type_ = DATE_TIME;
    } else {
        type_ = INVALID;
    }
}

void Value::set_value(std::int32_t value, variable_type type) {
    cached_id_ = NO_ID;
    // A real set from an integer reads as 0, as a value whose real was never set.
    if (type == REAL) {
        real_value_ = 0.0;
    } else {
        int_value_ = value;
    }
    // With INVALID, set_type keeps the previous type, so int_value_ is written while type_ may
    // still name another kind.
    set_type(type);
}

void Value::set_value(double value) {
    cached_id_ = NO_ID;
    real_value_ = value;
    type_ = REAL;
}

void Value::set_type(variable_type type) {
    cached_id_ = NO_ID;
    if (type != INVALID) type_ = type;
}

double Value::get_value_numeric() const {
    if (type_ == INTEGER) return int_value_;
    if (type_ == REAL) return real_value_;
    // Exceptions are thrown as pointers made with new, so a handler catches Exception*.
    throw new Exception("Trying to get numeric value from nonnumeric variable(" +
                        variable_type2string(type_) + ")\n");
}

namespace {

// The types whose value is their text.
bool is_textual(variable_type type) {
    return type == VARIABLE || type == LITERAL || type == STRING || type == DATE ||
           type == DATE_TIME;
}

}  // namespace

std::string Value::get_value_string() const {
    if (is_textual(type_)) return text_;
    throw new Exception("trying to get character value from noncharacter variable(" +
                        variable_type2string(type_) + ")\n");
}

std::int32_t Value::get_value_int() const {
    // A LOGIC value reads as its logic_type code; a true value gives 1.
    if (type_ == INTEGER || type_ == LOGIC) return int_value_;
    throw new Exception("trying to get integer value from noninteger variable(" +
                        variable_type2string(type_) + ")\n");
}

double Value::get_value_double() const {
    if (type_ == REAL) return real_value_;
    throw new Exception("trying to get real value from nonreal variable(" +
                        variable_type2string(type_) + ")\n");
}

bool Value::operator==(const Value& other) const {
    // Values of different types are never equal, so integer 1 and real 1.0 differ.
    if (type_ != other.type_) return false;
    if (type_ == INTEGER || type_ == LOGIC) return int_value_ == other.int_value_;
    if (type_ == REAL) return real_value_ == other.real_value_;
    return get_value_string() == other.get_value_string();
}

bool Value::operator!=(const Value& other) const {
    return !(*this == other);
}

bool Value::operator<(const Value& other) const {
    // Different types order by enum code, so a literal (3) sorts before an integer (5) whatever
    // their contents.
    if (type_ != other.type_) return type_ < other.type_;
    if (type_ == INTEGER || type_ == LOGIC) return int_value_ < other.int_value_;
    if (type_ == REAL) return real_value_ < other.real_value_;
    return text_ < other.text_;
}

std::string Value::print(bool with_type) const {
    std::string suffix = with_type ? " (" + variable_type2string(type_) + ")" : "";
    if (is_textual(type_)) return text_ + suffix;
    switch (type_) {
        case INTEGER:
            return std::to_string(int_value_) + suffix;
        case REAL: {
            std::ostringstream out;
            out << real_value_;
            return out.str() + suffix;
        }
        case LOGIC:
            return truth_value_name(int_value_) + suffix;
        default:
            // NONE_T and INVALID print as the empty string, with no type suffix even when
            // with_type is set.
            return "";
    }
}

}  // namespace Morvel
