/*
 * Wraps answer texts in XML and takes form bodies apart. DecodeForm splits the body before it
 * decodes each name and value, so an encoded "&" or "=" stays part of the data. FormValue then
 * searches the decoded pairs in their order.
 */
#include "velaworld/wire/WebForms.h"

namespace worldwire {

namespace {

std::string escaped(const std::string& text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A "%" without two hex digits after it is kept as it stands: "%41" gives "A", while "%4" and
// "%zz" come out unchanged.
std::string decodeComponent(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out += ' ';
    } else if (text[i] == '%' && i + 2 < text.size() && hexDigit(text[i + 1]) >= 0 && hexDigit(text[i + 2]) >= 0) {
      out += static_cast<char>(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

std::string WebAnswer(const std::string& text) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<string xmlns=\"http://tempuri.org/\">" + escaped(text) +
         "</string>";
}

std::string WebAnswerEmpty() {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<string xmlns=\"http://tempuri.org/\" />";
}

FormFields DecodeForm(const std::string& body) {
  FormFields fields;
  size_t pos = 0;
  // Ends because the last pair sets pos to size + 1. In "a=1&&b" the empty middle part is skipped,
  // and "b" becomes a field with an empty value.
  while (pos <= body.size()) {
    size_t end = body.find('&', pos);
    if (end == std::string::npos) end = body.size();
    const std::string pair = body.substr(pos, end - pos);
    if (!pair.empty()) {
      const size_t eq = pair.find('=');
      fields.emplace_back(decodeComponent(pair.substr(0, eq)),
                          eq == std::string::npos ? std::string() : decodeComponent(pair.substr(eq + 1)));
    }
    pos = end + 1;
  }
  return fields;
}

std::string FormValue(const FormFields& fields, const std::string& name) {
  for (const auto& f : fields)
    if (f.first == name) return f.second;
  return std::string();
}

}  // namespace worldwire
