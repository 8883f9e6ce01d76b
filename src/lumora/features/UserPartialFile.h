#pragma once
// The per-user settings file "user_partial.xml": a TinyXML document with the root
// "partial", read and written by the chat and loudspeaker settings.
#include <tinyxml.h>

#include <initializer_list>
#include <string>

namespace UserPartial {

// Loads the file at the (GBK) path; false when it is missing or does not read.
bool load(const std::string& path, TiXmlDocument& doc);
// The "partial" root, made when missing.
TiXmlElement& root(TiXmlDocument& doc);
// The first child element of that name, made when missing.
TiXmlElement& child(TiXmlElement& parent, const char* name);
// The element at the path below the document, or null.
const TiXmlElement* find(const TiXmlDocument& doc, std::initializer_list<const char*> path);
// The "value" attribute as a decimal number; `fallback` when it is missing.
int value(const TiXmlElement* element, int fallback);
// Writes the document to the path; false (with a log line) when it cannot.
bool save(const TiXmlDocument& doc, const std::string& path);

}  // namespace UserPartial
