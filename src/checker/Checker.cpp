// Checker: the program-level sequence, module lookups, and the checks of whole modules, their
// domains, relations and members.
#include "checker/Checker.h"

#include <unordered_set>
#include <utility>

#include "base/Exception.h"
#include "frontend/Program.h"
#include "model/AsExpr.h"
#include "model/Constraints.h"
#include "model/Domain.h"
#include "model/Fact.h"
#include "model/Relation.h"
#include "modules/ModuleBelief.h"
#include "modules/ModuleGroup.h"
#include "planning/ModuleAction.h"
#include "planning/ModuleProblem.h"
#include "reasoning/ModuleGeneric.h"
#include "reasoning/ModuleLocal.h"

namespace Morvel {

// The loaded modules are borrowed and may be null. The lookup index and IndexScope then skip them.
Checker::Checker(std::vector<ModuleGeneric*>* modules) : modules_(modules) {}

Checker::~Checker() = default;

// Builds the three lookup maps only when no index exists. Nested calls, such as
// get_pointer_to_module during check, reuse the outer index. Only the scope that built it (built_)
// drops it on destruction.
Checker::IndexScope::IndexScope(Checker& checker) : checker_(checker), built_(false) {
    if (checker_.index_) return;
    auto index = std::make_unique<LookupIndex>();
    if (checker_.modules_ != nullptr) {
        for (ModuleGeneric* module : *checker_.modules_) {
            // emplace keeps the first module of a name, so the earliest loaded module answers a
            // lookup.
            index->loaded.emplace(module->get_name(), module);
            if (module->get_module_type() != MODULE_LOCAL_T) {
                index->loaded_not_local.emplace(module->get_name(), module);
            }
        }
    }
    if (checker_.program_ != nullptr) {
        const std::vector<ModuleGeneric*>& modules = *checker_.program_->get_modules();
        for (std::size_t position = 0; position < modules.size(); ++position) {
            // Maps a name to its position in the program. For a duplicated name the first position
            // stays until check rejects the program.
            index->program.emplace(modules[position]->get_name(), position);
        }
    }
    checker_.index_ = std::move(index);
    built_ = true;
}

Checker::IndexScope::~IndexScope() {
    if (built_) checker_.index_.reset();
}

// Usable outside check: builds a temporary index when none exists. Raises "Cannot find module"
// when nothing matches.
ModuleGeneric* Checker::get_pointer_to_module(const std::string& name, bool graph_lookup) {
    IndexScope scope(*this);
    return require_module(name, graph_lookup);
}

// Needs an index from an IndexScope. Program modules shadow loaded ones of the same name.
// graph_lookup hides loaded local modules but not the program's own.
ModuleGeneric* Checker::find_module(const std::string& name, bool graph_lookup) const {
    const auto in_program = index_->program.find(name);
    if (in_program != index_->program.end()) return (*program_->get_modules())[in_program->second];
    const auto& loaded = graph_lookup ? index_->loaded_not_local : index_->loaded;
    const auto found = loaded.find(name);
    return found != loaded.end() ? found->second : nullptr;
}

ModuleGeneric* Checker::require_module(const std::string& name, bool graph_lookup) const {
    if (ModuleGeneric* module = find_module(name, graph_lookup)) return module;
    throw new Exception("Cannot find module " + name + "!\n");
}

// Returns -1 without a program or when the name is not in it. It also returns -1 when that name
// belongs to a different object, such as a loaded module with the same name, because pointers are
// compared.
long Checker::program_position(const ModuleGeneric* module) const {
    if (program_ == nullptr) return -1;
    const auto found = index_->program.find(module->get_name());
    if (found == index_->program.end()) return -1;
    if ((*program_->get_modules())[found->second] != module) return -1;
    return static_cast<long>(found->second);
}

void Checker::check(Program* program) {
    // The caller deletes a failed program, so neither it nor anything derived from it may stay
    // behind, whether the check ends normally or by raising.
    struct Reset {
        Checker& checker;
        ~Reset() {
            checker.program_ = nullptr;
            checker.action_names_.clear();
        }
    } reset{*this};
    // program_ must be set before the IndexScope is built so that the index includes the program's
    // modules. Reset is destroyed after the scope.
    program_ = program;
    action_names_.clear();
    IndexScope scope(*this);

    std::vector<ModuleGeneric*>* modules = program->get_modules();
    // Loaded modules followed by the program's. Beliefs get this list before any check, so members
    // declared in the same program resolve.
    visible_modules_.clear();
    if (modules_ != nullptr) visible_modules_ = *modules_;
    visible_modules_.insert(visible_modules_.end(), modules->begin(), modules->end());
    for (ModuleGeneric* module : *modules) {
        if (module->get_module_type() == MODULE_BELIEF_T) module->set_modules(&visible_modules_);
    }

    std::unordered_set<std::string> seen;
    for (ModuleGeneric* module : *modules) {
        const std::string name = module->get_name();
        // One pass finds duplicates and collects action names in declaration order. A problem
        // declared before its actions still sees them all.
        if (!seen.insert(name).second) {
            throw new Exception("Module " + name + " declared more than once in program!\n");
        }
        if (module->get_module_type() == MODULE_ACTION_T) action_names_.push_back(name);
    }

    for (ModuleGeneric* module : *modules) {
        switch (module->get_module_type()) {
            case MODULE_LOCAL_T:
                check_module(static_cast<ModuleLocal*>(module));
                break;
            case MODULE_GROUP_T:
                check_module(static_cast<ModuleGroup*>(module));
                break;
            case MODULE_BELIEF_T:
                check_module(static_cast<ModuleBelief*>(module));
                break;
            case MODULE_PROBLEM_T: {
                auto* problem = static_cast<ModuleProblem*>(module);
                // A problem naming no actions gets every action declared in this program, not the
                // loaded ones.
                if (problem->get_actions()->empty()) {
                    problem->replace_actions(new std::vector<std::string>(action_names_));
                }
                check_module(problem);
                break;
            }
            default:
                break;  // actions are checked with every problem that uses them
        }
    }

    // Runs after every module has passed its own checks.
    check_cycles();
}

// Compares against loaded modules only, local ones included. Duplicates within the program are
// caught in check.
void Checker::check_not_loaded(const std::string& name) const {
    if (index_->loaded.count(name) != 0) {
        throw new Exception("Module " + name + " already declared in interpreter!\n");
    }
}

// The order matters. Domains and relations are checked first, then add_domain_facts turns each
// domain into a one-place relation, and only then are rules and facts checked. A rule may
// therefore use place(X) in a module with the domain place.
void Checker::check_module(ModuleLocal* module) {
    const std::string name = module->get_name();
    check_not_loaded(name);

    std::vector<Domain*>* domains = module->get_domains();
    NameCounts domain_counts;
    // All names are counted before any check, so the first domain of a duplicated name already
    // raises.
    for (const Domain* domain : *domains) ++domain_counts[domain->get_name()];
    for (const Domain* domain : *domains) check_domain(name, domain, domain_counts, false);

    NameCounts relation_counts;
    for (const Relation* relation : *module->get_relations()) {
        ++relation_counts[relation->get_name()];
    }
    for (const Relation* relation : *module->get_relations()) {
        check_relation(name, relation, relation_counts);
    }

    add_domain_facts(module);

    for (const Rule* rule : *module->get_rules()) check_rule(module, rule, name, nullptr);
    for (const FactList::Row fact : module->get_facts()) {
        check_fact(module, FactList::fact(fact, name).get());
    }

    // A module without constraints skips these checks.
    if (const Constraints* constraints = module->get_constraints()) {
        check_constraints(name, "soft constraint", constraints->get_soft_constraints(), domains);
        check_constraints(name, "hard constraint", constraints->get_hard_constraints(), domains);
    }
}

void Checker::check_module(ModuleGroup* module) {
    const std::string name = module->get_name();
    check_not_loaded(name);

    NameCounts relation_counts;
    for (const Relation* relation : *module->get_relations()) {
        ++relation_counts[relation->get_name()];
    }
    for (const Relation* relation : *module->get_relations()) {
        check_relation(name, relation, relation_counts);
    }

    // Each member must exist, as a program or loaded module of any kind, and must define every
    // relation of the group.
    for (const std::string& member : *module->get_members()) check_members(module, member);
}

void Checker::check_module(ModuleBelief* module) {
    module->set_modules(&visible_modules_);
    const std::string name = module->get_name();
    check_not_loaded(name);

    std::vector<Domain*>* domains = module->get_domains();
    NameCounts domain_counts;
    for (const Domain* domain : *domains) ++domain_counts[domain->get_name()];
    for (const Domain* domain : *domains) check_domain(name, domain, domain_counts, true);

    // Built-in modules are allowed as members. Any other module that is not local raises.
    for (const ModuleGeneric* member : *module->get_member_modules()) {
        // Every belief has the built-in modules among its members, to answer their literals.
        const int type = member->get_module_type();
        if (type == MODULE_INTERNAL_T || type == MODULE_EXTERNAL_T || type == MODULE_BEL_T)
            continue;
        if (type != MODULE_LOCAL_T) {
            throw new Exception("Member module " + member->get_name() + " of belief " + name +
                                " is not a pure Vesk module (a local module)!\n");
        }
    }

    if (const Constraints* constraints = module->get_constraints()) {
        check_constraints(name, "soft constraint", constraints->get_soft_constraints(), domains);
        check_constraints(name, "hard constraint", constraints->get_hard_constraints(), domains);
    }
}

void Checker::check_module(ModuleProblem* module) {
    const std::string problem = module->get_name();
    // Each action is checked once per environment. Two beliefs and three actions make six action
    // checks.
    for (const std::string& environment_name : *module->get_beliefs()) {
        ModuleGeneric* environment = find_module(environment_name, false);
        if (environment == nullptr) {
            throw new Exception("Belief module '" + environment_name + "' used in problem '" +
                                problem + "' does not exist!\n");
        }
        const int type = environment->get_module_type();
        if (type == MODULE_ACTION_T || type == MODULE_PROBLEM_T) {
            throw new Exception("Module '" + environment_name +
                                "' used as planning environment in problem '" + problem +
                                "' is not a query-able module (actions and problems cannot be "
                                "queried)!\n");
        }
        // The environment is recorded on the problem before its actions are checked against it.
        module->add_belief_module(environment);
        for (const std::string& action : *module->get_actions()) {
            check_action(module, environment, action);
        }
    }
}

void Checker::check_action(ModuleProblem* problem, ModuleGeneric* environment,
                           const std::string& action_name) {
    // Not a graph lookup, so an action loaded earlier is found too.
    ModuleGeneric* found = find_module(action_name, false);
    if (found == nullptr) {
        throw new Exception("Action '" + action_name + "' used in problem '" + problem->get_name() +
                            "' does not exist!\n");
    }
    if (found->get_module_type() != MODULE_ACTION_T) {
        throw new Exception("Module '" + action_name + "' used as action in problem '" +
                            problem->get_name() + "' is not an action-type module!\n");
    }
    auto* action = static_cast<ModuleAction*>(found);

    // Variables typed by the preconditions keep their types in the add and remove rules.
    VariableTable table;
    // Preconditions are optional. When present, their check fills the table that the add and
    // remove rules read below.
    if (action->get_preconditions() != nullptr) {
        check_constraints_recursive(action->get_preconditions(), table, environment->get_name(),
                                    "'" + action_name + "' (action's preconditions)",
                                    index_domains(environment->get_domains()));
    }
    // Composite steps are checked against the same environment as the rest of the action.
    if (action->get_composite_expr() != nullptr) {
        check_composite(action->get_composite_expr(), action_name, environment);
    }
    const std::string place = action_name + " (action)";
    // Add rules first, then remove rules; an absent list is skipped. Errors name the place, for
    // example "drive (action)".
    for (const std::vector<Rule*>* rules : {action->get_add_rules(), action->get_remove_rules()}) {
        if (rules == nullptr) continue;
        for (const Rule* rule : *rules) check_rule(environment, rule, place, &table);
    }
}

void Checker::check_domain(const std::string& module, const Domain* domain,
                           const NameCounts& counts, bool belief) const {
    // Every domain name of the module is in counts, so at() finds it. Returns quietly unless the
    // name occurs twice or more.
    if (counts.at(domain->get_name()) < 2) return;
    throw new Exception("Domain " + domain->get_name() +
                        (belief ? " in belief module " : " in module ") + module +
                        " is declared more than one time!\n");
}

void Checker::check_relation(const std::string& module, const Relation* relation,
                             const NameCounts& counts) const {
    // Raises for a duplicated relation first, then for a parameter whose domain has type INVALID.
    if (counts.at(relation->get_name()) >= 2) {
        throw new Exception("Relation " + relation->get_name() + " in module " + module +
                            " is declared more than one time!\n");
    }
    for (const Domain* domain : *relation->get_params()) {
        if (domain->get_type() == INVALID) {
            throw new Exception("Unknown domain " + domain->get_name() + " in relation " +
                                relation->get_name() + " in module " + module + "!\n");
        }
    }
}

// Before adding a one-place relation per domain, rejects a domain whose name is already a relation
// of the module.
void Checker::add_domain_facts(ModuleLocal* module) {
    std::unordered_set<std::string> relation_names;
    for (const Relation* relation : *module->get_relations()) {
        relation_names.insert(relation->get_name());
    }
    for (const Domain* domain : *module->get_domains()) {
        if (relation_names.count(domain->get_name()) != 0) {
            throw new Exception(
                "Domain " + domain->get_name() + " in module " + module->get_name() +
                " has the same name as one of the relations in this module! Please use distinct "
                "names for relations and domains within one module.\n");
        }
        // The relation gets a new Domain with the same name and type, not the module's own Domain
        // object.
        auto* params = new std::vector<Domain*>{new Domain(domain->get_name(), domain->get_type())};
        module->add_relation(new Relation(domain->get_name(), params, module->get_name()));
        // Keeps the set in step with the relations just added.
        relation_names.insert(domain->get_name());
    }
}

void Checker::check_members(ModuleGroup* group, const std::string& member) {
    // A local module is accepted as a member here because graph_lookup is false.
    ModuleGeneric* module = require_module(member, false);
    for (const Relation* relation : *group->get_relations()) {
        try {
            module->get_relation(relation->get_name());
        } catch (Exception* raised) {
            raised->set(raised->get() + "Required by group " + group->get_name() + ".\n");
            throw raised;
        }
    }
}

// Unlike check_members, a null result is turned into the error here.
Relation* Checker::relation_of(ModuleGeneric* module, const std::string& name) {
    Relation* relation = module->get_relation(name);
    if (relation == nullptr) {
        throw new Exception("Relation " + name + " not found in module " + module->get_name() +
                            "!\n");
    }
    return relation;
}

// Text without '<' is a single world name. Anything else is parsed as an expression from position
// 0.
std::unique_ptr<AsExpr> Checker::worlds_of(const std::string& text) {
    if (text.find('<') == std::string::npos) return std::make_unique<AsExpr>(text);
    std::size_t position = 0;
    return parse_asExpr(text, position);
}

// Maps each domain name to the types declared under it, in declaration order. A repeated name
// keeps every type, and a null list gives an empty index.
Checker::DomainIndex Checker::index_domains(const std::vector<Domain*>* domains) {
    DomainIndex index;
    if (domains == nullptr) return index;
    for (const Domain* domain : *domains) index[domain->get_name()].push_back(domain->get_type());
    return index;
}

}  // namespace Morvel
