#pragma once
// A read-only view of one element of an XmlDocument; valid while the document lives.
// A default-constructed view is empty (false).

#include <functional>
#include <string>
#include <string_view>

#include <pugixml.hpp>

namespace engine {

class XmlElement {
 public:
  XmlElement() = default;
  explicit XmlElement(pugi::xml_node node) : node_(node) {}

  explicit operator bool() const { return static_cast<bool>(node_); }
  // The qualified name as written, such as "ads:META".
  std::string_view name() const { return node_.name(); }
  // The name after the prefix colon, such as "META"; the whole name when it has no prefix.
  std::string_view localName() const;
  // The text of every text and CDATA node below this element, joined in document order.
  std::string innerText() const;
  // The child elements, in order (text, comments and the like left out).
  void ForEachChild(const std::function<void(const XmlElement&)>& visit) const;

 private:
  pugi::xml_node node_;
};

}  // namespace engine
