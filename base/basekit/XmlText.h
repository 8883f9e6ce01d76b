#pragma once
// XML documents read and saved safely. The TinyXML parts are inline: their users link TinyXML.
//
// TinyXML and RapidXML parse nested elements by recursion, without a bound: a text nested
// deeply enough overflows the stack. Every text goes through a check first, which counts the
// nesting without recursion, lexing the text as the parser will, and refuses (with a log
// line) a text deeper than kXmlMaxDepth elements or longer than kXmlMaxSize bytes.
#include <tinyxml.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

#include "basekit/BasekitApi.h"
#include "oskit/AtomicFile.h"

namespace Co {

constexpr int kXmlMaxDepth = 256;
constexpr size_t kXmlMaxSize = size_t(64) << 20;

// The deepest element nesting TinyXML reaches parsing `size` bytes (read as its Parse reads
// a C string padded with zero bytes) in `encoding`, counting empty elements; the count stops
// at the first level past `limit`.
BASEKIT_API int tinyXmlDepth(const char* text, size_t size, TiXmlEncoding encoding, int limit);
// The same for RapidXML's parse<0> of a zero-terminated copy of the bytes.
BASEKIT_API int rapidXmlDepth(const char* text, size_t size, int limit);

// Whether the text may be handed to the parser; logs why not, naming `source` when given.
BASEKIT_API bool checkXmlText(const char* text, size_t size, TiXmlEncoding encoding,
                              const std::string& source = std::string());
BASEKIT_API bool checkRapidXmlText(const char* text, size_t size, const std::string& source = std::string());

// The bytes of a file, at most kXmlMaxSize + 1 of them, so that the check refuses a larger
// one; false when it cannot be read (missing, a folder, a read error).
BASEKIT_API bool readXmlFile(const std::string& path, std::string& text);

// TinyXML steps over a whole UTF-8 sequence from its lead byte, even one cut off by the
// end of the text: it is parsed with a few zero bytes past its end. A refused text leaves
// the document empty, with an error.
inline bool parseXmlText(std::string text, TiXmlDocument& doc, TiXmlEncoding encoding = TIXML_DEFAULT_ENCODING,
                         const std::string& source = std::string()) {
  if (!checkXmlText(text.data(), text.size(), encoding, source)) {
    doc.Clear();
    doc.ClearError();
    doc.SetError(TiXmlBase::TIXML_ERROR, nullptr, nullptr, encoding);
    return false;
  }
  text.append(4, '\0');
  doc.Parse(text.c_str(), nullptr, encoding);
  return !doc.Error();
}

// The whole file, parsed as above; false when it cannot be read or parsed.
inline bool loadXmlFile(const std::string& path, TiXmlDocument& doc) {
  std::string text;
  if (!readXmlFile(path, text)) return false;
  return parseXmlText(std::move(text), doc, TIXML_DEFAULT_ENCODING, path);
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
