/*
 * Reads the two price lists from XML into maps by item number. Each reader loads the whole
 * document, walks the elements of one name under the root and checks the numbers before it narrows
 * them to the map's types. A bad item is skipped and the reading goes on; just a file that cannot
 * be loaded or has no root makes a reader return false.
 */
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
  // `out` is written before the check: "30x" returns false yet leaves 30 there. A caller that goes
  // on after false must set its own default.
  out = std::strtol(text, &end, 10);
  return end && *end == '\0';
}

// A decimal attribute; false when it is missing or not a number.
bool attribute(const TiXmlElement& e, const char* name, long& out) {
  const char* text = e.Attribute(name);
  if (!text || !*text) return false;
  char* end = nullptr;
  out = std::strtol(text, &end, 10);
  return end && *end == '\0';
}

// The element belongs to `doc`, so the caller's document must live as long as the element is used.
const TiXmlElement* rootOf(TiXmlDocument& doc, const std::string& path, std::string& error) {
  if (!doc.LoadFile(path.c_str())) {
    error = doc.ErrorDesc();
    return nullptr;
  }
  if (!doc.RootElement()) error = "no root element";
  return doc.RootElement();
}

}  // namespace

bool readGoodsCatalog(const std::string& path, std::map<uint32_t, GoodsPrice>& out, std::string& error) {
  TiXmlDocument doc;
  const TiXmlElement* root = rootOf(doc, path, error);
  if (!root) return false;
  for (const TiXmlElement* good = root->FirstChildElement("Good"); good; good = good->NextSiblingElement("Good")) {
    const TiXmlElement* bas = good->FirstChildElement("GoodBas");
    long id = 0, coin = 0, money = 0, days = 0;
    if (!bas || !attribute(*bas, "id", id) || !attribute(*bas, "coin", coin) || id <= 0 || id > 0xFFFF || coin <= 0 ||
        coin > 0x7FFFFFFF)
      continue;
    // Optional: without the attribute, money keeps its 0.
    attribute(*bas, "money_type", money);
    // A missing, broken or out-of-range period becomes 0 and does not drop the item.
    if (!attribute(*bas, "days", days) || days < 0 || days > 36500) days = 0;
    // A later item with the same id replaces the earlier one.
    out[uint32_t(id)] = {int32_t(coin), money != 0, int32_t(days)};
  }
  return true;
}

bool readGiftCatalog(const std::string& path, std::map<uint32_t, GiftPrice>& out, std::string& error) {
  TiXmlDocument doc;
  const TiXmlElement* root = rootOf(doc, path, error);
  if (!root) return false;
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
