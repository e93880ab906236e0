#pragma once
// An XML text read into memory (pugixml). Parsing fails on malformed input and tells where:
//
//   engine::XmlDocument doc;
//   if (!doc.Parse(text)) log(doc.error());   // "line 3, column 7 (offset 41): ..."
//   doc.ForEachElement([](const engine::XmlElement& e) { ... });

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include <pugixml.hpp>

#include "engine/xml/XmlElement.h"

namespace engine {

class XmlDocument {
 public:
  // Replaces the content with `text`; false on malformed input. The document is then empty, or
  // with keepPartial holds the part read before the fault (outside data read as far as it goes).
  bool Parse(std::string_view text, bool keepPartial = false);

  // Why the last Parse failed, with line and column from 1; empty after a success.
  const std::string& error() const { return error_; }
  std::size_t errorLine() const { return errorLine_; }
  std::size_t errorColumn() const { return errorColumn_; }
  std::size_t errorOffset() const { return errorOffset_; }  // in bytes from 0

  XmlElement root() const { return XmlElement(doc_.document_element()); }
  // Every element, in document order (an element before its children).
  void ForEachElement(const std::function<void(const XmlElement&)>& visit) const;
  // The same walk with each element's depth (the root element is 1); returning false stops it.
  void WalkElements(const std::function<bool(const XmlElement&, int depth)>& visit) const;

 private:
  pugi::xml_document doc_;
  std::string error_;
  std::size_t errorLine_ = 0;
  std::size_t errorColumn_ = 0;
  std::size_t errorOffset_ = 0;
};

}  // namespace engine
