// An answer body read as the web-service client reads it: the text of its "string"
// element as JSON or, when the body is no such document, the body itself. A short text
// must read as the parser's callback form reads it with the same rule (the first
// member of a name kept in every object, the top-level members counted as they came).
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "lumora/stores/WebAnswer.h"

using nlohmann::json;

namespace {

// Longest text compared: the callback form's time grows with the square of the items.
constexpr size_t kCompared = 4096;

bool callbackForm(const std::string& text, WebAnswer::Json& out) {
  std::vector<std::set<std::string>> seen;
  size_t topKeys = 0;
  const json::parser_callback_t callback = [&](int depth, json::parse_event_t event, json& parsed) {
    if (depth < 0) return true;
    const size_t d = static_cast<size_t>(depth);
    if (event == json::parse_event_t::object_start) {
      if (seen.size() < d + 2) seen.resize(d + 2);
      seen[d + 1].clear();
    } else if (event == json::parse_event_t::key) {
      if (d == 1) ++topKeys;
      if (seen.size() < d + 1) seen.resize(d + 1);
      return seen[d].insert(parsed.get<std::string>()).second;
    }
    return true;
  };
  json value = json::parse(text, callback, false);
  if (value.is_discarded() || !value.is_object()) return false;
  out.value = std::move(value);
  out.members = topKeys;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string body(reinterpret_cast<const char*>(data), size);
  std::string text;
  if (!WebAnswer::elementText(body, text)) text = body;
  WebAnswer::Json got;
  got.members = 7;
  const bool ok = WebAnswer::parseJson(text, got);
  if (!ok && got.members != 7) __builtin_trap();  // a refused text leaves the answer alone
  if (ok && (!got.value.is_object() || got.members < got.value.size())) __builtin_trap();
  if (text.size() <= kCompared) {
    WebAnswer::Json expected;
    const bool expectedOk = callbackForm(text, expected);
    if (ok != expectedOk) __builtin_trap();
    if (ok && (got.members != expected.members || got.value != expected.value)) __builtin_trap();
  }
  return 0;
}
