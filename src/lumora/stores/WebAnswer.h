#pragma once
// A web service's answer as the web-service client reads it: the text of the XML
// document's top-level "string" element, and that text read as a JSON object.
#include <cstddef>
#include <string>

#include <nlohmann/json.hpp>

namespace WebAnswer {

// The text of the top-level "string" element of an answer body (empty when it holds
// none); false when the body is not a well-formed document with that element.
bool elementText(const std::string& body, std::string& text);

// A JSON object in which every object, at any depth, keeps the first member of each
// name; a later member of that name is dropped with its value. `members` counts the
// top-level object's members as they came, the dropped ones too.
struct Json {
  nlohmann::json value;
  size_t members = 0;
};

// False when the text is not JSON or its value is not an object; `out` is then left
// as it was.
bool parseJson(const std::string& text, Json& out);

}  // namespace WebAnswer
