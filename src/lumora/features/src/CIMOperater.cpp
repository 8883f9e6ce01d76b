/*
 * Turns chat markup, an XML document under a "msg" root, into rows of text, images, animations and
 * links in a chat tab, the loudspeaker view or the lobby view. Markup is parsed, its children are
 * walked in order, and each piece goes to a row function that picks the view from a target number.
 * A row has to be opened before pieces are added and closed afterwards; the append functions leave
 * both to their caller. Limits on text and images travel as a budget pointer, where null means
 * unlimited. Markup that does not parse is shown as raw text beside an error line.
 */
#include "lumora/features/CIMOperater.h"

#include <tinyxml.h>

#include <cctype>

#include "basekit/XmlText.h"
#include "gui/IGuiMgr.h"
#include "oskit/Text.h"

namespace {

// Compared as a whole string, so "2.0" or "2.0.3" does not match.
const char* const kVersion = "2.0.2";
// Used for text that names no colour, until a colour element in the same markup replaces it.
const char* const kDefaultColour = "ffffffff";
const char* const kParseFailed = "_checkChatVersion doc.Parse false";
const char* const kNoRoot = "_checkChatVersion root_node == NULL";
const char* const kWrongVersion = "通讯协议版本 不匹配 无法显示";
// The chat views the error rows go to, in order.
const int kErrorChannels[] = {2, 0, 1};

// Whether an entity the XML reader decodes starts at `at` (an "&").
bool isEntity(const std::string& text, size_t at) {
  // The five names XML itself defines. Another name, such as "&nbsp;", counts as a bare ampersand
  // and gets escaped.
  static const char* const kNamed[] = {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;"};
  for (const char* named : kNamed)
    if (text.compare(at, std::char_traits<char>::length(named), named) == 0) return true;
  // `at` has to lie inside the text, since compare throws for a start beyond its end.
  if (text.compare(at, 2, "&#") != 0) return false;
  size_t i = at + 2;
  // XML allows just the lower-case x here, so "&#X26;" is treated as bare text.
  const bool hex = i < text.size() && text[i] == 'x';
  if (hex) ++i;
  const size_t digits = i;
  while (i < text.size() && (hex ? std::isxdigit(static_cast<unsigned char>(text[i])) != 0
                                 : std::isdigit(static_cast<unsigned char>(text[i])) != 0))
    ++i;
  // At least one digit and the closing semicolon are needed: "&#38;" is an entity, "&#;" and
  // "&#38" are not.
  return i > digits && i < text.size() && text[i] == ';';
}

// Older clients write "&" as it stands; the XML reader would drop it.
std::string withBareAmpersandsEscaped(const std::string& markup) {
  // "a&b" becomes "a&amp;b", while "a&lt;b" stays as it is. Scanning byte by byte is enough for
  // GBK text, because the second byte of a GBK character starts at 0x40 and so cannot be an "&".
  std::string out;
  out.reserve(markup.size());
  for (size_t i = 0; i < markup.size(); ++i) {
    out += markup[i];
    if (markup[i] == '&' && !isEntity(markup, i)) out += "amp;";
  }
  return out;
}

// Markup from another user: refused (logged) when nested too deep for the reader.
bool parse(TiXmlDocument& doc, const std::string& markup) {
  // The legacy encoding makes TinyXML take the bytes as they come instead of reading them as
  // UTF-8, which GBK text is not.
  return Co::parseXmlText(withBareAmpersandsEscaped(markup), doc, TIXML_ENCODING_LEGACY, "chat markup");
}

// The length of the longest head of at most `limit` bytes that ends between characters.
size_t gbkHead(const std::string& text, size_t limit) { return Os::cutGbk(text, limit).size(); }

// A missing attribute and an empty one give the same result, the empty string.
std::string attribute(const TiXmlElement& element, const char* name) {
  const char* value = element.Attribute(name);
  return value ? value : "";
}

}  // namespace

CIMOperater::CIMOperater(IGuiMgr* gui, Net::INet* /*net*/, CPlayerMgr* players) : m_gui(gui), m_players(players) {}

// Each failure writes its own error rows to the three chat tabs, so a caller just returns on
// false. A missing version attribute reads as empty and is reported as a mismatch.
bool CIMOperater::_checkChatVersion(const Gui::_tGuiChatInfo& chatInfo) {
  TiXmlDocument doc;
  if (!parse(doc, chatInfo.markup)) {
    _showParseFailure(chatInfo.markup, false);
    return false;
  }
  const TiXmlElement* root = doc.FirstChildElement("msg");
  if (!root) {
    _showErrorRows(kNoRoot);
    return false;
  }
  if (attribute(*root, "version") != kVersion) {
    _showErrorRows(kWrongVersion);
    return false;
  }
  return true;
}

// Besides answering, this can draw: the version check puts error rows into the chat when the
// markup fails it.
bool CIMOperater::isAutoReply(const Gui::_tGuiChatInfo& chatInfo) {
  if (!_checkChatVersion(chatInfo)) return false;
  TiXmlDocument doc;
  // The check keeps no document, so the markup is parsed again. The result can be ignored because
  // the same text has just been parsed with success.
  parse(doc, chatInfo.markup);
  const TiXmlElement* root = doc.FirstChildElement("msg");
  int type = 0;
  // A missing type attribute fails the query and counts as no auto reply.
  return root && root->QueryIntAttribute("type", &type) == TIXML_SUCCESS && type == 1;
}

// Passes no budget, so the markup is shown at full length. The row has to be open already.
void CIMOperater::appendMarkup(const std::string& markup, int channel) { _appendMarkup(markup, channel, nullptr); }

void CIMOperater::appendLobbyMarkup(const std::string& markup) { _appendMarkup(markup, kLobby, nullptr); }

// Returns a new budget by value. Since drawing uses it up, a message shown in several tabs needs
// one for each row.
CIMOperater::_tBudget CIMOperater::_sendable(int target) {
  const bool speaker = target == kChannelSpeaker || target == kLobby;
  return {speaker ? kSpeakerTextLimit : kChatTextLimit, kImageLimit};
}

// Cuts the text to what the budget has left and charges the bytes kept. With 5 bytes left and
// three two-byte characters, 4 bytes are kept and 1 remains, enough for a later one-byte character
// but not for a two-byte one.
std::string CIMOperater::_take(const std::string& text, _tBudget* budget) {
  if (!budget) return text;
  const size_t end = gbkHead(text, budget->text);
  // The head is no longer than the budget, so this cannot go below zero.
  budget->text -= end;
  return text.substr(0, end);
}

// The channel has to be a chat tab, 0 to 2: the row is opened on the chat view directly, while the
// pieces inside are routed by number.
void CIMOperater::showChatMarkup(const std::string& markup, int channel) {
  if (!m_gui || !m_gui->getChat()) return;
  m_gui->getChat()->insertBeginRow(channel);
  appendMarkup(markup, channel);
  m_gui->getChat()->insertEndRow(channel);
}

void CIMOperater::showLobbyMarkup(const std::string& markup) {
  _beginRow(kLobby);
  appendLobbyMarkup(markup);
  _endRow(kLobby);
}

void CIMOperater::_appendMarkup(const std::string& markup, int target, _tBudget* budget) {
  TiXmlDocument doc;
  if (!parse(doc, markup)) {
    _showParseFailure(markup, target == kLobby);
    return;
  }
  const TiXmlElement* root = doc.FirstChildElement("msg");
  // Markup that parses but has no "msg" root adds nothing and reports nothing.
  if (!root) return;
  // Shared by reference with each element, so a colour element affects the siblings after it and
  // is forgotten when this markup ends.
  std::string defaultColour = kDefaultColour;
  for (const TiXmlElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement())
    _appendElement(*e, target, defaultColour, budget);
}

void CIMOperater::_appendElement(const TiXmlElement& element, int target, std::string& defaultColour,
                                 _tBudget* budget) {
  const char* type = element.Attribute("type");
  // An element without a type draws nothing; its one use is to set the default colour.
  if (!type) {
    if (const char* colour = element.Attribute("colour")) defaultColour = colour;
    return;
  }
  const std::string kind = type;
  if (kind == "txt") {
    std::string colour = attribute(element, "colour");
    if (colour.empty()) colour = defaultColour;
    // Just the first child is read, and just when it is text. Otherwise a single space is drawn,
    // which also costs a byte of the budget.
    const TiXmlNode* first = element.FirstChild();
    const std::string content = _take(first && first->ToText() ? first->Value() : " ", budget);
    if (!content.empty()) _text(target, content, kTextFontName, colour);
  } else if (kind == "img") {
    // Still and animated images draw on the same count. Running out skips this element, and later
    // text is still shown.
    if (budget && budget->images == 0) return;
    if (budget) --budget->images;
    _image(target, attribute(element, "set"), attribute(element, "image"));
  } else if (kind == "link") {
    // The limit applies to the visible text; the link target is passed on whole even when the text
    // is cut.
    const std::string shown = _take(attribute(element, "show"), budget);
    if (budget && shown.empty()) return;
    _link(target, m_contentLinkFont, shown, m_contentLinkPrefix + attribute(element, "link"));
  } else if (kind == "imgani") {
    // The sender supplies just a key, and the animation's definition comes from the table loaded
    // at start. An unknown key is dropped before the budget is charged.
    const auto found = m_aniTable.find(attribute(element, "src"));
    if (found == m_aniTable.end() || (budget && budget->images == 0)) return;
    if (budget) --budget->images;
    _imageAni(target, attribute(element, "set"), attribute(element, "image"), found->second);
  }
}

// Reached both before a row exists, from the version check, and while the markup is being
// appended.
void CIMOperater::_showParseFailure(const std::string& received, bool intoLobby) {
  // The text a markup holds is bounded by what a client sends; so is the text shown of
  // markup that does not read.
  const std::string markup = received.substr(0, gbkHead(received, kChatTextLimit));
  // The lobby's row is open already: the two runs make it the error row.
  if (intoLobby) {
    _text(kLobby, kParseFailed, m_textFontName, m_textFontColour);
    _text(kLobby, markup, m_textFontName, m_textFontColour);
    return;
  }
  for (int channel : kErrorChannels) {
    _beginRow(channel);
    _text(channel, kParseFailed, m_textFontName, m_textFontColour);
    _text(channel, markup, m_textFontName, m_textFontColour);
    _endRow(channel);
  }
}

void CIMOperater::_showErrorRows(const std::string& text) {
  for (int channel : kErrorChannels) {
    _beginRow(channel);
    _text(channel, text, m_textFontName, m_textFontColour);
    _endRow(channel);
  }
}

// ---------------------------------------------------------------- row targets

void CIMOperater::_beginRow(int target) {
  // Targets 0 to 2 are tabs of the chat view, while the loudspeaker and the lobby are views of
  // their own and take no tab number. An unknown target or an absent view is ignored. The six
  // functions from here on repeat this choice, so a new target needs a branch in each.
  if (!m_gui) return;
  if (target >= 0 && target <= 2) {
    if (IGuiChat* chat = m_gui->getChat()) chat->insertBeginRow(target);
  } else if (target == kChannelSpeaker) {
    if (IGuiSpeaker* speaker = m_gui->getSpeaker()) speaker->insertBeginRow();
  } else if (target == kLobby) {
    if (IGuiLobbyChat* lobby = m_gui->getLobbyChat()) lobby->insertBeginRow();
  }
}

// Has to route exactly as _beginRow does, or a row opened in one view would be closed in another.
void CIMOperater::_endRow(int target) {
  if (!m_gui) return;
  if (target >= 0 && target <= 2) {
    if (IGuiChat* chat = m_gui->getChat()) chat->insertEndRow(target);
  } else if (target == kChannelSpeaker) {
    if (IGuiSpeaker* speaker = m_gui->getSpeaker()) speaker->insertEndRow();
  } else if (target == kLobby) {
    if (IGuiLobbyChat* lobby = m_gui->getLobbyChat()) lobby->insertEndRow();
  }
}

void CIMOperater::_text(int target, const std::string& text, const std::string& font, const std::string& colour) {
  if (!m_gui) return;
  if (target >= 0 && target <= 2) {
    if (IGuiChat* chat = m_gui->getChat()) chat->insertText(target, text, font, colour);
  } else if (target == kChannelSpeaker) {
    if (IGuiSpeaker* speaker = m_gui->getSpeaker()) speaker->insertText(text, font, colour);
  } else if (target == kLobby) {
    if (IGuiLobbyChat* lobby = m_gui->getLobbyChat()) lobby->insertText(text, font, colour);
  }
}

void CIMOperater::_image(int target, const std::string& imageset, const std::string& image) {
  if (!m_gui) return;
  if (target >= 0 && target <= 2) {
    if (IGuiChat* chat = m_gui->getChat()) chat->insertImage(target, imageset, image);
  } else if (target == kChannelSpeaker) {
    if (IGuiSpeaker* speaker = m_gui->getSpeaker()) speaker->insertImage(imageset, image);
  } else if (target == kLobby) {
    if (IGuiLobbyChat* lobby = m_gui->getLobbyChat()) lobby->insertImage(imageset, image);
  }
}

// `line` is the definition as stored in the animation table, a full line of XML with its newline.
void CIMOperater::_imageAni(int target, const std::string& imageset, const std::string& image,
                            const std::string& line) {
  if (!m_gui) return;
  if (target >= 0 && target <= 2) {
    if (IGuiChat* chat = m_gui->getChat()) chat->insertImageAni(target, imageset, image, line);
  } else if (target == kChannelSpeaker) {
    if (IGuiSpeaker* speaker = m_gui->getSpeaker()) speaker->insertImageAni(imageset, image, line);
  } else if (target == kLobby) {
    if (IGuiLobbyChat* lobby = m_gui->getLobbyChat()) lobby->insertImageAni(imageset, image, line);
  }
}

// `visible` is the text to show and `link` the string that goes with it; the font brings one
// colour each for the normal, hover and clicked state.
void CIMOperater::_link(int target, const _tLinkFont& font, const std::string& visible, const std::string& link) {
  if (!m_gui) return;
  if (target >= 0 && target <= 2) {
    if (IGuiChat* chat = m_gui->getChat())
      chat->insertLink(target, font.name, font.normalColour, font.hoverColour, font.clickColour, visible, link);
  } else if (target == kChannelSpeaker) {
    if (IGuiSpeaker* speaker = m_gui->getSpeaker())
      speaker->insertLink(font.name, font.normalColour, font.hoverColour, font.clickColour, visible, link);
  } else if (target == kLobby) {
    if (IGuiLobbyChat* lobby = m_gui->getLobbyChat())
      lobby->insertLink(font.name, font.normalColour, font.hoverColour, font.clickColour, visible, link);
  }
}
