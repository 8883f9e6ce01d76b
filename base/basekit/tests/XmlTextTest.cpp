/*
 * Checks the guard that measures how deeply XML text nests before a parser is allowed to build a
 * tree from it. Good texts are both scanned and parsed, and the depth of the resulting tree must
 * equal the scanned depth, so the scanner has to skip and count as TinyXML or RapidXML does. Texts
 * past the bound must be refused with a log line instead of being parsed. Files get the same check
 * and a size limit as well.
 */
#include "basekit/XmlText.h"

#include <gtest/gtest.h>
#include <rapidxml/rapidxml.hpp>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "basekit/testing/DeepXml.h"
#include "support/TempDir.h"
#include "vela_root/testing/RecordingLog.h"

namespace {

using testxml::deepXml;

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Levels of elements in the tree the parser built.
int treeDepth(const TiXmlNode* node) {
  // The document itself is not a level, and comments, text and declarations are skipped. Recursion
  // is fine here because only accepted texts, at most 256 deep, are measured.
  int deepest = 0;
  for (const TiXmlNode* c = node->FirstChild(); c; c = c->NextSibling())
    if (c->ToElement()) deepest = std::max(deepest, 1 + treeDepth(c));
  return deepest;
}

// The same measure for a RapidXML tree.
int treeDepth(const rapidxml::xml_node<char>* node) {
  int deepest = 0;
  for (const rapidxml::xml_node<char>* c = node->first_node(); c; c = c->next_sibling())
    if (c->type() == rapidxml::node_element) deepest = std::max(deepest, 1 + treeDepth(c));
  return deepest;
}

struct Case {
  const char* name;
  std::string text;
  int depth;  // as the parser nests them
  // Used only by the TinyXML tests; the RapidXML ones pass no encoding.
  TiXmlEncoding encoding = TIXML_DEFAULT_ENCODING;
};

// Good texts with every construct that holds '<' or '>' without being an element.
std::vector<Case> goodTexts() {
  // A thousand unclosed tags to hide inside comments, CDATA and attribute values. A scanner that
  // took them for elements would count far past the bound.
  const std::string many = repeat("<a>", 1000);
  // Some cases follow the parser's habits, not the XML rules. A character reference runs to its
  // semicolon and swallows the tags between. In UTF-8 the byte E0 opens a three-byte character and
  // takes "<b" with it, so b is no element and the depth is 2.
  return {
      {"declaration", "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<r><a><b/></a></r>", 3},
      {"declaration value with '>'", "<?xml version=\"1>0\"?><r/>", 1},
      {"comment", "<r><!-- " + many + " --><a/></r>", 2},
      {"comment of dashes", "<r><!----><!-- - -- --><a/></r>", 2},
      {"CDATA", "<r><![CDATA[" + many + "]]><a/></r>", 2},
      {"processing instruction", "<?xml-stylesheet href=\"s.css\"?><r><?pi data?><a/></r>", 2},
      {"DOCTYPE", "<!DOCTYPE r SYSTEM \"r.dtd\"><r><a/></r>", 2},
      {"self-closing", "<r><a/><a /><a x=\"1\"/><b><c/></b></r>", 3},
      {"attribute values with '>' and '/'", "<r x=\"1>2\" y='a/b' z=\"" + many + "\"><a u=\"/>\" v='>'/></r>", 2},
      {"unquoted attribute", "<r x=1 y=a><a/></r>", 2},
      {"entities", "<r>&lt;a&gt; &amp; &#60;b&#x3E; &quot;</r>", 1},
      {"a reference taking in tags", "<r>&#5" + many + "#1;</r>", 1},
      {"end tags with space", "<r><a></a ><b>t</b\n></r>", 2},
      {"text between", "<r> x <a> y <b> z </b> w </a> v </r>", 3},
      {"siblings", "<r>" + repeat("<a><b/></a>", 1000) + "</r>", 3},
      {"at the bound", repeat("<a>", Co::kXmlMaxDepth) + repeat("</a>", Co::kXmlMaxDepth), Co::kXmlMaxDepth},
      {"UTF-8", "\xEF\xBB\xBF<r>\xE4\xB8\xAD<a>\xE6\x96\x87</a></r>", 2},
      {"UTF-8 declared", "<?xml version=\"1.0\" encoding=\"utf-8\"?><r>\xE4\xB8\xAD<a/></r>", 2},
      {"GBK", "<?xml version=\"1.0\" encoding=\"GBK\"?><r>\xD6\xD0<a/></r>", 2},
      {"GBK read as legacy", "<r n=\"\xD6\xD0\">\xD6\xD0<a/></r>", 2, TIXML_ENCODING_LEGACY},
      {"a lead byte taking in a tag", "<r>\xE0<b>" + repeat("<a/>", 3) + "</r>", 2, TIXML_ENCODING_UTF8},
      {"trailing text ignored", "<r/>tail" + many, 1},
  };
}

TEST(XmlTextTest, GoodTextsParseAndAreCountedAsTheParserNestsThem) {
  for (const Case& c : goodTexts()) {
    SCOPED_TRACE(c.name);
    TiXmlDocument doc;
    ASSERT_TRUE(Co::parseXmlText(c.text, doc, c.encoding)) << doc.ErrorDesc();
    EXPECT_EQ(treeDepth(&doc), c.depth);
    // The last argument is a limit far above these depths, so the full count comes back.
    EXPECT_EQ(Co::tinyXmlDepth(c.text.data(), c.text.size(), c.encoding, 100000), c.depth);
  }
}

TEST(XmlTextTest, TextsDeeperThanTheBoundAreRefusedWithALogLine) {
  // With the comment opening swallowed, the 300 tags after it are real elements: 1 + 300 = 301
  // levels.
  const std::string byte = "<r>\xE0<!--" + repeat("<a>", 300);  // the lead byte takes in "<!-"
  // A declaration that names no encoding also makes the parser read UTF-8, so the lead byte has
  // the same effect there.
  const std::vector<Case> deep = {
      {"200 000 deep", deepXml(), 200000},
      {"one past the bound", repeat("<a>", Co::kXmlMaxDepth + 1) + repeat("</a>", Co::kXmlMaxDepth + 1), 257},
      {"empty element one past", repeat("<a>", Co::kXmlMaxDepth) + "<b/>" + repeat("</a>", Co::kXmlMaxDepth), 257},
      {"after a declaration and a comment", "<?xml version=\"1.0\"?><!-- x -->" + deepXml(), 200000},
      {"after a closed comment", "<r><!-- <b> -->" + deepXml(300), 301},
      {"a lead byte before \"<!--\"", byte, 301, TIXML_ENCODING_UTF8},
      {"declared UTF-8", "<?xml version=\"1.0\"?>" + byte, 301},
      {"declared UTF-8 through an unknown reference", "<?xml version=\"1.0\" encoding=\"UTF&-8\"?>" + byte, 301},
  };
  for (const Case& c : deep) {
    SCOPED_TRACE(c.name);
    testlog::Scope log;
    TiXmlDocument doc;
    EXPECT_FALSE(Co::parseXmlText(c.text, doc, c.encoding));
    EXPECT_TRUE(doc.Error());
    // No root element: the text was refused before a tree was built.
    EXPECT_EQ(doc.RootElement(), nullptr);
    EXPECT_TRUE(log.contains(1, "XML text refused: elements nested deeper than 256"));
    // Counting stops just past the limit, so even the text 200000 deep reports 257.
    EXPECT_EQ(Co::tinyXmlDepth(c.text.data(), c.text.size(), c.encoding, Co::kXmlMaxDepth), Co::kXmlMaxDepth + 1);
  }
}

TEST(XmlTextTest, FilesAreCheckedAlike) {
  testsupport::TempDir dir("xmltext");
  testlog::Scope log;
  TiXmlDocument good;
  ASSERT_TRUE(Co::loadXmlFile(dir.write("good.xml", "<r><a x=\"1\"/></r>"), good));
  EXPECT_EQ(std::string(good.RootElement()->FirstChildElement()->Attribute("x")), "1");

  // The returned path is kept because the log line must name the file.
  const std::string deep = dir.write("deep.xml", deepXml());
  TiXmlDocument doc;
  EXPECT_FALSE(Co::loadXmlFile(deep, doc));
  EXPECT_TRUE(doc.Error());
  EXPECT_TRUE(log.contains(1, "XML text refused (" + deep + "): elements nested deeper than 256"));

  const std::string large = dir.file("large.xml");
  dir.write("large.xml", "<r>");
  // Growing the file fills it with zero bytes up to 4096 past the limit, without building 64 MB of
  // text in memory.
  std::filesystem::resize_file(large, Co::kXmlMaxSize + 4096);
  EXPECT_FALSE(Co::loadXmlFile(large, doc));
  EXPECT_TRUE(log.contains(1, "XML text refused (" + large + "): more than 67108864 bytes"));

  EXPECT_FALSE(Co::loadXmlFile(dir.file("missing.xml"), doc));
  // A directory is refused like a missing file.
  EXPECT_FALSE(Co::loadXmlFile(dir.path(), doc));
}

TEST(XmlTextTest, RapidXmlTextsAreCountedAsItNestsThem) {
  const std::string many = repeat("<a>", 1000);
  // RapidXML takes almost any byte in a name, so "1" and "-" are elements here and must be
  // counted.
  const std::vector<Case> good = {
      {"declaration", "<?xml version=\"1.0\" encoding=\"GBK\"?>\n<r><a><b/></a></r>", 3},
      {"comment", "<r><!-- " + many + " --><a/></r>", 2},
      {"CDATA", "<r><![CDATA[" + many + "]]><a/></r>", 2},
      {"processing instruction", "<r><?pi <a> ?><a/></r>", 2},
      {"DOCTYPE with a subset", "<!DOCTYPE r [ <!ELEMENT r (a)> <!ATTLIST a x CDATA \">\"> ]><r><a/></r>", 2},
      {"attribute values with '>' and '/'", "<r x=\"1>2\" y='a/b' z=\"" + many + "\"><a u=\"/>\"/></r>", 2},
      {"names any bytes", "<r><1><-/></1></r>", 3},
      {"at the bound", repeat("<a>", Co::kXmlMaxDepth) + repeat("</a>", Co::kXmlMaxDepth), Co::kXmlMaxDepth},
  };
  for (const Case& c : good) {
    SCOPED_TRACE(c.name);
    // RapidXML parses in place: it changes the text and needs a terminating zero. It gets a copy,
    // and the checks read the original.
    std::vector<char> text(c.text.begin(), c.text.end());
    text.push_back('\0');
    EXPECT_TRUE(Co::checkRapidXmlText(c.text.data(), c.text.size()));
    rapidxml::xml_document<char> doc;
    ASSERT_NO_THROW(doc.parse<0>(text.data()));
    EXPECT_EQ(treeDepth(&doc), c.depth);
    EXPECT_EQ(Co::rapidXmlDepth(c.text.data(), c.text.size(), 100000), c.depth);
  }
  testlog::Scope log;
  // In the third text RapidXML ends the declaration at the first "?>", even inside quotes, so the
  // 300 elements behind it count. The fourth has 256 open elements and a self-closing one inside
  // them, which makes 257.
  for (const std::string& deep : {deepXml(), deepXml(300, "1"), "<?xml version=\"?>" + deepXml(300) + "\"?>",
                                  repeat("<a>", Co::kXmlMaxDepth) + "<b/>"}) {
    EXPECT_FALSE(Co::checkRapidXmlText(deep.data(), deep.size(), "rightEx.xml"));
  }
  // The name passed as the last argument appears in the log line.
  EXPECT_TRUE(log.contains(1, "XML text refused (rightEx.xml): elements nested deeper than 256"));
}

}  // namespace
