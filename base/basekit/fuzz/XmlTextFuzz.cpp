// XML entry: any bytes are checked and parsed without fault, in each encoding and by both
// parsers; a text within the bound is never nested deeper by the parser than counted, and
// an accepted one exactly as deep.
#include <rapidxml/rapidxml.hpp>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "basekit/XmlText.h"

namespace {

int treeDepth(const TiXmlNode* node) {
  int deepest = 0;
  for (const TiXmlNode* c = node->FirstChild(); c; c = c->NextSibling())
    if (c->ToElement()) {
      const int depth = 1 + treeDepth(c);
      if (depth > deepest) deepest = depth;
    }
  return deepest;
}

int treeDepth(const rapidxml::xml_node<char>* node) {
  int deepest = 0;
  for (const rapidxml::xml_node<char>* c = node->first_node(); c; c = c->next_sibling())
    if (c->type() == rapidxml::node_element) {
      const int depth = 1 + treeDepth(c);
      if (depth > deepest) deepest = depth;
    }
  return deepest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (TiXmlEncoding encoding : {TIXML_ENCODING_UNKNOWN, TIXML_ENCODING_UTF8, TIXML_ENCODING_LEGACY}) {
    const int counted = Co::tinyXmlDepth(text.data(), text.size(), encoding, Co::kXmlMaxDepth);
    TiXmlDocument doc;
    const bool parsed = Co::parseXmlText(text, doc, encoding);
    if (counted > Co::kXmlMaxDepth) {
      if (parsed || doc.FirstChild()) std::abort();
      continue;
    }
    const int depth = treeDepth(&doc);
    if (depth > counted || (parsed && depth != counted)) std::abort();
  }

  const int counted = Co::rapidXmlDepth(text.data(), text.size(), Co::kXmlMaxDepth);
  if (counted > Co::kXmlMaxDepth) return 0;
  std::vector<char> copy(text.begin(), text.end());
  copy.push_back('\0');
  rapidxml::xml_document<char> doc;
  bool parsed = true;
  try {
    doc.parse<0>(copy.data());
  } catch (const rapidxml::parse_error&) {
    parsed = false;
  }
  const int depth = treeDepth(&doc);
  if (depth > counted || (parsed && depth != counted)) std::abort();
  return 0;
}
