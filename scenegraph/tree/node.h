// tree::Node<T>: a small owning tree of uniquely named children, each holding one payload value.
//
// What it is for: the scene's display list (a Node<sceno::DisplayListItem> root inside sceno::Scene). Scenes
// build their hierarchy once with addNode, find nodes by name with getNode (one call per level: there is no
// path syntax), and the scene's draw walks the whole tree once a frame with visit. What it does not do: it
// knows nothing about rendering, keeps no parent pointers, stores no node names (a name is only the key under
// which the parent holds a child) and has no way to remove a node. Ownership: every child is owned by its
// parent; destroying a node destroys its whole subtree. The payload is public and changed in place by whoever
// holds the node.
#pragma once

#include <functional>
#include <memory>
#include <stack>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace tree {

template <typename T>
class Node {
  public:
    std::unordered_map<std::string, std::unique_ptr<Node<T>>> children;
    T value;

    explicit Node(T value) : value(std::move(value)) {}

    // Adds a leaf under name. A name already taken keeps its existing child (and subtree); the new payload is
    // dropped, so building a hierarchy twice is harmless.
    void addNode(std::string name, T value) {
        children.try_emplace(std::move(name), std::make_unique<Node<T>>(std::move(value)));
    }

    // The direct child registered under exactly name. Throws std::out_of_range when there is none; never
    // null.
    Node<T>* getNode(std::string_view const& name) { return children.at(std::string(name)).get(); }

    // Calls f(parent, node) for every node of this subtree, this node first with a null parent. Every node
    // comes after its parent and before its descendants, and a subtree is finished before the next sibling
    // starts; sibling order is the map's. f may change payloads but must not add or remove children
    // meanwhile. The walk keeps its own stack, so deep trees do not grow the call stack.
    void visit(std::function<void(Node<T>*, Node<T>*)> f) {
        if (!f) {
            throw std::bad_function_call();
        }
        f(nullptr, this);
        using Position = typename std::unordered_map<std::string, std::unique_ptr<Node<T>>>::iterator;
        std::stack<std::pair<Node<T>*, Position>> pending;
        pending.emplace(this, children.begin());
        while (!pending.empty()) {
            auto& [parent, position] = pending.top();
            if (position == parent->children.end()) {
                pending.pop();
                continue;
            }
            Node<T>* child = position->second.get();
            f(parent, child);
            ++position;
            // The reference into the top entry is not used after this push, which may move the stack's
            // storage.
            if (!child->children.empty()) {
                pending.emplace(child, child->children.begin());
            }
        }
    }
};

}  // namespace tree
