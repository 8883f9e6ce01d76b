#pragma once
// The kit's recording doubles share one ordered call log: every call of a double appends
// (interface, object, operation, copies of the arguments). Answers are set per double and
// operation; an operation without an answer returns a value-initialised result.
#include <any>
#include <cstddef>
#include <map>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace kit {

struct Call {
  std::string iface;   // the interface, e.g. "IGuiRoomControl"
  std::string object;  // the double's name, e.g. "RoomControl" for a window getter's double
  std::string op;
  std::vector<std::any> args;

  // The argument as its decayed type (texts given as character pointers are std::string).
  template <class T>
  const T& arg(size_t i) const {
    return std::any_cast<const T&>(args.at(i));
  }
  // "op(1, text, true)": numbers, flags and texts by value, other values as "{}".
  std::string text() const;
};

class CallLog {
 public:
  std::vector<Call> calls;

  void clear() { calls.clear(); }
  // The calls of one interface (and operation), in order.
  std::vector<Call> of(const std::string& iface, const std::string& op = std::string()) const;
  size_t count(const std::string& iface, const std::string& op = std::string()) const { return of(iface, op).size(); }
  // "Iface.op(args)" for every call of the interfaces named (all when none is named).
  std::vector<std::string> lines(const std::vector<std::string>& ifaces = {}) const;
};

// Base of every generated double.
class Double {
 public:
  Double(CallLog* log, std::string iface, std::string object)
      : m_log(log), m_iface(std::move(iface)), m_object(std::move(object)) {}
  Double(const Double&) = delete;
  Double& operator=(const Double&) = delete;

  // What `op` returns from now on.
  template <class T>
  void answer(const std::string& op, T value) {
    m_answers[op] = std::any(std::move(value));
  }
  void clearAnswers() { m_answers.clear(); }
  const std::string& objectName() const { return m_object; }
  CallLog* callLog() const { return m_log; }

 protected:
  template <class R, class... A>
  R rec(const char* op, const A&... args) {
    if (m_log) m_log->calls.push_back(Call{m_iface, m_object, op, {keep(args)...}});
    if constexpr (std::is_void<R>::value) {
      return;
    } else if constexpr (std::is_reference<R>::value) {
      typedef std::remove_cv_t<std::remove_reference_t<R>> T;
      std::any& slot = m_answers[op];
      if (!std::any_cast<T>(&slot)) slot = T();
      return *std::any_cast<T>(&slot);
    } else {
      auto it = m_answers.find(op);
      if (it != m_answers.end())
        if (const R* value = std::any_cast<R>(&it->second)) return *value;
      return R();
    }
  }

 private:
  template <class A>
  static std::any keep(const A& value) {
    if constexpr (std::is_same<std::decay_t<A>, const char*>::value || std::is_same<std::decay_t<A>, char*>::value)
      return std::any(std::string(value ? value : ""));
    else
      return std::any(value);
  }

  CallLog* m_log;
  std::string m_iface;
  std::string m_object;
  std::map<std::string, std::any> m_answers;
};

}  // namespace kit
