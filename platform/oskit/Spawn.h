#pragma once
// Starting programs with posix_spawn and an argument vector, never through a shell.
#include <string>
#include <vector>

#include "oskit/OskitApi.h"

namespace Os {

// The file a program name stands for: a name without '/' (or '\') is taken from the
// program's folder, a relative path too; a trailing ".exe" is dropped ("faultpost.exe"
// is "faultpost").
OSKIT_API std::string programPath(const std::string& program);

// Starts `program` with argv[0] = its path and then `args`, each arriving as one argument.
// With `pid` the caller must reap the child with waitProcess; without it the child is
// reaped in the background. False with `error` when the program cannot be started.
OSKIT_API bool spawn(const std::string& program, const std::vector<std::string>& args, int* pid = nullptr,
                     std::string* error = nullptr);

// This process's command line, its arguments joined by blanks.
OSKIT_API std::string commandLine();

// Waits for the child to end: its exit code, 128 + the signal number when a signal
// ended it, -1 when `pid` is not a child of ours.
OSKIT_API int waitProcess(int pid);

}  // namespace Os
