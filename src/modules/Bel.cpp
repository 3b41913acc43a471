// Bel: answering belief literals.
#include "modules/Bel.h"

#include "model/AsExpr.h"
#include "model/Fact.h"
#include "reasoning/ModuleGeneric.h"
#include "reasoning/Result.h"

namespace Morvel {

// The name "BEL" set here is the same module name that ask_for_result accepts on a fact; the
// module list stays owned by the caller.
Bel::Bel(VariableSpace* variable_space, std::vector<ModuleGeneric*>* modules)
    : ModuleInternal(variable_space), modules_(modules) {
    name_ = "BEL";
}

namespace {

// Linear search that returns the first module whose name matches. A null list yields null, so a
// Bel without a module list answers every literal with an empty Result.
ModuleGeneric* find_world(const std::vector<ModuleGeneric*>* modules, const std::string& name) {
    if (modules == nullptr) return nullptr;
    for (ModuleGeneric* module : *modules) {
        if (module->get_name() == name) return module;
    }
    return nullptr;
}

Result evaluate_in(ModuleGeneric* world, Expression* expression, bool bel_free) {
    return bel_free ? world->evaluate_expression_bf(expression)
                    : world->evaluate_expression(expression);
}

}  // namespace

// Relation text without '<' names a single world, which is asked directly. Otherwise the text is
// parsed as an as-expression, and its constraints must hold before the path is followed. A missing
// world or a failed check gives a default Result.
Result Bel::ask_for_result(Fact* fact) {
    if (fact->get_module() != "BEL") return Result();
    const bool bel_free = fact->is_bel_free_query();
    const std::string& text = fact->get_relation();
    if (text.find('<') == std::string::npos) {
        ModuleGeneric* world = find_world(modules_, text);
        if (world == nullptr) return Result();
        return evaluate_in(world, fact->get_bel_params(), bel_free);
    }
    std::size_t position = 0;
    // Parsing starts at the beginning of the relation text.
    const std::unique_ptr<AsExpr> tree = parse_asExpr(text, position);
    if (!check_bel_constraints(tree.get(), modules_, true, true)) return Result();
    return ask_for_result_as(tree.get(), fact, modules_, bel_free);
}

// The right operand is asked first, and the left one only as a fallback. For example, if the right
// world's valuation is all unknown, the left world's answer is returned even when it is also all
// unknown.
Result ask_for_result_as(const AsExpr* node, Fact* fact, std::vector<ModuleGeneric*>* modules,
                         bool bel_free) {
    if (node == nullptr) return Result();
    if (node->is_as) {
        Result right = ask_for_result_as(node->right_operand, fact, modules, bel_free);
        if (!right.get_valuation().is_all_unknown()) return right;
        return ask_for_result_as(node->left_operand, fact, modules, bel_free);
    }
    ModuleGeneric* world = find_world(modules, node->world_name);
    if (world == nullptr) return Result();
    // The path's constraints were checked before it was followed. The flag is put back as it
    // was, not cleared: a world asked from inside its own constraint check must stay guarded,
    // or the check would start over and recurse without end.
    const bool was_disabled = world->constraints_disabled();
    world->set_disable_constraints(true);
    // The destructor restores the flag even when the evaluation throws.
    struct RestoreOnExit {
        ModuleGeneric* world;
        bool was_disabled;
        ~RestoreOnExit() { world->set_disable_constraints(was_disabled); }
    } restore_on_exit{world, was_disabled};
    return evaluate_in(world, fact->get_bel_params(), bel_free);
}

// The left operand is checked with hard constraints only. The right operand inherits soft, so a
// top-level call with soft set checks soft constraints only at the rightmost leaf. Because &&
// short-circuits, the right side is not checked once the left side fails.
bool check_bel_constraints(const AsExpr* node, std::vector<ModuleGeneric*>* modules, bool hard,
                           bool soft) {
    if (node == nullptr) return false;
    if (node->is_as) {
        return check_bel_constraints(node->left_operand, modules, true, false) &&
               check_bel_constraints(node->right_operand, modules, true, soft);
    }
    ModuleGeneric* world = find_world(modules, node->world_name);
    return world != nullptr && world->check_constraints_local(hard, soft);
}

std::vector<std::string> Bel::get_references(Fact* fact) {
    const std::string& text = fact->get_relation();
    // A plain world name references only itself.
    if (text.find('<') == std::string::npos) return {text};
    std::size_t position = 0;
    const std::unique_ptr<AsExpr> tree = parse_asExpr(text, position);
    std::vector<std::string> names;
    ask_for_ids(tree.get(), &names);
    return names;
}

// A node that is not an as-node is a leaf. An in-order walk therefore lists the leaves' world
// names from left to right.
void ask_for_ids(const AsExpr* node, std::vector<std::string>* names) {
    if (node == nullptr) return;
    if (!node->is_as) {
        names->push_back(node->world_name);
        return;
    }
    ask_for_ids(node->left_operand, names);
    ask_for_ids(node->right_operand, names);
}

}  // namespace Morvel
