// Belief-world paths: reading their written form back into trees.
#include "model/AsExpr.h"

#include <gtest/gtest.h>

#include <string>

namespace Morvel {
namespace {

// The written form a tree was made from: a leaf's name, or "<" left "," right ">".
std::string written(const AsExpr* node) {
    // A null operand is written as "?" so a missing child stays visible in the string; a truncated
    // path instead yields an empty-named leaf, which is written as nothing.
    if (node == nullptr) return "?";
    if (!node->is_as) return node->world_name;
    return "<" + written(node->left_operand) + "," + written(node->right_operand) + ">";
}

TEST(AsExpr, PlainNameIsALeafAndTheWholeTextIsRead) {
    std::size_t position = 0;
    auto tree = parse_asExpr("a", position);
    ASSERT_NE(tree, nullptr);
    EXPECT_FALSE(tree->is_as);
    EXPECT_EQ(tree->world_name, "a");
    EXPECT_EQ(tree->left_operand, nullptr);
    EXPECT_EQ(tree->right_operand, nullptr);
    // The position ends one past the last character read, so after the one-letter name "a" it is
    // 1.
    EXPECT_EQ(position, 1u);
}

TEST(AsExpr, LeftGroupedPathReadsBackAsWritten) {
    std::size_t position = 0;
    auto tree = parse_asExpr("<<w1,w2>,w3>", position);
    ASSERT_TRUE(tree->is_as);
    EXPECT_TRUE(tree->world_name.empty());
    ASSERT_TRUE(tree->left_operand->is_as);
    EXPECT_EQ(tree->left_operand->left_operand->world_name, "w1");
    EXPECT_EQ(tree->left_operand->right_operand->world_name, "w2");
    EXPECT_FALSE(tree->right_operand->is_as);
    EXPECT_EQ(tree->right_operand->world_name, "w3");
    // 12 is the full length of "<<w1,w2>,w3>", so for this left-grouped form the outer ">" is
    // consumed as well.
    EXPECT_EQ(position, 12u);
}

TEST(AsExpr, RightNestedPathLeavesTheOuterClosingBracketUnread) {
    std::size_t position = 0;
    auto tree = parse_asExpr("<w1,<w2,w3>>", position);
    EXPECT_EQ(tree->left_operand->world_name, "w1");
    ASSERT_TRUE(tree->right_operand->is_as);
    EXPECT_EQ(tree->right_operand->left_operand->world_name, "w2");
    EXPECT_EQ(tree->right_operand->right_operand->world_name, "w3");
    // The text is 12 characters long, but reading stops at 11, so the final ">" of this
    // right-nested form is left to the caller.
    EXPECT_EQ(position, 11u);
}

TEST(AsExpr, WrittenFormsRoundTrip) {
    for (const std::string path :
         {"world", "<a,b>", "<<<a,b>,c>,d>", "<a,<b,<c,d>>>", "<<a,b>,<c,d>>", "<a_1,<b,c>>"}) {
        std::size_t position = 0;
        // Each path is parsed from position 0 and written back, so equality shows that grouping
        // and names with "_" or digits survive unchanged.
        EXPECT_EQ(written(parse_asExpr(path, position).get()), path);
    }
}

TEST(AsExpr, LeafEndsAtTheNextCommaWithoutConsumingIt) {
    std::size_t position = 2;
    // Starting at index 2 reads only "y", and the position stops on the comma at index 3.
    auto leaf = parse_asExpr("x,y,z", position);
    EXPECT_EQ(leaf->world_name, "y");
    EXPECT_EQ(position, 3u);
}

TEST(AsExpr, TruncatedPathStillYieldsATree) {
    std::size_t position = 0;
    auto tree = parse_asExpr("<a", position);
    // The missing right side becomes a leaf with an empty name, written as nothing between "," and
    // ">", and the position ends at the text's length of 2.
    EXPECT_EQ(written(tree.get()), "<a,>");
    EXPECT_EQ(position, 2u);
}

TEST(AsExpr, ConstructorsMakeAsNodesAndLeaves) {
    AsExpr node;
    EXPECT_TRUE(node.is_as);
    EXPECT_TRUE(node.world_name.empty());
    AsExpr leaf("w");
    EXPECT_FALSE(leaf.is_as);
    EXPECT_EQ(leaf.world_name, "w");
}

}  // namespace
}  // namespace Morvel
