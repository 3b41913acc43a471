// Bel: answering belief literals.
#include "modules/Bel.h"

#include "model/AsExpr.h"
#include "model/Fact.h"
#include "reasoning/Result.h"

namespace Morvel {

Bel::Bel(VariableSpace* variable_space, std::vector<ModuleGeneric*>* modules)
    : ModuleInternal(variable_space), modules_(modules) {
    name_ = "BEL";
}

Result Bel::ask_for_result(Fact*) {
    return Result();
}

std::vector<std::string> Bel::get_references(Fact* fact) {
    const std::string& text = fact->get_relation();
    if (text.find('<') == std::string::npos) return {text};
    std::size_t position = 0;
    const std::unique_ptr<AsExpr> tree = parse_asExpr(text, position);
    std::vector<std::string> names;
    ask_for_ids(tree.get(), &names);
    return names;
}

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
