#pragma once
// An environment variable set (or removed) for the life of the object and put back as it
// was when the object goes.
#include <cstdlib>
#include <string>

namespace testsupport {

class EnvVar {
 public:
  // A null value removes the variable.
  EnvVar(const std::string& name, const char* value) : m_name(name) {
    const char* old = std::getenv(name.c_str());
    m_had = old != nullptr;
    if (old) m_old = old;
    set(value);
  }
  EnvVar(const std::string& name, const std::string& value) : EnvVar(name, value.c_str()) {}
  ~EnvVar() { set(m_had ? m_old.c_str() : nullptr); }
  EnvVar(const EnvVar&) = delete;
  EnvVar& operator=(const EnvVar&) = delete;

  void set(const char* value) {
    if (value)
      ::setenv(m_name.c_str(), value, 1);
    else
      ::unsetenv(m_name.c_str());
  }

 private:
  std::string m_name;
  std::string m_old;
  bool m_had = false;
};

}  // namespace testsupport
