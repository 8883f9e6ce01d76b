#include "velaworld/world/Catalog.h"

#include <tinyxml.h>

#include <cstdlib>

namespace velaworld {

namespace {

// The decimal text of a child element; false when it is missing or not a number.
bool number(const TiXmlElement& item, const char* name, long& out) {
  const TiXmlElement* e = item.FirstChildElement(name);
  const char* text = e ? e->GetText() : nullptr;
  if (!text || !*text) return false;
  char* end = nullptr;
  out = std::strtol(text, &end, 10);
  return end && *end == '\0';
}

}  // namespace

bool readGiftCatalog(const std::string& path, std::map<uint32_t, GiftPrice>& out, std::string& error) {
  TiXmlDocument doc;
  if (!doc.LoadFile(path.c_str())) {
    error = doc.ErrorDesc();
    return false;
  }
  const TiXmlElement* root = doc.RootElement();
  if (!root) {
    error = "no root element";
    return false;
  }
  for (const TiXmlElement* item = root->FirstChildElement("item"); item; item = item->NextSiblingElement("item")) {
    long index = 0, value = 0, flag = 0;
    if (!number(*item, "index", index) || !number(*item, "itemvalue", value) || index <= 0 || index > 0x7FFFFFFF ||
        value <= 0 || value > 0x7FFFFFFF)
      continue;
    number(*item, "flag", flag);
    out[uint32_t(index)] = {int32_t(value), flag == 1};
  }
  return true;
}

}  // namespace velaworld
