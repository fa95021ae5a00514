/*
 * Checks the named tree that the scene graph is built on: how nodes are added and found by name,
 * and the order in which visit reports them. The tests record each callback as a parent and node
 * pair and compare the record with the tree's own children. The order among siblings is left open,
 * and only the rule that parents come first and subtrees stay together is held.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tree/node.h"

namespace {

using Node = tree::Node<std::string>;

struct Visit {
    const Node* parent;
    const Node* node;
};

// The recorded pointers refer to nodes inside the tree, so the result is usable only while that
// tree lives.
std::vector<Visit> walk(Node& root) {
    std::vector<Visit> visits;
    root.visit([&](Node* parent, Node* node) { visits.push_back({parent, node}); });
    return visits;
}

// root
// ├── K ── N
// │   └── O ── P
// ├── M
// └── Q
struct SampleTree : testing::Test {
    Node root{"root"};
    SampleTree() {
        root.addNode("K", "K");
        root.addNode("M", "M");
        root.addNode("Q", "Q");
        root.getNode("K")->addNode("N", "N");
        root.getNode("K")->addNode("O", "O");
        root.getNode("K")->getNode("O")->addNode("P", "P");
    }
};

TEST(NodeVisit, LoneRootIsReportedOnceWithNullParent) {
    Node root("root");
    const auto visits = walk(root);
    ASSERT_EQ(visits.size(), 1u);
    EXPECT_EQ(visits[0].parent, nullptr);
    EXPECT_EQ(visits[0].node, &root);
}

TEST(NodeVisit, EmptyCallbackThrowsBadFunctionCall) {
    Node root("root");
    // The braces make an empty std::function, and calling one throws this exception. Even a tree
    // with a single node reaches the call.
    EXPECT_THROW(root.visit({}), std::bad_function_call);
}

TEST_F(SampleTree, WalkIsPreOrderWithEverySubtreeBeforeTheNextSibling) {
    const auto visits = walk(root);
    ASSERT_EQ(visits.size(), 7u);
    EXPECT_EQ(visits[0].parent, nullptr);
    EXPECT_EQ(visits[0].node, &root);

    std::map<const Node*, std::size_t> position;
    for (std::size_t i = 0; i < visits.size(); ++i) {
        // emplace reports false when the node is already in the map, which catches a node visited
        // twice.
        EXPECT_TRUE(position.emplace(visits[i].node, i).second)
            << "reported twice: " << visits[i].node->value;
    }
    // Every node is reported with its real parent, and the positions of each subtree form one unbroken run
    // starting at its root: a subtree is finished before the next sibling starts.
    std::function<std::vector<std::size_t>(Node&)> subtreePositions = [&](Node& node) {
        std::vector<std::size_t> positions{position.at(&node)};
        for (auto& [name, child] : node.children) {
            EXPECT_EQ(visits[position.at(child.get())].parent, &node) << name;
            const auto below = subtreePositions(*child);
            positions.insert(positions.end(), below.begin(), below.end());
        }
        // K with N, O and P has four positions, for example 1 to 4, and 4 - 1 + 1 = 4. If M were
        // reported in between, the highest would be 5 and the sum would no longer match.
        const auto [low, high] = std::minmax_element(positions.begin(), positions.end());
        EXPECT_EQ(*low, position.at(&node)) << node.value << " is not reported before its descendants";
        EXPECT_EQ(*high - *low + 1, positions.size()) << node.value << "'s subtree is interrupted";
        return positions;
    };
    subtreePositions(root);
}

TEST_F(SampleTree, ParentPayloadIsProcessedBeforeTheChildIsReported) {
    // Composing top-down in one pass, as the scene composes world transforms.
    root.visit([](Node* parent, Node* node) {
        if (parent != nullptr) {
            // P becomes "root/K/O/P" only if O was already rewritten when P is reported. A walk
            // from the bottom up would leave "O/P".
            node->value = parent->value + "/" + node->value;
        }
    });
    EXPECT_EQ(root.getNode("K")->getNode("O")->getNode("P")->value, "root/K/O/P");
    EXPECT_EQ(root.getNode("Q")->value, "root/Q");
}

TEST_F(SampleTree, DuplicateNameKeepsTheFirstChildAndItsSubtree) {
    root.addNode("K", "second K");
    EXPECT_EQ(root.children.size(), 3u);
    // The second payload is dropped without an exception, and K keeps N and O, so the walk still
    // counts seven nodes.
    EXPECT_EQ(root.getNode("K")->value, "K");
    EXPECT_EQ(root.getNode("K")->children.size(), 2u);
    EXPECT_EQ(walk(root).size(), 7u);
}

TEST_F(SampleTree, GetNodeFindsOnlyDirectChildrenByExactName) {
    // The names cover a path, a grandchild, a deeper descendant, another case, a trailing space
    // and the empty name. None of them is split, trimmed or searched for further down.
    for (const char* name : {"K/N", "N", "P", "k", "K ", ""}) {
        EXPECT_THROW(root.getNode(name), std::out_of_range) << '"' << name << '"';
    }
    EXPECT_EQ(root.getNode("K")->getNode("N")->value, "N");
}

TEST_F(SampleTree, SameNameUnderTwoParentsMakesTwoNodes) {
    root.getNode("M")->addNode("N", "other N");
    EXPECT_EQ(root.getNode("K")->getNode("N")->value, "N");
    EXPECT_EQ(root.getNode("M")->getNode("N")->value, "other N");
    EXPECT_EQ(walk(root).size(), 8u);
}

TEST_F(SampleTree, PayloadChangedThroughGetNodeIsSeenByTheNextWalk) {
    // getNode gives access to the stored node and not to a copy, so the assignment changes the
    // tree itself.
    root.getNode("K")->getNode("O")->value = "changed";
    bool seen = false;
    root.visit([&](Node*, Node* node) { seen = seen || node->value == "changed"; });
    EXPECT_TRUE(seen);
}

}  // namespace
