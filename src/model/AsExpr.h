// AsExpr: the tree of a belief-world path (w1 as w2 ...), and the reader of its written form.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace Morvel {

/// A leaf names one world; an as-node combines its left operand as its right operand.
class AsExpr {
  public:
    /// An as-node without operands yet.
    AsExpr() = default;
    /// A leaf for the named world.
    explicit AsExpr(std::string world);
    AsExpr(const AsExpr&) = delete;
    AsExpr& operator=(const AsExpr&) = delete;
    ~AsExpr();

    AsExpr* left_operand = nullptr;   // owned; null in a leaf
    AsExpr* right_operand = nullptr;  // owned; null in a leaf
    std::string world_name;           // empty in an as-node
    bool is_as = true;
};

/// Reads a path written as a world name or "<" left "," right ">" starting at position, and
/// advances position past what it read. The closing ">" of a node is consumed only by the leaf
/// that ends its right operand, so a right-nested path leaves its outer ">" unread.
std::unique_ptr<AsExpr> parse_asExpr(const std::string& text, std::size_t& position);

}  // namespace Morvel
