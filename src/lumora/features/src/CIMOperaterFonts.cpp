/*
 * Loads the fonts for chat text and links from one UTF-8 XML file, then the animation table from a
 * second file in which each line is an XML document of its own. The animation file is read only if
 * the first one opened and parsed.
 */
#include <tinyxml.h>

#include <fstream>
#include <iterator>

#include "basekit/XmlText.h"
#include "lumora/features/CIMOperater.h"
#include "oskit/Text.h"

namespace {

// A null element gives an empty string, so a node missing at some level leaves its settings empty
// and loading goes on.
std::string gbkAttribute(const TiXmlElement* element, const char* name) {
  const char* value = element ? element->Attribute(name) : nullptr;
  return value ? Os::utf8ToGbk(value) : std::string();
}

CIMOperater::_tLinkFont linkFont(const TiXmlElement* element) {
  return {gbkAttribute(element, "ceguiname"), gbkAttribute(element, "ceguinormalcolor"),
          gbkAttribute(element, "ceguihovercolor"), gbkAttribute(element, "ceguiclickcolor")};
}

}  // namespace

void CIMOperater::loadLinkFonts(const std::string& configPath, const std::string& aniPath, const std::string& dataDir) {
  m_dataDir = dataDir;
  std::ifstream config(configPath, std::ios::binary);
  if (!config) return;
  const std::string text((std::istreambuf_iterator<char>(config)), std::istreambuf_iterator<char>());
  TiXmlDocument doc;
  if (!Co::parseXmlText(text, doc, TIXML_ENCODING_UTF8, configPath)) return;

  const TiXmlElement* chat = doc.FirstChildElement("chat");
  const TiXmlElement* sysFont = chat ? chat->FirstChildElement("SysFont") : nullptr;
  const TiXmlElement* txtFont = sysFont ? sysFont->FirstChildElement("TxtFont") : nullptr;
  m_textFontName = gbkAttribute(txtFont, "ceguiname");
  m_textFontColour = gbkAttribute(txtFont, "ceguicolour");
  m_userLinkFont = linkFont(sysFont ? sysFont->FirstChildElement("UserLinkFont") : nullptr);
  m_contentLinkFont = linkFont(sysFont ? sysFont->FirstChildElement("ContentLinkFont") : nullptr);

  std::ifstream ani(aniPath, std::ios::binary);
  std::string line;
  while (std::getline(ani, line)) {
    // getline removes the newline; it is put back because the stored line includes it.
    line += '\n';
    TiXmlDocument entry;
    // A line that does not parse is skipped without losing the others.
    if (!Co::parseXmlText(line, entry, TIXML_ENCODING_LEGACY, aniPath)) continue;
    if (const TiXmlElement* first = entry.FirstChildElement()) {
      const char* name = first->Attribute("Name");
      // The key is what an "imgani" element names in its src. A later line with the same name
      // replaces the earlier one.
      m_aniTable[name ? name : ""] = line;
    }
  }
}
