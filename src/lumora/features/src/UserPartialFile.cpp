/*
 * Reads and writes an XML settings file whose values hang below one "partial" element. Writers go
 * through root and child, which create what is absent, while readers use find and value, which
 * leave the document unchanged. Paths come in as GBK and are converted to UTF-8 for file access.
 */
#include "lumora/features/UserPartialFile.h"

#include <cstdlib>

#include "basekit/XmlText.h"
#include "lumora/frame/ChannelLog.h"
#include "oskit/Text.h"

namespace UserPartial {

bool load(const std::string& path, TiXmlDocument& doc) { return Co::loadXmlFile(Os::gbkToUtf8(path), doc); }

TiXmlElement& root(TiXmlDocument& doc) {
  if (TiXmlElement* partial = doc.FirstChildElement("partial")) return *partial;
  // The document takes ownership of the new element, so the reference lives as long as the
  // document.
  return *doc.LinkEndChild(new TiXmlElement("partial"))->ToElement();
}

TiXmlElement& child(TiXmlElement& parent, const char* name) {
  if (TiXmlElement* found = parent.FirstChildElement(name)) return *found;
  return *parent.LinkEndChild(new TiXmlElement(name))->ToElement();
}

const TiXmlElement* find(const TiXmlDocument& doc, std::initializer_list<const char*> path) {
  const TiXmlNode* node = &doc;
  for (const char* name : path) {
    node = node->FirstChildElement(name);
    if (!node) return nullptr;
  }
  return node->ToElement();
}

// The fallback covers a null element or absent attribute only; text that is no number gives 0.
int value(const TiXmlElement* element, int fallback) {
  const char* text = element ? element->Attribute("value") : nullptr;
  return text ? std::atoi(text) : fallback;
}

bool save(const TiXmlDocument& doc, const std::string& path) {
  std::string why;
  if (Co::saveXmlFile(doc, Os::gbkToUtf8(path), &why)) return true;
  Frame::gameLog().error("cannot write the settings file " + path + ": " + why);
  return false;
}

}  // namespace UserPartial
