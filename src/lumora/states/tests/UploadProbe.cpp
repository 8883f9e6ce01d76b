// Stands in for the log uploader: writes "<its path>.out" with one line "arg <text>" per
// argument, then one line "fd <n>" per descriptor it holds open, then "end".
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  std::string report;
  for (int i = 1; i < argc; ++i) report += std::string("arg ") + argv[i] + "\n";
  // Listed before the report file opens; the listing's own descriptor is left out.
  if (DIR* fds = opendir("/proc/self/fd")) {
    const int own = dirfd(fds);
    while (const dirent* entry = readdir(fds)) {
      if (entry->d_name[0] == '.') continue;
      const int fd = std::atoi(entry->d_name);
      if (fd != own) report += "fd " + std::to_string(fd) + "\n";
    }
    closedir(fds);
  }
  report += "end\n";
  const std::string path = std::string(argv[0]) + ".out";
  const std::string part = path + ".part";
  const int out = open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (out < 0) return 1;
  const bool written = write(out, report.data(), report.size()) == static_cast<ssize_t>(report.size());
  close(out);
  // The whole report appears at once.
  return written && rename(part.c_str(), path.c_str()) == 0 ? 0 : 1;
}
