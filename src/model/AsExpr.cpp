// Belief-world path trees and their reader.
#include "model/AsExpr.h"

#include <utility>

namespace Morvel {

AsExpr::AsExpr(std::string world) : world_name(std::move(world)), is_as(false) {}

AsExpr::~AsExpr() {
    delete left_operand;
    delete right_operand;
}

std::unique_ptr<AsExpr> parse_asExpr(const std::string& text, std::size_t& position) {
    if (position < text.size() && text[position] == '<') {
        auto node = std::make_unique<AsExpr>();
        ++position;
        node->left_operand = parse_asExpr(text, position).release();
        ++position;  // the separating comma
        node->right_operand = parse_asExpr(text, position).release();
        return node;
    }
    if (position >= text.size()) {
        // Only a malformed path runs out here; an empty leaf keeps the reader total.
        position = text.size();
        return std::make_unique<AsExpr>(std::string());
    }
    const std::size_t end = text.find_first_of(",>", position);
    if (end == std::string::npos) {
        auto leaf = std::make_unique<AsExpr>(text.substr(position));
        position = text.size();
        return leaf;
    }
    auto leaf = std::make_unique<AsExpr>(text.substr(position, end - position));
    position = end;
    if (text[end] == '>') ++position;
    return leaf;
}

}  // namespace Morvel
