/*
 * Turns a library name, also one ending in ".dll", into the path of a shared object, loads it and
 * looks up its symbols. An object holds at most one library: open() and move assignment close the
 * earlier one, and the destructor closes the last. A failed call leaves its reason in error_,
 * which a later successful call clears.
 */
#include "oskit/Library.h"

#include <dlfcn.h>

#include <utility>

#include "oskit/Path.h"
#include "oskit/Trace.h"

namespace Os {
namespace {

// Only the letters of s are lowered, so the suffix must be given in lower case.
bool endsWithNoCase(const std::string& s, const char* suffix) {
  const size_t n = std::char_traits<char>::length(suffix);
  if (s.size() < n) return false;
  for (size_t i = 0; i < n; ++i) {
    char c = s[s.size() - n + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
    if (c != suffix[i]) return false;
  }
  return true;
}

// "x.dll" or "x" -> "libx.so"; anything ending in ".so" stays.
std::string soFileName(const std::string& file) {
  if (endsWithNoCase(file, ".so")) return file;
  std::string stem = file;
  if (endsWithNoCase(stem, ".dll")) stem.resize(stem.size() - 4);
  return "lib" + stem + ".so";
}

}  // namespace

// "x.dll" becomes "libx.so" in the program folder and "mods/x.dll" becomes "mods/libx.so" below
// it. A bare "x.so" keeps no folder, which leaves the search to the dynamic linker.
std::string libraryPath(const std::string& name) {
  const std::string n = toSlashes(name);
  const size_t slash = n.rfind('/');
  if (slash == std::string::npos) {
    if (endsWithNoCase(n, ".so")) return n;
    return programFolder() + "/" + soFileName(n);
  }
  std::string dir = n.substr(0, slash + 1);
  const std::string file = n.substr(slash + 1);
  if (dir[0] != '/') dir = programFolder() + "/" + dir;
  return dir + soFileName(file);
}

CLibrary::~CLibrary() { close(); }

CLibrary::CLibrary(CLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)),
      name_(std::move(other.name_)),
      path_(std::move(other.path_)),
      error_(std::move(other.error_)) {}

CLibrary& CLibrary::operator=(CLibrary&& other) noexcept {
  if (this != &other) {
    close();
    handle_ = std::exchange(other.handle_, nullptr);
    name_ = std::move(other.name_);
    path_ = std::move(other.path_);
    error_ = std::move(other.error_);
  }
  return *this;
}

bool CLibrary::open(const std::string& name) {
  close();
  error_.clear();
  name_ = name;
  if (name.empty()) {
    error_ = "cannot open library: empty name";
    return false;
  }
  path_ = libraryPath(name);
  // Clears an older message, so that the text read below belongs to this call.
  dlerror();
  // Missing symbols show up here and not at a later call, and the library's own symbols are not
  // offered to others.
  handle_ = dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    const char* why = dlerror();
    error_ = "cannot open library \"" + name + "\" (" + path_ + "): " + (why ? why : "unknown error");
    trace("%s\n", error_.c_str());
    return false;
  }
  return true;
}

void* CLibrary::symbol(const char* name) const {
  if (!name || !*name) {
    error_ = "no symbol name given";
    return nullptr;
  }
  if (!handle_) {
    error_ = std::string("cannot resolve \"") + name + "\": no library is open";
    return nullptr;
  }
  dlerror();
  void* p = dlsym(handle_, name);
  // A symbol whose address is null counts as not found too.
  if (!p) {
    const char* why = dlerror();
    error_ =
        std::string("symbol \"") + name + "\" not found in \"" + name_ + "\"" + (why ? std::string(": ") + why : "");
    trace("%s\n", error_.c_str());
    return nullptr;
  }
  error_.clear();
  return p;
}

void CLibrary::close() {
  if (handle_) {
    dlclose(handle_);
    handle_ = nullptr;
  }
}

}  // namespace Os
