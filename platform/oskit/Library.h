#pragma once
// Libraries loaded by name in place of LoadLibrary / GetProcAddress / FreeLibrary.
#include <string>

#include "oskit/OskitApi.h"

namespace Os {

// The file a library name stands for:
//   "x.dll" (any letter case of ".dll") or a bare "x" -> "<program folder>/libx.so";
//   a name ending in ".so" -> used as is (the dynamic linker's search);
//   a name with '/' or '\' -> a path ('\' becomes '/'), relative ones taken from the
//   program's folder; a final "x.dll" part becomes "libx.so".
OSKIT_API std::string libraryPath(const std::string& name);

class OSKIT_API CLibrary {
 public:
  CLibrary() = default;
  // Unloads the library: objects made by it must be gone first.
  ~CLibrary();
  CLibrary(const CLibrary&) = delete;
  CLibrary& operator=(const CLibrary&) = delete;
  CLibrary(CLibrary&& other) noexcept;
  CLibrary& operator=(CLibrary&& other) noexcept;

  // Closes a library already open, then loads `name`. False with lastError() on failure.
  bool open(const std::string& name);
  // Address of an extern "C" name, or nullptr with lastError().
  void* symbol(const char* name) const;
  template <typename Fn>
  Fn function(const char* name) const {
    return reinterpret_cast<Fn>(symbol(name));
  }
  void close();
  bool isOpen() const { return handle_ != nullptr; }
  const std::string& lastError() const { return error_; }
  // The file that was opened (or tried last).
  const std::string& path() const { return path_; }

 private:
  void* handle_ = nullptr;
  std::string name_;
  std::string path_;
  mutable std::string error_;
};

}  // namespace Os
