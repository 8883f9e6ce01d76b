#pragma once
// Hostile XML for the tests of the readers: elements nested far deeper than any parser's
// stack allows, none of them closed.
#include <string>

namespace testxml {

inline std::string deepXml(int depth = 200000, const std::string& tag = "a") {
  const std::string open = "<" + tag + ">";
  std::string text;
  text.reserve(open.size() * size_t(depth));
  for (int i = 0; i < depth; ++i) text += open;
  return text;
}

}  // namespace testxml
