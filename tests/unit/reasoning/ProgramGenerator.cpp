// Random programs and sessions for the differential test of the model computation. Programs are
// built from a small model of their modules (domains and relations with the kinds of their
// parameters), so that variables keep one type, head variables occur in every OR-branch and
// math literals only test variables that earlier literals bind: the checker accepts them and
// reasoning does not fail, except where a mistake is put in on purpose.
#include "reasoning/ProgramGenerator.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <initializer_list>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace Morvel::testing {

namespace {

// Uniform choices over std::mt19937. The standard fixes the engine's output but not the
// algorithms of its distributions, so numbers are scaled here, by rejection.
class Random {
  public:
    explicit Random(std::uint32_t seed) : engine_(seed) {}

    /// A number in [0, n); n must be positive.
    std::size_t below(std::size_t n) {
        const std::uint64_t span = std::uint64_t{1} << 32;
        const std::uint64_t limit = span - span % n;
        std::uint64_t x = 0;
        do {
            x = static_cast<std::uint64_t>(engine_()) & 0xffffffffu;
        } while (x >= limit);
        return static_cast<std::size_t>(x % n);
    }
    /// A number in [low, high].
    int between(int low, int high) {
        return low + static_cast<int>(below(static_cast<std::size_t>(high - low + 1)));
    }
    bool percent(int p) { return static_cast<int>(below(100)) < p; }
    template <typename T>
    const T& pick(const std::vector<T>& items) {
        return items[below(items.size())];
    }
    /// An index into the weights, chosen in proportion to them; a zero weight is never chosen.
    std::size_t weighted(std::initializer_list<int> weights) {
        int total = 0;
        for (int w : weights) total += w;
        int x = static_cast<int>(below(static_cast<std::size_t>(total)));
        std::size_t index = 0;
        for (int w : weights) {
            if (x < w) break;
            x -= w;
            ++index;
        }
        return index;
    }

  private:
    std::mt19937 engine_;
};

// The two kinds of constants the programs use. Every domain is of one of them.
enum class Kind { literal, integer };

struct Variable {
    std::string name;
    Kind kind;
    bool operator==(const Variable& other) const { return name == other.name; }
};

struct Relation {
    std::string name;
    std::vector<Kind> kinds;           // one per parameter
    std::vector<std::string> domains;  // the parameters as written in the declaration
};

struct Module {
    std::string name;
    std::size_t file = 0;
    std::vector<std::pair<std::string, Kind>> domains;  // declared domains
    std::vector<Relation> relations;                    // declared relations
    // The unary relation of every declared domain. The built-in domains have relations too, but
    // their names are type keywords, which a literal cannot use as a relation name.
    std::vector<Relation> domain_relations;
};

// A literal as written, with the variables it mentions.
struct Literal {
    std::string text;
    std::vector<Variable> variables;
};

// The mistakes a program may carry on purpose, each put into the last module.
enum class Mistake {
    none,
    own_set_query,          // a set literal over a relation of the rule's own module
    missing_head_variable,  // an OR-branch without a head variable
    unknown_relation,       // a body literal of a relation nobody declares
    unbound_math_variable,  // a math literal before anything binds its variable
    wrong_constant_type,    // a literal constant in an integer parameter of a fact, or back
};

const std::vector<std::string> LITERAL_VARIABLES = {"X", "Y", "Z", "W"};
const std::vector<std::string> INTEGER_VARIABLES = {"N", "M", "K"};
const std::vector<std::string> NEGATIONS = {"-", "-", "~", "!"};
const std::vector<std::string> TRUTH_VALUES = {"true", "false", "unknown", "inconsistent"};

std::string join(const std::vector<std::string>& parts, const std::string& separator) {
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) text += separator;
        text += parts[i];
    }
    return text;
}

void add_unique(std::vector<Variable>& variables, const Variable& variable) {
    if (std::find(variables.begin(), variables.end(), variable) == variables.end()) {
        variables.push_back(variable);
    }
}

std::vector<Variable> of_kind(const std::vector<Variable>& variables, Kind kind) {
    std::vector<Variable> chosen;
    for (const Variable& v : variables) {
        if (v.kind == kind) chosen.push_back(v);
    }
    return chosen;
}

bool has_kind(const Relation& relation, Kind kind) {
    return std::find(relation.kinds.begin(), relation.kinds.end(), kind) != relation.kinds.end();
}

class Generator {
  public:
    explicit Generator(std::uint32_t seed) : random_(seed), seed_(seed) {}

    GeneratedCase generate() {
        GeneratedCase result;
        literals_ = {"a", "b", "c", "f", "g", "h"};
        literals_.resize(static_cast<std::size_t>(random_.between(2, 6)));
        integers_ = {"1", "2", "3", "0", "5", "-1"};
        integers_.resize(static_cast<std::size_t>(random_.between(2, 4)));
        if (random_.percent(8)) {
            mistake_ = static_cast<Mistake>(random_.between(1, 5));
        }
        // Drawn from a stream of its own, so that the other cases keep their lines.
        Random style(seed_ ^ 0x5bd1e995u);
        positive_ = style.percent(25);
        // Programs whose rules read only their own relations, with negation: the model can be
        // computed in part for a query with constants.
        closed_ = positive_ || style.percent(10);
        declare_modules();

        std::vector<std::string> texts(file_count_);
        for (std::size_t i = 0; i < modules_.size(); ++i) {
            texts[modules_[i].file] += module_text(i);
        }
        std::vector<std::string> imports;
        for (std::size_t f = 0; f < file_count_; ++f) {
            const std::string name = f == 0 ? "first.vsk" : "second.vsk";
            result.files[name] = texts[f];
            imports.push_back("import \"" + name + "\".\n");
        }

        std::string& lines = result.lines;
        for (const char* name : {"database", "evaluation", "constraints"}) {
            if (random_.percent(12) && !closed_) {
                lines += std::string("debug \"") + name + "\" enable.\n";
            }
        }
        for (const std::string& line : imports) lines += line;
        result.imports = static_cast<int>(imports.size());
        const int queries = random_.between(3, 10);
        for (int q = 0; q < queries; ++q) {
            if (random_.percent(6)) lines += "print " + random_.pick(modules_).name + ".\n";
            if (random_.percent(3)) lines += "modules.\n";
            if (random_.percent(3)) lines += "debug \"evaluation\" enable.\n";
            lines += query() + ".\n";
        }
        if (random_.percent(8)) {
            // The second load must not see anything of the first one.
            lines += "clear.\n";
            for (const std::string& line : imports) lines += line;
            result.imports += static_cast<int>(imports.size());
            const int more = random_.between(1, 3);
            for (int q = 0; q < more; ++q) lines += query() + ".\n";
        }
        // Drawn last, from a stream of its own, so that the cases keep their other lines.
        const bool exits = random_.percent(50);
        Random planning(seed_ ^ 0x9e3779b9u);
        std::swap(random_, planning);
        if (random_.percent(35)) lines += planning_tail(result);
        std::swap(random_, planning);
        if (exits) lines += "exit.\n";
        return result;
    }

  private:
    // ---- constants and variables

    std::string constant(Kind kind) {
        return random_.pick(kind == Kind::literal ? literals_ : integers_);
    }
    // A constant that no fact mentions, so that a rule head brings it into the domain.
    std::string fresh_constant(Kind kind) {
        static const std::vector<std::string> fresh_literals = {"x", "y"};
        static const std::vector<std::string> fresh_integers = {"7", "9"};
        return random_.pick(kind == Kind::literal ? fresh_literals : fresh_integers);
    }
    std::string any_variable(Kind kind) {
        return random_.pick(kind == Kind::literal ? LITERAL_VARIABLES : INTEGER_VARIABLES);
    }
    // A variable of the kind, mostly one of the preferred ones (those already in play) so that
    // literals join on shared variables.
    std::string variable(Kind kind, const std::vector<Variable>& preferred) {
        const std::vector<Variable> candidates = of_kind(preferred, kind);
        if (!candidates.empty() && random_.percent(65)) return random_.pick(candidates).name;
        return any_variable(kind);
    }
    // Arguments for every parameter of the relation: variables or constants of its kinds.
    std::vector<std::string> arguments(const Relation& relation,
                                       const std::vector<Variable>& preferred,
                                       int variable_percent) {
        std::vector<std::string> args;
        for (Kind kind : relation.kinds) {
            if (random_.percent(variable_percent)) {
                args.push_back(variable(kind, preferred));
            } else {
                args.push_back(random_.percent(8) ? fresh_constant(kind) : constant(kind));
            }
        }
        return args;
    }
    // The literal of the relation over the arguments, with the variables among them.
    static Literal literal_of(const std::string& qualifier, const Relation& relation,
                              const std::vector<std::string>& args) {
        Literal literal{qualifier + relation.name + "(" + join(args, ", ") + ")", {}};
        for (std::size_t a = 0; a < args.size(); ++a) {
            if (std::isupper(static_cast<unsigned char>(args[a][0])) != 0) {
                add_unique(literal.variables, Variable{args[a], relation.kinds[a]});
            }
        }
        return literal;
    }
    // A set of truth values, "in {...}" or "= value".
    std::string truth_set() {
        if (random_.percent(25)) return " = " + random_.pick(TRUTH_VALUES);
        std::vector<std::string> values = TRUTH_VALUES;
        const std::size_t count = static_cast<std::size_t>(random_.between(1, 3));
        std::vector<std::string> chosen;
        while (chosen.size() < count) {
            const std::size_t i = random_.below(values.size());
            chosen.push_back(values[i]);
            values.erase(values.begin() + static_cast<std::ptrdiff_t>(i));
        }
        return " in {" + join(chosen, ", ") + "}";
    }

    // ---- modules

    void declare_modules() {
        const std::size_t count = random_.weighted({40, 40, 20}) + 1;
        for (std::size_t i = 0; i < count; ++i) {
            Module module;
            module.name = "m" + std::to_string(i);
            if (random_.percent(85)) module.domains.push_back({"d", Kind::literal});
            if (random_.percent(50)) module.domains.push_back({"n", Kind::integer});
            if (random_.percent(20)) module.domains.push_back({"e", Kind::literal});
            const std::vector<std::string> names = {"p", "q", "r", "s"};
            const int relations = random_.between(1, 4);
            for (int r = 0; r < relations; ++r) {
                Relation relation;
                relation.name = names[static_cast<std::size_t>(r)];
                const std::size_t arity = random_.weighted({35, 45, 20}) + 1;
                for (std::size_t a = 0; a < arity; ++a) {
                    if (module.domains.empty() || random_.percent(10)) {
                        // A type keyword: the module's built-in domain of that type.
                        const bool literal = random_.percent(60);
                        relation.kinds.push_back(literal ? Kind::literal : Kind::integer);
                        relation.domains.push_back(literal ? "literal" : "integer");
                    } else {
                        const auto& domain = random_.pick(module.domains);
                        relation.kinds.push_back(domain.second);
                        relation.domains.push_back(domain.first);
                    }
                }
                module.relations.push_back(relation);
            }
            for (const auto& [name, kind] : module.domains) {
                module.domain_relations.push_back(Relation{name, {kind}, {name}});
            }
            modules_.push_back(module);
        }
        if (count > 1 && random_.percent(30)) {
            // Later modules in a second file: they use modules loaded by an earlier import.
            const std::size_t split =
                static_cast<std::size_t>(random_.between(1, static_cast<int>(count) - 1));
            for (std::size_t i = split; i < count; ++i) modules_[i].file = 1;
            file_count_ = 2;
        }
    }

    // The relations of the module's declared domains of the kind; may be empty.
    static std::vector<const Relation*> domain_relations(const Module& module, Kind kind) {
        std::vector<const Relation*> relations;
        for (const Relation& r : module.domain_relations) {
            if (r.kinds[0] == kind) relations.push_back(&r);
        }
        return relations;
    }
    // The declared relations of the module with a parameter of the kind; may be empty.
    static std::vector<const Relation*> relations_with(const Module& module, Kind kind) {
        std::vector<const Relation*> relations;
        for (const Relation& r : module.relations) {
            if (has_kind(r, kind)) relations.push_back(&r);
        }
        return relations;
    }

    std::string module_text(std::size_t index) {
        const Module& module = modules_[index];
        const bool last = index + 1 == modules_.size();
        std::string text = "module " + module.name + ":\n";
        if (random_.percent(30) && !closed_) text += constraints(index);
        if (!module.domains.empty()) {
            text += "  domains:\n";
            for (const auto& [name, kind] : module.domains) {
                text += std::string("    ") + (kind == Kind::literal ? "literal " : "integer ") +
                        name + ".\n";
            }
        }
        text += "  relations:\n";
        for (const Relation& relation : module.relations) {
            text += "    " + relation.name + "(" + join(relation.domains, ", ") + ").\n";
        }

        int rules = random_.between(0, 6);
        const bool rule_mistake =
            last && mistake_ != Mistake::none && mistake_ != Mistake::wrong_constant_type;
        if (rule_mistake && rules == 0) rules = 1;
        if (rules > 0) {
            text += "  rules:\n";
            for (int r = 0; r < rules; ++r) {
                text +=
                    "    " + rule(index, rule_mistake && r == 0 ? mistake_ : Mistake::none) + ".\n";
            }
        }

        std::vector<std::string> facts;
        const int count = random_.percent(10) ? 0 : random_.between(2, 9);
        for (int f = 0; f < count; ++f) {
            const bool wrong = last && f == 0 && mistake_ == Mistake::wrong_constant_type;
            facts.push_back(fact(module, wrong));
        }
        if (!facts.empty() && random_.percent(35) && !positive_) {
            // The same tuple stated both ways: inconsistent from the start.
            const int contradictions = random_.between(1, 2);
            for (int c = 0; c < contradictions; ++c) {
                const std::string original = random_.pick(facts);
                const bool negated = std::islower(static_cast<unsigned char>(original[0])) == 0;
                facts.push_back(negated ? original.substr(1) : random_.pick(NEGATIONS) + original);
            }
        }
        if (!facts.empty()) {
            text += "  facts:\n";
            for (const std::string& f : facts) text += "    " + f + ".\n";
        }
        return text + "end.\n\n";
    }

    std::string fact(const Module& module, bool wrong_type) {
        // Now and then a fact about a domain relation, mostly denying a constant's membership.
        const bool about_domain = !module.domain_relations.empty() && random_.percent(6);
        const Relation& relation =
            about_domain ? random_.pick(module.domain_relations) : random_.pick(module.relations);
        std::vector<std::string> args;
        for (std::size_t a = 0; a < relation.kinds.size(); ++a) {
            Kind kind = relation.kinds[a];
            if (wrong_type && a == 0) kind = kind == Kind::literal ? Kind::integer : Kind::literal;
            args.push_back(constant(kind));
        }
        const bool negated = random_.percent(about_domain ? 60 : 25) && !positive_;
        return (negated ? random_.pick(NEGATIONS) : "") + relation.name + "(" + join(args, ", ") +
               ")";
    }

    // ---- rules

    std::vector<const Module*> earlier_modules(std::size_t index) const {
        std::vector<const Module*> earlier;
        for (std::size_t i = 0; i < index; ++i) earlier.push_back(&modules_[i]);
        return earlier;
    }

    std::string rule(std::size_t index, Mistake mistake) {
        const Module& module = modules_[index];
        const bool domain_head = !module.domain_relations.empty() && random_.percent(5) && !closed_;
        const Relation& head_relation =
            domain_head ? random_.pick(module.domain_relations) : random_.pick(module.relations);
        // Positive and closed programs mostly keep constants out of heads, as demand answering
        // requires.
        const bool constants_in_head = !closed_ || random_.percent(10);
        const bool ground = random_.percent(15) && constants_in_head;
        std::vector<Variable> head;
        std::vector<std::string> head_args;
        for (Kind kind : head_relation.kinds) {
            if (ground || (random_.percent(25) && constants_in_head)) {
                head_args.push_back(random_.percent(30) ? fresh_constant(kind) : constant(kind));
                continue;
            }
            // Mostly distinct variables; sometimes one repeated, as in p(X, X).
            std::string name = any_variable(kind);
            if (!random_.percent(15)) {
                for (int tries = 0; tries < 4 && std::find(head.begin(), head.end(),
                                                           Variable{name, kind}) != head.end();
                     ++tries) {
                    name = any_variable(kind);
                }
            }
            head_args.push_back(name);
            add_unique(head, Variable{name, kind});
        }
        const bool negated = random_.percent(25) && !positive_;
        const std::string head_text = (negated ? random_.pick(NEGATIONS) : "") +
                                      head_relation.name + "(" + join(head_args, ", ") + ")";
        if (head.empty() && mistake == Mistake::none && random_.percent(35)) {
            return head_text;  // a rule without a body: the head simply holds
        }

        std::vector<std::vector<Literal>> body;
        const std::size_t branches = random_.weighted({55, 32, 13}) + 1;
        for (std::size_t b = 0; b < branches; ++b) {
            body.push_back(branch(index, head_relation, head));
        }
        put_mistake(module, head, body, mistake);

        std::vector<std::string> branch_texts;
        for (const auto& literals : body) {
            std::vector<std::string> texts;
            for (const Literal& literal : literals) texts.push_back(literal.text);
            branch_texts.push_back(join(texts, ", "));
        }
        return head_text + " :- " + join(branch_texts, " | ");
    }

    void put_mistake(const Module& module, const std::vector<Variable>& head,
                     std::vector<std::vector<Literal>>& body, Mistake mistake) {
        switch (mistake) {
            case Mistake::own_set_query: {
                const Relation& relation = random_.pick(module.relations);
                Literal literal = literal_of("", relation, arguments(relation, head, 70));
                literal.text += truth_set();
                body[0].push_back(literal);
                break;
            }
            case Mistake::missing_head_variable:
                body.push_back({Literal{ground_literal(random_.pick(module.relations), ""), {}}});
                break;
            case Mistake::unknown_relation:
                body[0].push_back(Literal{"nowhere(" + any_variable(Kind::literal) + ")", {}});
                break;
            case Mistake::unbound_math_variable:
                body[0].insert(body[0].begin(), Literal{"math.le(K, 2)", {}});
                break;
            default:
                break;
        }
    }

    // One OR-branch: one to three literals, then literals for the head variables it lacks.
    std::vector<Literal> branch(std::size_t index, const Relation& head_relation,
                                const std::vector<Variable>& head) {
        std::vector<Literal> literals;
        std::vector<Variable> bound;
        const std::size_t count = random_.weighted({50, 38, 12}) + 1;
        for (std::size_t i = 0; i < count; ++i) {
            std::vector<Variable> preferred = head;
            for (const Variable& v : bound) add_unique(preferred, v);
            Literal literal = body_literal(index, head_relation, preferred, bound);
            for (const Variable& v : literal.variables) add_unique(bound, v);
            literals.push_back(literal);
        }
        for (const Variable& v : head) {
            if (std::find(bound.begin(), bound.end(), v) != bound.end()) continue;
            Literal literal = covering_literal(index, v, head);
            for (const Variable& w : literal.variables) add_unique(bound, w);
            // At the front or the end: either way math literals keep their variables bound.
            if (random_.percent(50)) {
                literals.insert(literals.begin(), literal);
            } else {
                literals.push_back(literal);
            }
        }
        return literals;
    }

    Literal body_literal(std::size_t index, const Relation& head_relation,
                         const std::vector<Variable>& preferred,
                         const std::vector<Variable>& bound) {
        const Module& module = modules_[index];
        const std::vector<const Module*> earlier = earlier_modules(index);
        for (;;) {
            const std::size_t choice =
                random_.weighted({50, earlier.empty() ? 0 : (closed_ ? 8 : 24), closed_ ? 0 : 16,
                                  module.domain_relations.empty() ? 0 : 10});
            if (choice == 0) {
                // A relation of the module itself, the head's own now and then (recursion).
                const Relation& relation =
                    random_.percent(25) ? head_relation : random_.pick(module.relations);
                const std::string qualifier = random_.percent(10) ? module.name + "." : "";
                const bool negated = random_.percent(20) && !positive_;
                const std::string sign = negated ? random_.pick(NEGATIONS) : "";
                Literal literal =
                    literal_of(qualifier, relation, arguments(relation, preferred, 85));
                literal.text = sign + literal.text;
                return literal;
            }
            if (choice == 1) {
                // A relation of an earlier module, often asked with a set of truth values.
                const Module& other = *random_.pick(earlier);
                const Relation& relation = other.domain_relations.empty() || random_.percent(85)
                                               ? random_.pick(other.relations)
                                               : random_.pick(other.domain_relations);
                Literal literal =
                    literal_of(other.name + ".", relation, arguments(relation, preferred, 85));
                if (closed_) return literal;
                if (random_.percent(40)) {
                    if (random_.percent(15)) literal.text = random_.pick(NEGATIONS) + literal.text;
                    literal.text += truth_set();
                } else if (random_.percent(25)) {
                    literal.text = random_.pick(NEGATIONS) + literal.text;
                }
                return literal;
            }
            if (choice == 2) {
                Literal literal;
                if (math_literal(bound, literal)) return literal;
                continue;
            }
            const Relation& relation = random_.pick(module.domain_relations);
            return literal_of("", relation, arguments(relation, preferred, 85));
        }
    }

    // A math test over variables bound before it; false when none of the right kind is bound.
    bool math_literal(const std::vector<Variable>& bound, Literal& literal) {
        const std::vector<Variable> integers = of_kind(bound, Kind::integer);
        const std::vector<Variable> literals = of_kind(bound, Kind::literal);
        if (integers.empty() && literals.empty()) return false;
        auto integer_argument = [&](int variable_percent) {
            return random_.percent(variable_percent) ? random_.pick(integers).name
                                                     : constant(Kind::integer);
        };
        std::string text;
        const std::size_t form = random_.weighted(
            {integers.empty() ? 0 : 55, integers.empty() ? 0 : 20, literals.empty() ? 0 : 25});
        if (form == 0) {
            static const std::vector<std::string> tests = {"lt", "le", "gt", "ge", "eqI"};
            std::string a = random_.pick(integers).name;
            std::string b = integer_argument(40);
            if (random_.percent(50)) std::swap(a, b);
            text = "math." + random_.pick(tests) + "(" + a + ", " + b + ")";
        } else if (form == 1) {
            static const std::vector<std::string> sums = {"sum", "min", "max"};
            std::vector<std::string> args = {random_.pick(integers).name, integer_argument(50),
                                             integer_argument(50)};
            std::swap(args[0], args[random_.below(3)]);
            text = "math." + random_.pick(sums) + "(" + join(args, ", ") + ")";
        } else {
            const std::string a = random_.pick(literals).name;
            const std::string b =
                random_.percent(50) ? random_.pick(literals).name : constant(Kind::literal);
            text = "math.eq(" + a + ", " + b + ")";
        }
        if (random_.percent(20)) text = random_.pick(NEGATIONS) + text;
        if (random_.percent(15)) text += truth_set();
        literal.text = text;
        return true;
    }

    // A literal that mentions the variable, so that an OR-branch holds every head variable.
    Literal covering_literal(std::size_t index, const Variable& variable,
                             const std::vector<Variable>& head) {
        const Module& module = modules_[index];
        const Module* owner = &module;
        std::vector<const Relation*> candidates;
        const std::size_t choice = random_.weighted({60, 25, index > 0 ? 15 : 0});
        if (choice == 0) {
            candidates = relations_with(module, variable.kind);
        } else if (choice == 1) {
            candidates = domain_relations(module, variable.kind);
        } else {
            owner = &modules_[random_.below(index)];
            candidates = relations_with(*owner, variable.kind);
        }
        if (candidates.empty()) {
            // The head's relation, declared or a domain's, is of one of these two lists.
            owner = &module;
            candidates = relations_with(module, variable.kind);
            if (candidates.empty()) candidates = domain_relations(module, variable.kind);
        }
        const Relation& relation = *random_.pick(candidates);
        auto args = arguments(relation, head, 60);
        std::vector<std::size_t> places;
        for (std::size_t a = 0; a < relation.kinds.size(); ++a) {
            if (relation.kinds[a] == variable.kind) places.push_back(a);
        }
        args[random_.pick(places)] = variable.name;
        Literal literal = literal_of(owner != &module ? owner->name + "." : "", relation, args);
        if (random_.percent(20) && !positive_) {
            literal.text = random_.pick(NEGATIONS) + literal.text;
        }
        return literal;
    }

    // ---- constraints

    std::string constraints(std::size_t index) {
        const std::size_t form = random_.weighted({40, 30, 20, 10});
        auto section = [&](const char* name) {
            std::string text = std::string("    ") + name + ":\n";
            const int count = random_.percent(10) ? 0 : random_.between(1, 2);
            for (int c = 0; c < count; ++c) text += "      " + constraint(index, 0) + ".\n";
            return text;
        };
        std::string text = "  constraints:\n";
        if (form == 0) text += section("rigid");
        if (form == 1) text += section("flexible");
        if (form == 2) text += section("rigid") + section("flexible");
        if (form == 3) text += section("flexible") + section("rigid");
        return text;
    }

    std::string ground_literal(const Relation& relation, const std::string& qualifier) {
        std::vector<std::string> args;
        for (Kind kind : relation.kinds) args.push_back(constant(kind));
        return qualifier + relation.name + "(" + join(args, ", ") + ")";
    }

    std::string constraint(std::size_t index, int depth) {
        const Module& module = modules_[index];
        const std::size_t choice = random_.weighted(
            {25, module.domains.empty() ? 0 : 45, depth == 0 ? 18 : 0, index > 0 ? 12 : 0});
        if (choice == 0) {
            const std::string sign = random_.percent(25) ? random_.pick(NEGATIONS) : "";
            return sign + ground_literal(random_.pick(module.relations), "");
        }
        if (choice == 1) return quantified(module);
        if (choice == 2) {
            static const std::vector<std::string> operators = {", ", " & ", " | ", " -> "};
            return constraint(index, depth + 1) + random_.pick(operators) +
                   constraint(index, depth + 1);
        }
        const Module& other = modules_[random_.below(index)];
        const std::string sign = random_.percent(20) ? random_.pick(NEGATIONS) : "";
        return sign + ground_literal(random_.pick(other.relations), other.name + ".");
    }

    // forall/exists over declared domains, each quantifier with its own variable.
    std::string quantified(const Module& module) {
        std::vector<Variable> variables;
        std::string text;
        const std::size_t count = random_.weighted({70, 30}) + 1;
        for (std::size_t q = 0; q < count; ++q) {
            const auto& [domain, kind] = random_.pick(module.domains);
            std::vector<std::string> free;
            for (const std::string& name :
                 kind == Kind::literal ? LITERAL_VARIABLES : INTEGER_VARIABLES) {
                if (std::find(variables.begin(), variables.end(), Variable{name, kind}) ==
                    variables.end()) {
                    free.push_back(name);
                }
            }
            const std::string name = random_.pick(free);
            variables.push_back(Variable{name, kind});
            text += (random_.percent(50) ? "forall " : "exists ") + name + ":" + domain + " ";
        }
        std::string body = quantified_literal(module, variables);
        switch (random_.weighted({50, 20, 10, 10, 10})) {
            case 1:
                body += " -> " + quantified_literal(module, variables);
                break;
            case 2:
                body += ", " + quantified_literal(module, variables);
                break;
            case 3:
                body += " | " + quantified_literal(module, variables);
                break;
            case 4:
                body = random_.pick(NEGATIONS) + body;
                break;
            default:
                break;
        }
        text += "(" + body + ")";
        if (random_.percent(25)) text += truth_set();
        return text;
    }

    // A literal of the module over the quantified variables (constants where none fits).
    std::string quantified_literal(const Module& module, const std::vector<Variable>& variables) {
        const Variable& first = random_.pick(variables);
        // Quantifiers range over declared domains, so one of the two lists has a relation.
        std::vector<const Relation*> candidates = relations_with(module, first.kind);
        if (candidates.empty()) candidates = domain_relations(module, first.kind);
        const Relation& relation = *random_.pick(candidates);
        std::vector<std::string> args;
        for (Kind kind : relation.kinds) {
            const std::vector<Variable> fitting = of_kind(variables, kind);
            args.push_back(!fitting.empty() && random_.percent(80) ? random_.pick(fitting).name
                                                                   : constant(kind));
        }
        return relation.name + "(" + join(args, ", ") + ")";
    }

    // ---- planning: a world that reasons with add and remove databases

    // Actions over one module's relations and a problem searched with them, in a file of their
    // own; the lines that import it and run the search.
    std::string planning_tail(GeneratedCase& result) {
        const Module& world = random_.pick(modules_);
        std::string text = "beliefs env:\n  worlds:\n    " + world.name + ".\nend.\n\n";
        const int actions = random_.between(1, 3);
        std::vector<std::string> names;
        for (int a = 0; a < actions; ++a) {
            names.push_back("act" + std::to_string(a));
            text += action_text(world, names.back());
        }
        text += "problem p:\n  beliefs:\n    env.\n  actions:\n";
        for (const std::string& name : names) text += "    " + name + ".\n";
        const Relation& goal = effect_relation(world);
        text += "  goal:\n    " + std::string(random_.percent(25) ? "~" : "") +
                ground_literal(goal, "") + "\n";
        text += "  max_depth:\n    " + std::to_string(random_.between(1, 3)) + "\n";
        static const std::vector<std::string> heuristics = {
            "none", "none", "goal_probing", "disallow_failed_preconditions", "composite_first"};
        text += "  heuristics:\n    " + random_.pick(heuristics) + ".\nend.\n";
        result.files["plan.vsk"] = text;
        ++result.imports;

        std::string lines = "import \"plan.vsk\".\n";
        if (random_.percent(30)) lines += "debug \"planning\" enable.\n";
        if (random_.percent(25)) lines += "debug \"database\" enable.\n";
        lines += "execute p.\n" + query() + ".\n";
        if (random_.percent(30)) lines += "execute p.\n";
        return lines;
    }

    // A relation an action writes: mostly a declared one, sometimes a domain's.
    const Relation& effect_relation(const Module& world) {
        if (!world.domain_relations.empty() && random_.percent(10)) {
            return random_.pick(world.domain_relations);
        }
        return random_.pick(world.relations);
    }

    std::string action_text(const Module& world, const std::string& name) {
        // Parameters, each bound by a precondition literal that holds it.
        std::vector<Variable> params;
        std::vector<std::string> preconditions;
        const int count = random_.between(0, 2);
        for (int k = 0; k < count; ++k) {
            const Relation& relation = random_.pick(world.relations);
            std::vector<std::string> args = arguments(relation, params, 20);
            const std::size_t place = random_.below(relation.kinds.size());
            const Kind kind = relation.kinds[place];
            const std::vector<std::string>& pool =
                kind == Kind::literal ? LITERAL_VARIABLES : INTEGER_VARIABLES;
            const std::string variable =
                pool[std::min(static_cast<std::size_t>(k), pool.size() - 1)];
            args[place] = variable;
            add_unique(params, Variable{variable, kind});
            preconditions.push_back(relation.name + "(" + join(args, ", ") + ")");
        }
        if (random_.percent(25)) {
            preconditions.push_back(random_.pick(NEGATIONS) +
                                    ground_literal(random_.pick(world.relations), ""));
        }
        std::vector<std::string> param_names;
        for (const Variable& param : params) param_names.push_back(param.name);
        std::string text = "action " + name + "(" + join(param_names, ", ") + "):\n";
        if (!preconditions.empty()) {
            text += "  preconditions:\n    " + join(preconditions, ", ") + ".\n";
        }
        text += "  add:\n";
        for (int r = random_.between(1, 2); r > 0; --r) text += effect_rule(world, params);
        if (random_.percent(70)) {
            text += "  remove:\n";
            for (int r = random_.between(1, 2); r > 0; --r) text += effect_rule(world, params);
        }
        return text + "end.\n\n";
    }

    // A head over the parameters and constants, sometimes with a body that binds a variable of
    // its own.
    std::string effect_rule(const Module& world, const std::vector<Variable>& params) {
        const Relation& head = effect_relation(world);
        std::vector<std::string> args;
        for (Kind kind : head.kinds) {
            const std::vector<Variable> fitting = of_kind(params, kind);
            args.push_back(!fitting.empty() && random_.percent(60) ? random_.pick(fitting).name
                                                                   : constant(kind));
        }
        std::string text = "    " + head.name + "(" + join(args, ", ") + ")";
        if (random_.percent(35)) {
            const Relation& body = random_.pick(world.relations);
            const std::size_t place = random_.below(body.kinds.size());
            const Kind kind = body.kinds[place];
            const std::string own = kind == Kind::literal ? "W" : "K";
            std::vector<std::string> body_args = arguments(body, params, 30);
            body_args[place] = own;
            for (std::size_t i = 0; i < head.kinds.size(); ++i) {
                if (head.kinds[i] == kind && random_.percent(50)) args[i] = own;
            }
            const std::string sign = random_.percent(20) ? random_.pick(NEGATIONS) : "";
            text = "    " + head.name + "(" + join(args, ", ") + ") :- " + sign + body.name + "(" +
                   join(body_args, ", ") + ")";
        }
        return text + ".\n";
    }

    // ---- queries

    struct Choice {
        const Module* module;
        const Relation* relation;
    };
    // The relations of all modules, declared or of domains, with a parameter of the variable's
    // kind when a variable is given.
    std::vector<Choice> query_relations(const Variable* variable, bool of_domains) const {
        std::vector<Choice> choices;
        for (const Module& module : modules_) {
            for (const Relation& r : of_domains ? module.domain_relations : module.relations) {
                if (variable == nullptr || has_kind(r, variable->kind)) {
                    choices.push_back({&module, &r});
                }
            }
        }
        return choices;
    }

    // A literal of some module, qualified as a query requires. With a variable, the relation
    // has a parameter of its kind and the variable is put there; empty when there is none.
    std::string query_literal(const Variable* variable = nullptr, int domain_percent = 10) {
        std::vector<Choice> choices = query_relations(variable, random_.percent(domain_percent));
        if (choices.empty()) choices = query_relations(variable, false);
        if (choices.empty()) return "";
        const Choice& choice = random_.pick(choices);
        auto args = arguments(*choice.relation, {}, 60);
        if (variable != nullptr) {
            std::vector<std::size_t> places;
            for (std::size_t a = 0; a < choice.relation->kinds.size(); ++a) {
                if (choice.relation->kinds[a] == variable->kind) places.push_back(a);
            }
            args[random_.pick(places)] = variable->name;
        }
        return choice.module->name + "." + choice.relation->name + "(" + join(args, ", ") + ")";
    }

    std::string query() {
        static const std::vector<std::string> binary = {", ", " & ", " | ", " -> "};
        switch (random_.weighted({20, 10, 15, 12, 10, 8, 8, 12, 5})) {
            case 0:
                return (random_.percent(30) ? random_.pick(NEGATIONS) : "") + query_literal();
            case 1:
                return query_literal() + truth_set();
            case 2:
                return query_literal() + (random_.percent(70) ? ", " : " & ") + query_literal();
            case 3:
                return query_literal() + " | " + query_literal();
            case 4:
                return query_literal() + " -> " + query_literal();
            case 5:
                return random_.pick(NEGATIONS) + "(" + query_literal() + random_.pick(binary) +
                       query_literal() + ")";
            case 6:
                return query_literal() + random_.pick(binary) + query_literal() +
                       random_.pick(binary) + query_literal();
            case 7: {
                // A math test after a literal that binds its variable.
                const Kind kind = random_.percent(75) ? Kind::integer : Kind::literal;
                const Variable variable{any_variable(kind), kind};
                const std::string binding = query_literal(&variable);
                if (binding.empty()) return query_literal();
                Literal math;
                math_literal({variable}, math);
                return binding + (random_.percent(70) ? ", " : " -> ") + math.text;
            }
            default:
                // A domain asked like a relation.
                return query_literal(nullptr, 100);
        }
    }

    Random random_;
    std::uint32_t seed_;
    std::vector<std::string> literals_;
    std::vector<std::string> integers_;
    std::vector<Module> modules_;
    std::size_t file_count_ = 1;
    Mistake mistake_ = Mistake::none;
    // A positive program: no negation, constraints, truth-value sets, math or traces at import,
    // so that its modules are answered by demand.
    bool positive_ = false;
    bool closed_ = false;
};

// Sessions over one module whose rules read only its own relations, with negated facts, heads
// and body literals, recursion and contradictions, queried mostly at constants of derived
// relations: the queries the interpreter answers from part of the model.
class ClosedGenerator {
  public:
    explicit ClosedGenerator(std::uint32_t seed) : random_(seed) {}

    GeneratedCase generate() {
        GeneratedCase result;
        // A third are positive, answered by rewriting the rules for the query's constants.
        positive_ = random_.percent(33);
        constants_ = {"a", "b", "c", "e", "f"};
        constants_.resize(static_cast<std::size_t>(random_.between(2, 5)));
        const int count = random_.between(2, 5);
        for (int r = 0; r < count; ++r) {
            arities_.push_back(static_cast<std::size_t>(random_.weighted({30, 50, 20})) + 1);
        }
        std::string text = "module m:\n  domains:\n    literal d.\n  relations:\n";
        for (std::size_t r = 0; r < arities_.size(); ++r) {
            text += "    " + name_of(r) + "(" +
                    join(std::vector<std::string>(arities_[r], "d"), ", ") + ").\n";
        }
        text += "  rules:\n";
        const int rules = random_.between(1, 7);
        for (int r = 0; r < rules; ++r) text += "    " + rule() + ".\n";
        text += "  facts:\n" + facts() + "end.\n";
        if (random_.percent(15)) {
            // A module that reads this one, whose reasoning needs the whole model.
            text += "\nmodule k:\n  relations:\n    t(literal).\n  rules:\n    t(X) :- m." +
                    literal_of(random_.below(arities_.size()), {"X"}) + ".\nend.\n";
        }
        result.files["closed.vsk"] = text;
        result.lines = "import \"closed.vsk\".\n";
        result.imports = 1;
        const int queries = random_.between(3, 9);
        for (int q = 0; q < queries; ++q) {
            if (random_.percent(5))
                result.lines += random_.percent(50) ? "print m.\n" : "modules.\n";
            result.lines += query() + ".\n";
        }
        return result;
    }

  private:
    static std::string name_of(std::size_t relation) {
        return std::string(1, static_cast<char>('p' + relation));
    }
    std::string negation(int percent) {
        return random_.percent(percent) && !positive_ ? random_.pick(NEGATIONS) : "";
    }
    // A literal of the relation over the given terms first, then variables or constants.
    std::string literal_of(std::size_t relation, const std::vector<std::string>& must) {
        std::vector<std::string> args;
        for (std::size_t a = 0; a < arities_[relation]; ++a) {
            if (random_.percent(15)) {
                args.push_back(random_.pick(constants_));
            } else {
                args.push_back(random_.pick(LITERAL_VARIABLES));
            }
        }
        for (std::size_t i = 0; i < must.size() && i < args.size(); ++i) {
            args[random_.below(args.size())] = must[i];
        }
        return name_of(relation) + "(" + join(args, ", ") + ")";
    }

    std::string rule() {
        const std::size_t head = random_.below(arities_.size());
        std::vector<std::string> variables;
        for (std::size_t a = 0; a < arities_[head]; ++a) {
            variables.push_back(random_.percent(10) && !variables.empty() ? variables.back()
                                                                          : LITERAL_VARIABLES[a]);
        }
        std::vector<std::string> alternatives;
        const std::size_t count = random_.weighted({55, 35, 10}) + 1;
        for (std::size_t b = 0; b < count; ++b) {
            std::vector<std::string> literals;
            const int length = random_.between(1, 3);
            for (int l = 0; l < length; ++l) {
                const std::size_t relation =
                    random_.percent(30) ? head : random_.below(arities_.size());
                literals.push_back(negation(25) + literal_of(relation, {random_.pick(variables)}));
            }
            if (random_.percent(25) && variables.size() >= 2) {
                // A chain step, as in p(X, Y) :- e(X, Z), p(Z, Y): the later places pass
                // through the recursion unchanged.
                std::vector<std::string> next = variables;
                next[0] = "W";
                literals = {literal_of(random_.below(arities_.size()), {"W"}),
                            name_of(head) + "(" + join(next, ", ") + ")"};
                if (random_.percent(50)) std::swap(literals[0], literals[1]);
            }
            // Every head variable in every alternative.
            for (const std::string& variable : variables) {
                bool met = false;
                for (const std::string& literal : literals) {
                    met = met || literal.find(variable + ")") != std::string::npos ||
                          literal.find(variable + ",") != std::string::npos;
                }
                if (met) continue;
                literals.push_back(
                    random_.percent(30)
                        ? negation(20) + "d(" + variable + ")"
                        : negation(20) + literal_of(random_.below(arities_.size()), {variable}));
            }
            alternatives.push_back(join(literals, ", "));
        }
        return negation(30) + name_of(head) + "(" + join(variables, ", ") + ") :- " +
               join(alternatives, " | ");
    }

    std::string facts() {
        std::vector<std::string> facts;
        for (std::size_t r = 0; r < arities_.size(); ++r) {
            const int count = random_.between(0, 6);
            for (int f = 0; f < count; ++f) {
                std::vector<std::string> args;
                for (std::size_t a = 0; a < arities_[r]; ++a)
                    args.push_back(random_.pick(constants_));
                const std::string fact = name_of(r) + "(" + join(args, ", ") + ")";
                facts.push_back(negation(30) + fact);
                if (random_.percent(12) && !positive_) {
                    facts.push_back(random_.pick(NEGATIONS) + fact);
                }
            }
        }
        if (facts.empty())
            facts.push_back("p(" + join(std::vector<std::string>(arities_[0], "a"), ", ") + ")");
        std::string text;
        for (const std::string& fact : facts) text += "    " + fact + ".\n";
        return text;
    }

    // A literal of m with at least one constant, mostly.
    std::string query_literal() {
        const std::size_t relation = random_.below(arities_.size());
        std::vector<std::string> args;
        for (std::size_t a = 0; a < arities_[relation]; ++a) {
            args.push_back(random_.percent(45) ? random_.pick(constants_)
                                               : random_.pick(LITERAL_VARIABLES));
        }
        if (random_.percent(85)) args[random_.below(args.size())] = random_.pick(constants_);
        if (random_.percent(3)) args[0] = "zz";  // a constant no program mentions
        return "m." + name_of(relation) + "(" + join(args, ", ") + ")";
    }

    std::string query() {
        switch (random_.weighted({60, 15, 15, 10})) {
            case 0:
                return negation(20) + query_literal();
            case 1:
                return query_literal() + " in {" + random_.pick(TRUTH_VALUES) + ", " +
                       random_.pick(TRUTH_VALUES) + "}";
            case 2:
                return query_literal() + ", " + query_literal();
            default:
                return query_literal() + " -> " + negation(50) + query_literal();
        }
    }

    Random random_;
    bool positive_ = false;
    std::vector<std::string> constants_;
    std::vector<std::size_t> arities_;
};

}  // namespace

GeneratedCase generate_closed_case(std::uint32_t seed) {
    GeneratedCase result = ClosedGenerator(seed).generate();
    result.seed = seed;
    return result;
}

GeneratedCase generate_case(std::uint32_t seed) {
    GeneratedCase result = Generator(seed).generate();
    result.seed = seed;
    return result;
}

}  // namespace Morvel::testing
