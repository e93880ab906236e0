/*
 * Exercises the XML reader on good, bad and repeated input. A walk in document order yields every
 * element with its full name, local name and gathered text, while a walk over the root's children
 * stops one level down. Bad texts must report a line and column and leave no root. Reusing one
 * document shows that neither elements nor an error carry over to the next parse.
 */
#include "engine/xml/XmlDocument.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(XmlDocument, WalksElementsInDocumentOrderWithLocalNamesAndInnerText) {
  engine::XmlDocument doc;
  ASSERT_TRUE(doc.Parse(R"(<?xml version="1.0"?>
<root xmlns:ads="urn:x">
  <ads:META><SMARTBANNER>1</SMARTBANNER><SHOWADS> 1,0,1 </SHOWADS><EMPTY/></ads:META>
  <!-- a comment --><note>a<b>b<![CDATA[<c>]]></b>d</note>
</root>)")) << doc.error();
  EXPECT_TRUE(doc.error().empty());

  std::vector<std::string> seen;
  doc.ForEachElement([&](const engine::XmlElement& e) {
    seen.push_back(std::string(e.name()) + "|" + std::string(e.localName()) + "|" + e.innerText());
  });
  // Inner text joins all depths in document order: for root that is 1, then 1,0,1 with its spaces,
  // then a, b, the CDATA characters and d.
  const std::vector<std::string> expected = {
      "root|root|1 1,0,1 ab<c>d",  // whitespace-only text is not kept by the parser
      "ads:META|META|1 1,0,1 ",
      "SMARTBANNER|SMARTBANNER|1",
      "SHOWADS|SHOWADS| 1,0,1 ",
      "EMPTY|EMPTY|",
      "note|note|ab<c>d",
      "b|b|b<c>",
  };
  EXPECT_EQ(seen, expected);

  std::vector<std::string> children;
  doc.root().ForEachChild([&](const engine::XmlElement& e) { children.emplace_back(e.name()); });
  EXPECT_EQ(children, (std::vector<std::string>{"ads:META", "note"}));
}

TEST(XmlDocument, MalformedInputReportsWhereItFailed) {
  struct Case {
    const char* text;
    std::size_t line, column;
  };
  const Case cases[] = {
      {"<a>\n  <b></a>", 2, 8},   // end tag names the wrong element
      {"<a>\n<b>\n", 2, 4},        // ends inside elements
      {"", 1, 1},                  // no element at all
      {"<a x=1/>", 1, 6},          // attribute value without quotes
  };
  for (const auto& c : cases) {
    engine::XmlDocument doc;
    EXPECT_FALSE(doc.Parse(c.text)) << c.text;
    EXPECT_EQ(doc.errorLine(), c.line) << c.text << ": " << doc.error();
    EXPECT_EQ(doc.errorColumn(), c.column) << c.text << ": " << doc.error();
    EXPECT_NE(doc.error().find("line " + std::to_string(c.line)), std::string::npos) << doc.error();
    EXPECT_FALSE(doc.root());
  }
}

TEST(XmlDocument, AFailedParseClearsAnEarlierDocument) {
  engine::XmlDocument doc;
  ASSERT_TRUE(doc.Parse("<a><b/></a>"));
  ASSERT_FALSE(doc.Parse("<a><b></a>"));
  int count = 0;
  doc.ForEachElement([&](const engine::XmlElement&) { ++count; });
  EXPECT_EQ(count, 0);
  ASSERT_TRUE(doc.Parse("<c/>"));
  EXPECT_TRUE(doc.error().empty());
  EXPECT_EQ(doc.root().name(), "c");
}

}  // namespace
