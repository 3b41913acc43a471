// Checker: the dependency graph of a program's modules, its cycles and the reasoning order.
#include "checker/Checker.h"

#include <deque>
#include <map>
#include <set>

#include "base/Exception.h"
#include "frontend/Program.h"
#include "model/Constraints.h"
#include "model/Expression.h"
#include "model/Fact.h"
#include "model/Rule.h"
#include "modules/ModuleBelief.h"
#include "modules/ModuleGroup.h"
#include "reasoning/ModuleGeneric.h"
#include "reasoning/ModuleLocal.h"

namespace Morvel {

// Nodes are the program's local, group and belief modules, keyed by declaration position so that
// modules ready in the same wave keep their declaration order.
struct Checker::DependencyGraph {
    // Position of a module to the positions of the modules it uses.
    std::map<std::size_t, std::set<std::size_t>> table;
    // Position of a module to the positions of the modules that use it, so that releasing a
    // module visits only its users.
    std::map<std::size_t, std::set<std::size_t>> users;

    void add_edge(std::size_t from, std::size_t to) {
        table[from].insert(to);
        users[to].insert(from);
    }

    // The positions in reasoning order: each after every module it uses. Released nodes leave
    // the table, so that what stays lies on a cycle or uses a module that does.
    std::vector<std::size_t> release_order();
};

std::vector<std::size_t> Checker::DependencyGraph::release_order() {
    // Breadth-first: first every module without dependencies, then those they release, wave by
    // wave, each wave in table order.
    std::deque<std::size_t> ready;
    for (const auto& [position, used] : table) {
        if (used.empty()) ready.push_back(position);
    }
    std::vector<std::size_t> order;
    while (!ready.empty()) {
        const std::size_t released = ready.front();
        ready.pop_front();
        const auto released_users = users.find(released);
        if (released_users != users.end()) {
            for (const std::size_t user : released_users->second) {
                const auto node = table.find(user);
                if (node == table.end()) continue;
                if (node->second.erase(released) != 0 && node->second.empty()) {
                    ready.push_back(user);
                }
            }
        }
        order.push_back(released);
        table.erase(released);
    }
    return order;
}

namespace {

bool is_reasoning_module(const ModuleGeneric* module) {
    const int type = module->get_module_type();
    return type == MODULE_LOCAL_T || type == MODULE_GROUP_T || type == MODULE_BELIEF_T;
}

}  // namespace

void Checker::check_cycles() {
    const std::vector<ModuleGeneric*>& modules = *program_->get_modules();
    DependencyGraph graph;
    for (std::size_t position = 0; position < modules.size(); ++position) {
        if (is_reasoning_module(modules[position])) {
            add_module_to_graph(modules[position], position, graph);
        }
    }
    const std::vector<std::size_t> released = graph.release_order();
    if (!graph.table.empty()) {
        std::string names;
        for (const auto& node : graph.table) names += modules[node.first]->get_name() + " ";
        throw new Exception("Cycle in module calls (" + names + "are in cycles)!\n");
    }
    auto order = std::make_unique<std::vector<ModuleGeneric*>>();
    for (const std::size_t position : released) order->push_back(modules[position]);
    program_->set_order(order.release());
}

void Checker::add_module_to_graph(ModuleGeneric* module, std::size_t position,
                                  DependencyGraph& graph) {
    graph.table[position];
    switch (module->get_module_type()) {
        case MODULE_GROUP_T:
            for (const std::string& member : *static_cast<ModuleGroup*>(module)->get_members()) {
                // A missing member has already been reported by the member check.
                const ModuleGeneric* found = find_module(member, false);
                if (found != nullptr) add_dependency(graph, position, found, true);
            }
            break;
        case MODULE_BELIEF_T:
            for (const std::string& world : *static_cast<ModuleBelief*>(module)->get_members()) {
                const ModuleGeneric* found = find_module(world, false);
                if (found == nullptr) {
                    throw new Exception("Module " + world + " from " + module->get_name() +
                                        "'s members list does not exist!\n");
                }
                add_dependency(graph, position, found, false);
            }
            add_all_constraints_to_graph(module, position, graph);
            break;
        default:
            add_all_constraints_to_graph(module, position, graph);
            add_rules_to_graph(static_cast<ModuleLocal*>(module), position, graph);
            break;
    }
}

void Checker::add_all_constraints_to_graph(ModuleGeneric* module, std::size_t position,
                                           DependencyGraph& graph) {
    const Constraints* constraints = module->get_constraints();
    if (constraints == nullptr) return;
    add_constraints_to_graph(position, "soft", constraints->get_soft_constraints(), graph);
    add_constraints_to_graph(position, "hard", constraints->get_hard_constraints(), graph);
}

void Checker::add_dependency(DependencyGraph& graph, std::size_t from, const ModuleGeneric* used,
                             bool allow_self) const {
    // Loaded and built-in modules have reasoned already, so only the program's own local, group
    // and belief modules are dependencies.
    const long position = program_position(used);
    if (position < 0 || !is_reasoning_module(used)) return;
    const auto to = static_cast<std::size_t>(position);
    if (to == from && !allow_self) return;
    graph.add_edge(from, to);
}

void Checker::add_rules_to_graph(ModuleLocal* module, std::size_t position,
                                 DependencyGraph& graph) {
    for (const Rule* rule : *module->get_rules()) {
        for (const std::vector<Fact*>* branch : *rule->get_body()) {
            for (Fact* literal : *branch) {
                ModuleGeneric* found = find_module(literal->get_module(), false);
                // An unknown module has already been reported by the rule check.
                if (found == nullptr) continue;
                if (found->get_name() != "BEL") {
                    add_dependency(graph, position, found, false);
                    continue;
                }
                for (const std::string& world : found->get_references(literal)) {
                    add_dependency(graph, position, require_module(world, false), false);
                }
            }
        }
    }
}

void Checker::add_constraints_to_graph(std::size_t module, const std::string& kind,
                                       const std::vector<Expression*>* expressions,
                                       DependencyGraph& graph) {
    if (expressions == nullptr) return;
    for (const Expression* expression : *expressions) {
        add_constraints_to_graph_recursive(expression, module, kind, graph);
    }
}

void Checker::add_constraints_to_graph_recursive(const Expression* expression, std::size_t module,
                                                 const std::string& kind, DependencyGraph& graph) {
    if (expression == nullptr) return;
    switch (expression->get_type()) {
        case NEGATION_EXPR:
            add_constraints_to_graph_recursive(expression->get_left_expression(), module, kind,
                                               graph);
            break;
        case QUANTIFIED_EXPR:
            add_constraints_to_graph_recursive(expression->get_quantified_entry()->get_body(),
                                               module, kind, graph);
            break;
        case TERM_EXPR: {
            const std::string& named = expression->get_term()->get_module();
            const ModuleGeneric* found = find_module(named, false);
            if (found == nullptr) {
                throw new Exception("Module '" + named + "' used in " + kind + " of module '" +
                                    (*program_->get_modules())[module]->get_name() +
                                    "' does not exist!\n");
            }
            add_dependency(graph, module, found, false);
            break;
        }
        case AND_EXPR:
        case OR_EXPR:
        case IMPLICATION_EXPR:
            add_constraints_to_graph_recursive(expression->get_left_expression(), module, kind,
                                               graph);
            add_constraints_to_graph_recursive(expression->get_right_expression(), module, kind,
                                               graph);
            break;
        default:
            break;  // compositions of actions use no module
    }
}

}  // namespace Morvel
