#pragma once
// Writing chat markup: a "msg" root of version "2.0.2" with flat child elements. The
// caller escapes the texts it puts into runs (CChat::escapeChatText).
#include <string>

// Replaces `text` by the root's start tag with the given type (0 ordinary, 1 auto reply).
void beginChatMsg(std::string& text, int type);
// One "txt" run: type, font id, colour and an empty font size; `content` as given.
void appendChatTxt(std::string& text, const std::string& fontid, const std::string& colour, const std::string& content);
// One static emoticon with an empty "src".
void appendChatImg(std::string& text, const std::string& set, const std::string& image);
// One link: type, the visible text and the address, both as given (escaped by the caller).
void appendChatLink(std::string& text, const std::string& show, const std::string& link);
// "</msg>" and a line feed.
void endChatMsg(std::string& text);
