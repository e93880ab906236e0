/*
 * Reads names, text and child elements straight from the pugixml node the view wraps, changing
 * nothing in the tree.
 */
#include "engine/xml/XmlElement.h"

namespace engine {

// Splits at the first colon, so "a:b:c" gives "b:c". The result points into the document's own
// name string.
std::string_view XmlElement::localName() const {
  const std::string_view full = name();
  const auto colon = full.find(':');
  return colon == std::string_view::npos ? full : full.substr(colon + 1);
}

std::string XmlElement::innerText() const {
  std::string text;
  for (pugi::xml_node n = node_.first_child(); n;) {
    if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) text += n.value();
    // Depth-first walk without recursion, so deep nesting cannot exhaust the stack.
    if (n.first_child()) {
      n = n.first_child();
      continue;
    }
    while (n && n != node_ && !n.next_sibling()) n = n.parent();
    // The climb has come back to the starting element, so its subtree is done; going on would read
    // its siblings. For <a>x<b>y</b>z</a> the text is "xyz".
    if (!n || n == node_) break;
    n = n.next_sibling();
  }
  return text;
}

void XmlElement::ForEachChild(const std::function<void(const XmlElement&)>& visit) const {
  for (pugi::xml_node n = node_.first_child(); n; n = n.next_sibling()) {
    if (n.type() == pugi::node_element) visit(XmlElement(n));
  }
}

}  // namespace engine
