#pragma once
// TinyXML documents read and saved safely. Header only: its users link TinyXML.
#include <tinyxml.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "oskit/AtomicFile.h"

namespace Co {

// TinyXML steps over a whole UTF-8 sequence from its lead byte, even one cut off by the
// end of the text: it is parsed with a few zero bytes past its end.
inline bool parseXmlText(std::string text, TiXmlDocument& doc, TiXmlEncoding encoding = TIXML_DEFAULT_ENCODING) {
  text.append(4, '\0');
  doc.Parse(text.c_str(), nullptr, encoding);
  return !doc.Error();
}

// The whole file, parsed as above; false when it cannot be read or parsed.
inline bool loadXmlFile(const std::string& path, TiXmlDocument& doc) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  try {
    return parseXmlText(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), doc);
  } catch (const std::ios_base::failure&) {
    return false;  // a folder, or a read error
  }
}

// Saves the document as TinyXML prints it, through a temporary file renamed over the old
// one, so a crash while saving leaves the old file whole. TinyXML reads some damaged
// files it cannot print back readably: such a text is refused and the old file kept.
inline bool saveXmlFile(const TiXmlDocument& doc, const std::string& path, std::string* error = nullptr) {
  char* buf = nullptr;
  size_t size = 0;
  FILE* mem = open_memstream(&buf, &size);
  if (!mem) return false;
  const bool printed = doc.SaveFile(mem);
  const bool closed = std::fclose(mem) == 0;
  const std::string text(buf ? buf : "", buf ? size : 0);
  std::free(buf);
  if (!printed || !closed) return false;
  TiXmlDocument check;
  if (!parseXmlText(text, check)) {
    if (error) *error = std::string("the saved text would not read again (") + check.ErrorDesc() + ")";
    return false;
  }
  return Os::replaceFile(path, text, error);
}

}  // namespace Co
