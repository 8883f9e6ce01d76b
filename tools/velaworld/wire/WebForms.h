#pragma once
// The server side of the web services: an answer wrapped in the services' XML "string"
// element, and a form body decoded as a server's form decoder reads it. Shared by the
// world and the test peers.
#include <string>
#include <utility>
#include <vector>

namespace worldwire {

// The XML document of an answer: the "string" element around the text (escaped).
std::string WebAnswer(const std::string& text);
// The same document with an empty "string" element.
std::string WebAnswerEmpty();

typedef std::vector<std::pair<std::string, std::string>> FormFields;
// "&" separates the pairs, the first "=" splits name and value, "+" is a space and
// "%xx" (either case) one byte.
FormFields DecodeForm(const std::string& body);
// The value of the first field of that name; empty when absent.
std::string FormValue(const FormFields& fields, const std::string& name);

}  // namespace worldwire
