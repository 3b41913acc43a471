// Value: one argument anywhere in a program (a typed constant or a variable), and the value types.
#pragma once

#include <cstdint>
#include <string>

namespace Morvel {

/// Value types; the codes order values of different types.
enum variable_type : std::uint8_t {
    NONE_T = 0,
    TYPE_T = 1,
    VARIABLE = 2,
    LITERAL = 3,
    STRING = 4,
    INTEGER = 5,
    REAL = 6,
    DATE = 7,
    DATE_TIME = 8,
    LOGIC = 9,
    INVALID = 10,
};

/// The name messages use for a type; the empty string for 0 and for codes outside 0..10.
std::string variable_type2string(int type);
/// The type of a domain type name; every name that is not a constant type gives INVALID.
variable_type string2variable_type(const std::string& name);

class Value {
  public:
    /// Classifies the text: truth-value words, then by first character and length.
    explicit Value(const std::string& text);
    /// An integer, or with type LOGIC a truth-value constant holding a logic_type code.
    Value(std::int32_t value, variable_type type);
    explicit Value(double value);
    /// An independent copy of another value.
    explicit Value(const Value* other);

    void set_value(const std::string& text);
    void set_value(std::int32_t value, variable_type type);
    void set_value(double value);
    /// Sets the type; a request for INVALID is ignored.
    void set_type(variable_type type);
    variable_type get_type() const { return type_; }
    bool is_numeric() const { return type_ == INTEGER || type_ == REAL; }

    // Typed reads; each throws an Exception when the value has another type.
    double get_value_numeric() const;
    std::string get_value_string() const;
    std::int32_t get_value_int() const;
    double get_value_double() const;
    /// The text without a type check, for callers that know the value is textual.
    const std::string& text() const { return text_; }

    bool operator==(const Value& other) const;
    bool operator!=(const Value& other) const;
    bool operator<(const Value& other) const;
    bool equals_text(const std::string& text) const { return text_ == text; }

    /// The printed form; with_type appends the type suffix, as in "7 (integer)".
    std::string print(bool with_type) const;

    /// A number the reasoning's table of constants gives this content, remembered here so that
    /// a value is looked up there once; every change of the value forgets it.
    std::uint32_t cached_id() const { return cached_id_; }
    void cache_id(std::uint32_t id) const { cached_id_ = id; }
    static constexpr std::uint32_t NO_ID = 0xffffffffu;

  private:
    // A value holds a number of one kind at most, and a program may hold millions of constants:
    // the two numbers share their storage, and the type says which one is set.
    std::string text_;
    union {
        double real_value_;
        std::int32_t int_value_;
    };
    mutable std::uint32_t cached_id_ = NO_ID;
    variable_type type_ = NONE_T;
};

}  // namespace Morvel
