/*
 * Loads XML text into a pugixml tree, turns a parse failure into a readable position, and walks
 * the tree for callers. Both walks use pugixml's own traversal with a small adapter that passes on
 * elements and steps over other nodes.
 */
#include "engine/xml/XmlDocument.h"

#include <algorithm>

namespace engine {

bool XmlDocument::Parse(std::string_view text, bool keepPartial) {
  error_.clear();
  errorLine_ = errorColumn_ = errorOffset_ = 0;
  // load_buffer works on its own copy, so `text` need not outlive the call.
  const pugi::xml_parse_result result = doc_.load_buffer(text.data(), text.size(), pugi::parse_default);
  if (result) return true;

  // pugixml leaves the nodes read before the fault in the tree, so they are dropped unless the
  // caller asked for them.
  if (!keepPartial) doc_.reset();
  errorOffset_ = static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, result.offset));
  errorOffset_ = std::min(errorOffset_, text.size());
  const std::string_view before = text.substr(0, errorOffset_);
  errorLine_ = 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
  const auto lineStart = before.rfind('\n');
  errorColumn_ = 1 + errorOffset_ - (lineStart == std::string_view::npos ? 0 : lineStart + 1);
  error_ = "line " + std::to_string(errorLine_) + ", column " + std::to_string(errorColumn_) + " (offset " +
           std::to_string(errorOffset_) + "): " + result.description();
  return false;
}

void XmlDocument::ForEachElement(const std::function<void(const XmlElement&)>& visit) const {
  struct Walker : pugi::xml_tree_walker {
    const std::function<void(const XmlElement&)>* visit;
    bool for_each(pugi::xml_node& node) override {
      if (node.type() == pugi::node_element) (*visit)(XmlElement(node));
      return true;
    }
  } walker;
  walker.visit = &visit;
  pugi::xml_node top = doc_;  // a handle; walking does not change the document
  top.traverse(walker);
}

void XmlDocument::WalkElements(const std::function<bool(const XmlElement&, int depth)>& visit) const {
  struct Walker : pugi::xml_tree_walker {
    const std::function<bool(const XmlElement&, int)>* visit;
    bool for_each(pugi::xml_node& node) override {
      // pugixml gives the top-level nodes depth 0, hence the + 1. Nodes that are not elements
      // answer true so that the walk goes on past them.
      return node.type() != pugi::node_element || (*visit)(XmlElement(node), depth() + 1);
    }
  } walker;
  walker.visit = &visit;
  pugi::xml_node top = doc_;
  top.traverse(walker);
}

}  // namespace engine
