// Test support: the model of a local module computed a second time, from the parsed program alone,
// with plain containers and every rule read in full on every pass, to check the interpreter's model
// against. It shares no code with src/reasoning: it has its own truth tables, tuples and pools.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "model/Value.h"

namespace Morvel {
class Domain;
class FactList;
class Relation;
class Rule;
}  // namespace Morvel

namespace Morvel::testing {

/// The four truth values, named by their first letters as in the truth tables; the codes are those
/// the program objects store.
enum class Truth : std::uint8_t { t = 1, f = 2, u = 3, i = 4 };

/// "true", "false", "unknown" or "inconsistent".
std::string truth_name(Truth value);
/// The truth value of a stored code (a fact's or a literal's value, a table's row).
Truth truth_of_code(int code);

/// The four-valued connectives, written out from their tables.
Truth truth_not(Truth a);
Truth truth_and(Truth a, Truth b);
Truth truth_or(Truth a, Truth b);
/// The knowledge join: what a tuple holds when two pieces of information about it meet.
Truth knowledge_join(Truth a, Truth b);

/// One constant, compared by type and content (the number of an integer, real or truth value, the
/// text of the others) in the order the interpreter lists rows in; shown as it prints.
struct Constant {
    variable_type type = NONE_T;
    double number = 0;
    std::string text;
    std::string shown;

    bool operator<(const Constant& other) const;
    bool operator==(const Constant& other) const;
};

/// The constant a value holds; the value must not be a variable.
Constant constant_of(const Value& value);

using Row = std::vector<Constant>;
using Table = std::map<Row, Truth>;
/// Relation name to its table.
using Model = std::map<std::string, Table>;

/// What the reference reads of a local module: parts of the parsed program, all borrowed from
/// the module, which must outlive this.
struct ModuleText {
    std::string name;
    const std::vector<Relation*>* relations = nullptr;  // borrowed
    /// The declared domains followed by the built-in ones.
    const std::vector<Domain*>* domains = nullptr;  // borrowed
    const std::vector<Rule*>* rules = nullptr;      // borrowed
    const FactList* facts = nullptr;                // borrowed
};

/// The constants of every domain of every module: the extension of the domain, which the domain
/// relation lists and the unknown tuples range over.
class Pools {
  public:
    /// Adds the constant to the pool of the module's domain; whether it was new there.
    bool add(const std::string& module, const Domain& domain, const Constant& constant);
    /// The pool of the module's domain (empty when nothing was added).
    const std::set<Constant>& of(const std::string& module, const Domain& domain) const;

  private:
    std::map<std::tuple<std::string, std::string, int>, std::set<Constant>> pools_;
    std::set<Constant> none_;
};

/// Pools what loading a program registers before any of its modules reasons: the constants of
/// the facts and rule literals of its local modules that are not negated, each in the pool of the
/// module the literal names and the domain of its relation's parameter at its place. Literals of
/// modules outside the program are not pooled: loading cannot change the models already computed.
void pool_program(const std::vector<ModuleText>& program, Pools& pools);

/// Models of other local modules by name, which rules may read: computed by the reference, for
/// modules without constraints and without add or remove rows, whose answers are their models.
using ReadableModels = std::map<std::string, Model>;

/// Why the reference cannot compute this module's model exactly, or the empty string when it can:
/// rules may read the module's own relations, readable modules and the math module, with a math
/// literal's variables bound by literals before it, and a rule whose head has no variables has
/// one branch.
std::string out_of_scope(const ModuleText& module, const ReadableModels& readable = {});

/// The module's model after reasoning, with every undecided tuple of a relation's domain product
/// present as unknown. The module must be in scope; the pools must hold what loading registered,
/// and grow with the constants the rules derive. Throws std::runtime_error when the computation
/// does not settle within a generous number of passes.
Model compute_model(const ModuleText& module, Pools& pools, const ReadableModels& readable = {});

}  // namespace Morvel::testing
