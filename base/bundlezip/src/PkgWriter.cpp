#include "bundlezip/PkgWriter.h"

#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <limits>
#include <memory>
#include <vector>

#include <zip.h>

#include "PkgIndex.h"
#include "bundlezip/PkgName.h"

namespace Bundle {

namespace {

zip_fileinfo infoFor(std::time_t when) {
  zip_fileinfo zi{};
  std::tm tm{};
  localtime_r(&when, &tm);
  zi.tmz_date.tm_sec = static_cast<uInt>(tm.tm_sec);
  zi.tmz_date.tm_min = static_cast<uInt>(tm.tm_min);
  zi.tmz_date.tm_hour = static_cast<uInt>(tm.tm_hour);
  zi.tmz_date.tm_mday = static_cast<uInt>(tm.tm_mday);
  zi.tmz_date.tm_mon = static_cast<uInt>(tm.tm_mon);
  zi.tmz_date.tm_year = static_cast<uInt>(tm.tm_year + 1900);
  return zi;
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

constexpr std::size_t kMaxMember = std::numeric_limits<uint32_t>::max();

}  // namespace

CPkgWriter::~CPkgWriter() { close(); }

bool CPkgWriter::fail(std::string text) {
  m_error = std::move(text);
  return false;
}

bool CPkgWriter::open(const std::string& path) {
  close();
  m_error.clear();
  const std::string fs = fileSystemPath(path);
  struct stat st {};
  int mode = APPEND_STATUS_CREATE;
  if (::stat(fs.c_str(), &st) == 0) {
    PkgIndex index;
    unzFile probe = unzOpen64(fs.c_str());
    if (!probe) return fail("not a package file: " + path);
    unzClose(probe);
    readIndex(path, index);
    for (const auto& [key, at] : index.byName) m_names.insert(key);
    mode = APPEND_STATUS_ADDINZIP;
  }
  m_zip = zipOpen64(fs.c_str(), mode);
  if (!m_zip) {
    m_names.clear();
    return fail("cannot open package file: " + path);
  }
  m_path = path;
  return true;
}

bool CPkgWriter::checkName(std::string_view name, std::string& member) {
  if (!m_zip) return fail("no package is open");
  if (!isSafeMemberName(name)) return fail("member name refused: " + std::string(name));
  member = normalisePath(name);
  if (member.empty()) return fail("member name is empty");
  if (member.size() >= sizeof(pkg_dirent{}.d_name) - 1)
    return fail("member name too long: " + member);
  return true;
}

bool CPkgWriter::addFolderEntry(const std::string& folder) {
  const std::string entry = folder + "/";
  if (m_names.count(foldCase(entry))) return true;
  zip_fileinfo zi = infoFor(std::time(nullptr));
  if (zipOpenNewFileInZip64(m_zip, entry.c_str(), &zi, nullptr, 0, nullptr, 0, nullptr, 0, 0, 0) !=
          ZIP_OK ||
      zipCloseFileInZip(m_zip) != ZIP_OK)
    return fail("cannot write folder " + entry + " to " + m_path);
  m_names.insert(foldCase(entry));
  return true;
}

bool CPkgWriter::addParents(const std::string& member) {
  for (std::size_t i = member.find('/'); i != std::string::npos && i + 1 < member.size();
       i = member.find('/', i + 1)) {
    if (!addFolderEntry(member.substr(0, i))) return false;
  }
  return true;
}

bool CPkgWriter::addFolder(std::string_view folder) {
  std::string member;
  if (!checkName(folder, member)) return false;
  if (member.back() == '/') member.pop_back();
  if (!addParents(member)) return false;
  return addFolderEntry(member);
}

namespace {

// Writes one deflated member whose bytes come from `next` (returns 0 at the end, <0 on error).
template <typename Next>
bool writeMember(zipFile zf, const std::string& name, std::time_t when, Next next) {
  zip_fileinfo zi = infoFor(when);
  if (zipOpenNewFileInZip64(zf, name.c_str(), &zi, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                            Z_DEFAULT_COMPRESSION, 0) != ZIP_OK)
    return false;
  std::vector<char> buf(1 << 16);
  bool ok = true;
  for (;;) {
    long n = next(buf.data(), buf.size());
    if (n < 0) ok = false;
    if (n <= 0) break;
    if (zipWriteInFileInZip(zf, buf.data(), static_cast<unsigned>(n)) != ZIP_OK) {
      ok = false;
      break;
    }
  }
  return zipCloseFileInZip(zf) == ZIP_OK && ok;
}

}  // namespace

bool CPkgWriter::addBytes(std::string_view name, const void* data, std::size_t size) {
  std::string member;
  if (!checkName(name, member)) return false;
  if (member.back() == '/') return fail("member name names a folder: " + member);
  if (size > kMaxMember) return fail("member too large: " + member);
  if (!addParents(member)) return false;
  const char* p = static_cast<const char*>(data);
  std::size_t left = size;
  bool ok = writeMember(m_zip, member, std::time(nullptr), [&](char* out, std::size_t cap) {
    std::size_t n = std::min(cap, left);
    if (n) std::copy(p, p + n, out);
    p += n;
    left -= n;
    return static_cast<long>(n);
  });
  if (!ok) return fail("cannot write member " + member + " to " + m_path);
  m_names.insert(foldCase(member));
  return true;
}

bool CPkgWriter::addFile(const std::string& diskPath, std::string_view name) {
  std::string member;
  if (!checkName(name, member)) return false;
  if (member.back() == '/') return fail("member name names a folder: " + member);
  const std::string fs = fileSystemPath(diskPath);
  struct stat st {};
  if (::stat(fs.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    return fail("not a readable file: " + diskPath);
  if (static_cast<unsigned long long>(st.st_size) > kMaxMember)
    return fail("file too large: " + diskPath);
  std::unique_ptr<std::FILE, FileCloser> f(std::fopen(fs.c_str(), "rb"));
  if (!f) return fail("cannot open file: " + diskPath);
  if (!addParents(member)) return false;
  bool ok = writeMember(m_zip, member, st.st_mtime, [&](char* out, std::size_t cap) {
    std::size_t n = std::fread(out, 1, cap, f.get());
    if (n == 0 && std::ferror(f.get())) return -1L;
    return static_cast<long>(n);
  });
  if (!ok) return fail("cannot write member " + member + " from " + diskPath);
  m_names.insert(foldCase(member));
  return true;
}

bool CPkgWriter::close() {
  if (!m_zip) return true;
  const bool ok = zipClose(m_zip, nullptr) == ZIP_OK;
  m_zip = nullptr;
  m_names.clear();
  if (!ok) return fail("cannot finish package file: " + m_path);
  return true;
}

}  // namespace Bundle
