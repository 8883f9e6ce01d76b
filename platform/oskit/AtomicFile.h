#pragma once
// Whole-file replacement that a crash cannot leave half written: the new bytes go to a
// temporary file beside the target ("<name>.tmp<pid>"), are flushed to disk and renamed
// over the target. Readers see the old or the new content, never a mix.
#include <string>
#include <string_view>

#include "oskit/OskitApi.h"

namespace Os {

// The file a write to `path` changes: the final target when `path` is a symbolic link
// (chains followed, relative links taken from the link's folder), else `path` itself.
OSKIT_API std::string writeTarget(const std::string& path);

// Replaces the content of `path` (through symbolic links) with `bytes`. An existing
// file keeps its permission bits; a new one gets 0666 less the umask. Temporary files
// of writers that died are removed first. False, with the reason in `error`, when the
// folder cannot be written; the old file is then untouched.
OSKIT_API bool replaceFile(const std::string& path, std::string_view bytes, std::string* error = nullptr);

// The temporary file a process uses for `target`.
OSKIT_API std::string tempFileFor(const std::string& target, long pid);

}  // namespace Os
