/*
 * Builds a chat message as one markup string: beginChatMsg first, then any number of parts, then
 * endChatMsg. Values are inserted unchanged, so callers must pass text that is already escaped for
 * XML.
 */
#include "lumora/features/ChatMarkup.h"

void beginChatMsg(std::string& text, int type) {
  // Assigns where the other functions append, so anything already in the string is lost.
  text = "<msg version=\"2.0.2\" type=\"" + std::to_string(type) + "\">";
}

void appendChatTxt(std::string& text, const std::string& fontid, const std::string& colour,
                   const std::string& content) {
  text += "<txt type=\"txt\" fontid=\"" + fontid + "\" colour=\"" + colour + "\" fontsize=\"\">" + content + "</txt>";
}

void appendChatImg(std::string& text, const std::string& set, const std::string& image) {
  text += "<img type=\"img\" set=\"" + set + "\" image=\"" + image + "\" src=\"\" />";
}

void appendChatLink(std::string& text, const std::string& show, const std::string& link) {
  text += "<link type=\"link\" show=\"" + show + "\" link=\"" + link + "\" />";
}

void endChatMsg(std::string& text) { text += "</msg>\n"; }
