/*
 * Turns logged calls into readable text and filters the log by interface and operation. Arguments
 * are held as std::any, so the text is found by trying a fixed list of types. Both filters keep
 * the log's order and return copies.
 */
#include "clientkit/Recording.h"

#include <algorithm>
#include <cstdint>
#include <sstream>

namespace kit {

namespace {

// The pointer form of any_cast gives null on a type mismatch instead of throwing, and it matches
// the exact type: a stored short is not found as int.
template <class T>
bool put(std::ostringstream& out, const std::any& value) {
  if (const T* v = std::any_cast<T>(&value)) {
    // Byte types go through int, so 7 prints as "7" and not as a control character.
    if constexpr (std::is_same<T, bool>::value)
      out << (*v ? "true" : "false");
    else if constexpr (std::is_same<T, signed char>::value || std::is_same<T, unsigned char>::value)
      out << static_cast<int>(*v);
    else
      out << *v;
    return true;
  }
  return false;
}

// At most one put can match, and || stops there. Types outside the list, such as records, become
// "{}".
std::string describe(const std::any& value) {
  std::ostringstream out;
  if (put<bool>(out, value) || put<int>(out, value) || put<unsigned>(out, value) || put<short>(out, value) ||
      put<unsigned short>(out, value) || put<long>(out, value) || put<unsigned long>(out, value) ||
      put<long long>(out, value) || put<unsigned long long>(out, value) || put<signed char>(out, value) ||
      put<unsigned char>(out, value) || put<float>(out, value) || put<double>(out, value) ||
      put<std::string>(out, value))
    return out.str();
  return "{}";
}

}  // namespace

std::string Call::text() const {
  std::string line = op + "(";
  for (size_t i = 0; i < args.size(); ++i) line += (i ? ", " : "") + describe(args[i]);
  return line + ")";
}

// An empty op matches each operation of the interface.
std::vector<Call> CallLog::of(const std::string& iface, const std::string& op) const {
  std::vector<Call> found;
  for (const Call& call : calls)
    if (call.iface == iface && (op.empty() || call.op == op)) found.push_back(call);
  return found;
}

std::vector<std::string> CallLog::lines(const std::vector<std::string>& ifaces) const {
  std::vector<std::string> found;
  for (const Call& call : calls)
    if (ifaces.empty() || std::find(ifaces.begin(), ifaces.end(), call.iface) != ifaces.end())
      found.push_back(call.iface + "." + call.text());
  return found;
}

}  // namespace kit
