#pragma once
// Functions of a library loaded at run time, looked up by name.
#include <dlfcn.h>

#include <string>

namespace Os {

// Sets `out` to the symbol `name` of `lib`; the first missing name goes into `error`.
template <typename F>
bool resolveSymbol(void* lib, const char* name, F& out, std::string& error) {
  out = reinterpret_cast<F>(dlsym(lib, name));
  if (!out && error.empty()) error = std::string("missing ") + name;
  return out != nullptr;
}

}  // namespace Os
