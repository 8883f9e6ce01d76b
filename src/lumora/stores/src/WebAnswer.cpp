#include "lumora/stores/WebAnswer.h"

#include <tinyxml.h>

#include <exception>
#include <utility>
#include <vector>

#include "basekit/XmlText.h"

using nlohmann::json;

namespace WebAnswer {
namespace {

// Builds the value as the parser reads it, one pass: a member whose name its object
// already holds is skipped with everything inside it.
class FirstMemberBuilder {
 public:
  explicit FirstMemberBuilder(json& root) : m_root(root) {}

  size_t topMembers() const { return m_topMembers; }

  bool null() { return scalar(nullptr); }
  bool boolean(bool v) { return scalar(v); }
  bool number_integer(json::number_integer_t v) { return scalar(v); }
  bool number_unsigned(json::number_unsigned_t v) { return scalar(v); }
  bool number_float(json::number_float_t v, const json::string_t&) { return scalar(v); }
  bool string(json::string_t& v) { return scalar(v); }
  bool binary(json::binary_t& v) { return scalar(std::move(v)); }

  bool start_object(std::size_t) { return open(json::value_t::object); }
  bool start_array(std::size_t) { return open(json::value_t::array); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }

  bool key(json::string_t& name) {
    if (m_skipping > 0) return true;
    if (m_open.size() == 1) ++m_topMembers;
    auto placed = m_open.back()->get_ref<json::object_t&>().try_emplace(name, nullptr);
    m_slot = placed.second ? &placed.first->second : nullptr;
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const json::exception&) { return false; }

 private:
  // Where the next value goes; null when it is skipped.
  json* place() {
    if (m_open.empty()) return &m_root;
    json& parent = *m_open.back();
    if (parent.is_array()) {
      auto& items = parent.get_ref<json::array_t&>();
      items.emplace_back();
      return &items.back();
    }
    return std::exchange(m_slot, nullptr);
  }

  template <typename Value>
  bool scalar(Value&& v) {
    if (m_skipping > 0) return true;
    if (json* at = place()) *at = json(std::forward<Value>(v));
    return true;
  }

  bool open(json::value_t kind) {
    if (m_skipping > 0) {
      ++m_skipping;
      return true;
    }
    json* at = place();
    if (!at) {
      m_skipping = 1;
      return true;
    }
    *at = json(kind);
    m_open.push_back(at);
    return true;
  }

  bool close() {
    if (m_skipping > 0)
      --m_skipping;
    else
      m_open.pop_back();
    return true;
  }

  json& m_root;
  std::vector<json*> m_open;  // the objects and arrays being filled, innermost last
  json* m_slot = nullptr;     // the value of the object's last member, when it is kept
  size_t m_skipping = 0;      // depth inside a skipped value
  size_t m_topMembers = 0;
};

}  // namespace

bool elementText(const std::string& body, std::string& text) {
  text.clear();
  TiXmlDocument doc;
  if (!Co::parseXmlText(body + "\r\n", doc)) return false;
  const TiXmlElement* root = doc.RootElement();
  if (!root || root->ValueStr() != "string") return false;
  if (const char* t = root->GetText()) text = t;
  return true;
}

bool parseJson(const std::string& text, Json& out) {
  try {
    json value;
    FirstMemberBuilder builder(value);
    if (!json::sax_parse(text, &builder) || !value.is_object()) return false;
    out.value = std::move(value);
    out.members = builder.topMembers();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace WebAnswer
