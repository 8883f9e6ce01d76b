#include "basekit/XmlText.h"

#include <rapidxml/rapidxml.hpp>

#include <cctype>
#include <cstring>
#include <memory>

#include "base/ICommonMgr.h"

namespace Co {
namespace {

constexpr size_t kStop = static_cast<size_t>(-1);

// TinyXML's parser without its nodes: one function per function of the parser, each
// moving over the bytes as that one does, and kStop where it gives up. Nested elements
// are a level count instead of a recursion. Bytes past the end read as zero.
class TinyLexer {
 public:
  TinyLexer(const char* text, size_t size, TiXmlEncoding encoding)
      : m_text(reinterpret_cast<const unsigned char*>(text)),
        m_size(size),
        m_encoding(encoding),
        m_condense(TiXmlBase::IsWhiteSpaceCondensed()) {}

  int depth(int limit);

 private:
  unsigned char at(size_t p) const { return p < m_size ? m_text[p] : 0; }
  bool utf8() const { return m_encoding == TIXML_ENCODING_UTF8; }
  static bool space(unsigned char c) { return std::isspace(c) || c == '\n' || c == '\r'; }
  static bool alpha(unsigned char c) { return c < 127 ? std::isalpha(c) != 0 : true; }
  static bool alnum(unsigned char c) { return c < 127 ? std::isalnum(c) != 0 : true; }
  static bool nameChar(unsigned char c) { return alnum(c) || c == '_' || c == '-' || c == '.' || c == ':'; }
  // Tags are ASCII: a byte past it never matches one, whatever the locale.
  static int lower(unsigned char c) { return c < 128 ? std::tolower(c) : 256 + c; }

  size_t skipSpace(size_t p) const;
  bool equal(size_t p, const char* tag, bool ignoreCase = false) const;
  size_t find(size_t p, unsigned char c) const;
  size_t name(size_t p) const;
  size_t entity(size_t p, std::string* value) const;
  size_t character(size_t p, std::string* value) const;
  size_t text(size_t p, bool trim, const char* end, std::string* value) const;
  size_t attribute(size_t p, std::string* value) const;
  size_t declaration(size_t p, std::string& encoding) const;
  size_t elementTag(size_t p, bool& open) const;

  const unsigned char* m_text;
  size_t m_size;
  TiXmlEncoding m_encoding;
  bool m_condense;
};

size_t TinyLexer::skipSpace(size_t p) const {
  if (!utf8()) {
    while (at(p) && space(at(p))) ++p;
    return p;
  }
  while (at(p)) {
    // Byte order marks (and two non-characters) count as white space in UTF-8.
    if (at(p) == 0xEF && ((at(p + 1) == 0xBB && at(p + 2) == 0xBF) || (at(p + 1) == 0xBF && at(p + 2) == 0xBE) ||
                          (at(p + 1) == 0xBF && at(p + 2) == 0xBF))) {
      p += 3;
      continue;
    }
    if (!space(at(p))) break;
    ++p;
  }
  return p;
}

bool TinyLexer::equal(size_t p, const char* tag, bool ignoreCase) const {
  if (!at(p)) return false;
  for (; *tag; ++tag, ++p) {
    const unsigned char c = at(p);
    const unsigned char t = static_cast<unsigned char>(*tag);
    if (!c || (ignoreCase ? lower(c) != lower(t) : c != t)) return false;
  }
  return true;
}

size_t TinyLexer::find(size_t p, unsigned char c) const {
  while (at(p) && at(p) != c) ++p;
  return at(p) ? p : kStop;
}

size_t TinyLexer::name(size_t p) const {
  if (!at(p) || !(alpha(at(p)) || at(p) == '_')) return kStop;
  while (at(p) && nameChar(at(p))) ++p;
  return p;
}

// A numeric reference runs to the first ';' and is checked backwards from there up to
// its 'x' or '#', so it may take in any bytes before the last 'x' or '#'. The value is
// what the declaration's encoding is read from, as the parser reads it.
size_t TinyLexer::entity(size_t p, std::string* value) const {
  if (at(p + 1) == '#' && at(p + 2)) {
    const bool hex = at(p + 2) == 'x';
    if (hex && !at(p + 3)) return kStop;
    const size_t end = find(p + (hex ? 3 : 2), ';');
    if (end == kStop) return kStop;
    unsigned long code = 0, mult = 1;
    for (size_t q = end - 1; at(q) != (hex ? 'x' : '#'); --q, mult *= hex ? 16 : 10) {
      const unsigned char c = at(q);
      if (c >= '0' && c <= '9')
        code += mult * (c - '0');
      else if (hex && c >= 'a' && c <= 'f')
        code += mult * (c - 'a' + 10);
      else if (hex && c >= 'A' && c <= 'F')
        code += mult * (c - 'A' + 10);
      else
        return kStop;
    }
    if (value) *value += static_cast<char>(code);
    return end + 1;
  }
  static const struct {
    const char* text;
    char c;
  } kNamed[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
  for (const auto& named : kNamed) {
    if (equal(p, named.text)) {
      if (value) *value += named.c;
      return p + std::strlen(named.text);
    }
  }
  return p + 1;  // an unknown reference: the '&' is dropped from the value
}

// In UTF-8 a lead byte takes its whole sequence, whatever the bytes that follow.
size_t TinyLexer::character(size_t p, std::string* value) const {
  const int length = utf8() ? TiXmlBase::utf8ByteTable[at(p)] : 1;
  if (length == 1) {
    if (at(p) == '&') return entity(p, value);
    if (value) *value += static_cast<char>(at(p));
    return p + 1;
  }
  if (length <= 0) return kStop;
  if (value)
    for (int i = 0; i < length && at(p + i); ++i) *value += static_cast<char>(at(p + i));
  return p + length;
}

size_t TinyLexer::text(size_t p, bool trim, const char* end, std::string* value) const {
  const bool condensed = trim && m_condense;
  if (condensed) p = skipSpace(p);
  while (at(p) && !equal(p, end)) {
    if (condensed && space(at(p))) {
      ++p;
      continue;
    }
    p = character(p, value);
    if (p == kStop) return kStop;
  }
  if (at(p)) p += std::strlen(end);
  return at(p) ? p : kStop;
}

size_t TinyLexer::attribute(size_t p, std::string* value) const {
  p = skipSpace(p);
  if (!at(p)) return kStop;
  p = name(p);
  if (p == kStop || !at(p)) return kStop;
  p = skipSpace(p);
  if (at(p) != '=') return kStop;
  p = skipSpace(p + 1);
  if (!at(p)) return kStop;
  if (at(p) == '\'') return text(p + 1, false, "'", value);
  if (at(p) == '"') return text(p + 1, false, "\"", value);
  for (; at(p) && !space(at(p)) && at(p) != '/' && at(p) != '>'; ++p) {
    if (at(p) == '\'' || at(p) == '"') return kStop;
    if (value) *value += static_cast<char>(at(p));
  }
  return p;
}

// From "<?xml" to the first '>' outside the values of its three known attributes.
size_t TinyLexer::declaration(size_t p, std::string& encoding) const {
  p += 5;
  while (at(p)) {
    if (at(p) == '>') return p + 1;
    p = skipSpace(p);
    if (equal(p, "version", true) || equal(p, "standalone", true)) {
      p = attribute(p, nullptr);
    } else if (equal(p, "encoding", true)) {
      encoding.clear();
      p = attribute(p, &encoding);
    } else {
      while (at(p) && at(p) != '>' && !space(at(p))) ++p;
    }
    if (p == kStop) return kStop;
  }
  return kStop;
}

// An element's start tag, from its '<' past its '>' (`open`) or its "/>".
size_t TinyLexer::elementTag(size_t p, bool& open) const {
  p = name(skipSpace(p + 1));
  if (p == kStop || !at(p)) return kStop;
  for (;;) {
    p = skipSpace(p);
    if (!at(p)) return kStop;
    if (at(p) == '/') {
      open = false;
      return at(p + 1) == '>' ? p + 2 : kStop;
    }
    if (at(p) == '>') {
      open = true;
      return p + 1;
    }
    p = attribute(p, nullptr);
    if (p == kStop || !at(p)) return kStop;
  }
}

int TinyLexer::depth(int limit) {
  if (m_encoding == TIXML_ENCODING_UNKNOWN && at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF)
    m_encoding = TIXML_ENCODING_UTF8;
  int level = 0, deepest = 0;
  size_t p = skipSpace(0);
  size_t before = p;  // where the white space before p starts, which a kept text begins with
  while (at(p)) {
    bool declared = false;
    std::string encoding;
    if (at(p) != '<') {
      if (level == 0) break;  // the document ends at anything but a tag
      const size_t q = text(m_condense ? p : before, true, "<", nullptr);
      if (q == kStop) break;
      p = q - 1;
    } else if (level > 0 && equal(p, "</")) {
      // The parser wants the element's own name here; any other end stops it.
      p += 2;
      while (at(p) && nameChar(at(p))) ++p;
      p = skipSpace(p);
      if (at(p) != '>') break;
      ++p;
      --level;
    } else if (equal(p, "<?xml", true)) {
      p = declaration(p, encoding);
      if (p == kStop) break;
      declared = true;
    } else if (equal(p, "<!--")) {
      p += 4;
      while (at(p) && !equal(p, "-->")) ++p;
      if (at(p)) p += 3;
    } else if (equal(p, "<![CDATA[")) {
      p += 9;
      while (at(p) && !equal(p, "]]>")) ++p;
      p = text(p, false, "]]>", nullptr);
      if (p == kStop) break;
    } else if (!equal(p, "<!") && (alpha(at(p + 1)) || at(p + 1) == '_')) {
      if (level + 1 > deepest) deepest = level + 1;
      if (deepest > limit) break;
      bool open = false;
      p = elementTag(p, open);
      if (p == kStop) break;
      if (open) {
        ++level;
        before = p;
        p = skipSpace(p);
        continue;
      }
    } else {
      // "<!DOCTYPE", a processing instruction, anything else: up to the first '>'.
      ++p;
      while (at(p) && at(p) != '>') ++p;
      if (at(p)) ++p;
    }
    if (declared && level == 0 && m_encoding == TIXML_ENCODING_UNKNOWN) {
      // The value is read as a C string: it ends at a zero character.
      const TinyLexer value(encoding.data(), encoding.size(), TIXML_ENCODING_UNKNOWN);
      m_encoding = !value.at(0) || value.equal(0, "utf-8", true) || value.equal(0, "utf8", true)
                       ? TIXML_ENCODING_UTF8
                       : TIXML_ENCODING_LEGACY;
    }
    before = p;
    p = skipSpace(p);
  }
  return deepest;
}

// RapidXML's parse<0> the same way, over its own character tables.
class RapidLexer {
 public:
  RapidLexer(const char* text, size_t size) : m_text(reinterpret_cast<const unsigned char*>(text)), m_size(size) {}

  int depth(int limit) const;

 private:
  using Tables = rapidxml::internal::lookup_tables<0>;
  unsigned char at(size_t p) const { return p < m_size ? m_text[p] : 0; }
  static bool space(unsigned char c) { return Tables::lookup_whitespace[c] != 0; }
  static bool nameChar(unsigned char c) { return Tables::lookup_node_name[c] != 0; }
  static bool attributeChar(unsigned char c) { return Tables::lookup_attribute_name[c] != 0; }
  bool equal(size_t p, const char* tag) const {
    for (; *tag; ++tag, ++p)
      if (at(p) != static_cast<unsigned char>(*tag)) return false;
    return true;
  }
  size_t skipSpace(size_t p) const {
    while (space(at(p))) ++p;
    return p;
  }
  size_t past(size_t p, const char* end) const {
    for (; !equal(p, end); ++p)
      if (!at(p)) return kStop;
    return p + std::strlen(end);
  }
  size_t doctype(size_t p) const;
  size_t elementTag(size_t p, bool& open) const;

  const unsigned char* m_text;
  size_t m_size;
};

// Up to the first '>' outside brackets, which nest.
size_t RapidLexer::doctype(size_t p) const {
  while (at(p) != '>') {
    if (!at(p)) return kStop;
    if (at(p++) != '[') continue;
    for (int depth = 1; depth > 0; ++p) {
      if (!at(p)) return kStop;
      if (at(p) == '[') ++depth;
      if (at(p) == ']') --depth;
    }
  }
  return p + 1;
}

// From the name after '<' past the '>' (`open`) or the "/>"; attribute values are quoted.
size_t RapidLexer::elementTag(size_t p, bool& open) const {
  const size_t start = p;
  while (nameChar(at(p))) ++p;
  if (p == start) return kStop;
  p = skipSpace(p);
  while (attributeChar(at(p))) {
    while (attributeChar(at(p))) ++p;
    p = skipSpace(p);
    if (at(p) != '=') return kStop;
    p = skipSpace(p + 1);
    const unsigned char quote = at(p);
    if (quote != '\'' && quote != '"') return kStop;
    ++p;
    while (at(p) && at(p) != quote) ++p;
    if (at(p) != quote) return kStop;
    p = skipSpace(p + 1);
  }
  open = at(p) == '>';
  if (open) return p + 1;
  return at(p) == '/' && at(p + 1) == '>' ? p + 2 : kStop;
}

int RapidLexer::depth(int limit) const {
  int level = 0, deepest = 0;
  size_t p = at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF ? 3 : 0;
  for (;;) {
    p = skipSpace(p);
    if (at(p) != '<') {
      if (level == 0 || !at(p)) break;  // the end, or what the parser refuses
      while (at(p) && at(p) != '<') ++p;
      continue;
    }
    if (level > 0 && at(p + 1) == '/') {
      p += 2;
      while (nameChar(at(p))) ++p;
      p = skipSpace(p);
      if (at(p) != '>') break;
      ++p;
      --level;
      continue;
    }
    ++p;
    if (at(p) == '?') {
      p = past(p + 1, "?>");  // the declaration or a processing instruction
    } else if (at(p) == '!') {
      if (equal(p + 1, "--"))
        p = past(p + 3, "-->");
      else if (equal(p + 1, "[CDATA["))
        p = past(p + 8, "]]>");
      else if (equal(p + 1, "DOCTYPE") && space(at(p + 8)))
        p = doctype(p + 9);
      else
        p = past(p + 1, ">");
    } else {
      if (level + 1 > deepest) deepest = level + 1;
      if (deepest > limit) break;
      bool open = false;
      p = elementTag(p, open);
      if (open) ++level;
    }
    if (p == kStop) break;
  }
  return deepest;
}

void logRefusal(const std::string& source, const std::string& reason) {
  const std::string text = "XML text refused" + (source.empty() ? std::string() : " (" + source + ")") + ": " + reason;
  ICommonMgr* mgr = getCommonMgr();
  ICommonLog* log = mgr ? mgr->getLog(1) : nullptr;
  if (!log) {
    std::fprintf(stderr, "basekit: %s\n", text.c_str());
    return;
  }
  *log << ICommonLog::LC_LIGHTRED << text << std::string("\n");
}

bool checkSize(size_t size, const std::string& source) {
  if (size <= kXmlMaxSize) return true;
  logRefusal(source, "more than " + std::to_string(kXmlMaxSize) + " bytes");
  return false;
}

bool checkDepth(int depth, const std::string& source) {
  if (depth <= kXmlMaxDepth) return true;
  logRefusal(source, "elements nested deeper than " + std::to_string(kXmlMaxDepth));
  return false;
}

struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};

}  // namespace

int tinyXmlDepth(const char* text, size_t size, TiXmlEncoding encoding, int limit) {
  return TinyLexer(text, size, encoding).depth(limit);
}

int rapidXmlDepth(const char* text, size_t size, int limit) { return RapidLexer(text, size).depth(limit); }

bool checkXmlText(const char* text, size_t size, TiXmlEncoding encoding, const std::string& source) {
  return checkSize(size, source) && checkDepth(tinyXmlDepth(text, size, encoding, kXmlMaxDepth), source);
}

bool checkRapidXmlText(const char* text, size_t size, const std::string& source) {
  return checkSize(size, source) && checkDepth(rapidXmlDepth(text, size, kXmlMaxDepth), source);
}

bool readXmlFile(const std::string& path, std::string& text) {
  std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) return false;
  text.clear();
  char buffer[65536];
  while (text.size() <= kXmlMaxSize) {
    const size_t got = std::fread(buffer, 1, sizeof buffer, file.get());
    text.append(buffer, got);
    if (got < sizeof buffer) break;
  }
  if (std::ferror(file.get())) return false;  // a folder, or a read error
  if (text.size() > kXmlMaxSize + 1) text.resize(kXmlMaxSize + 1);
  return true;
}

}  // namespace Co
