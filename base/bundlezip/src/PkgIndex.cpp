/*
 * Turns a zip's central directory into a PkgIndex. readIndex first has the whole archive checked
 * for shared data, then walks the entries and passes each to addMember, which checks name and
 * sizes and files the member under its folded name. byName holds positions in the members vector,
 * so members may be appended or overwritten in place but not removed or reordered. An entry that
 * is refused is left out and the rest of the package stays usable.
 */
#include "PkgIndex.h"

#include <limits>

#include "bundlezip/PkgDirent.h"
#include "bundlezip/PkgLog.h"
#include "bundlezip/PkgName.h"
#include "bundlezip/ZipMember.h"
#include "oskit/Text.h"

namespace Bundle {

// Plain ASCII is the same in GBK and UTF-8, so the conversion runs only when a byte of 0x80 or
// more turns up. If it yields nothing, the bytes are used as given.
std::string fileSystemPath(const std::string& narrow) {
  for (unsigned char c : narrow) {
    if (c >= 0x80) {
      std::string utf8 = Os::gbkToUtf8(narrow);
      return utf8.empty() ? narrow : utf8;
    }
  }
  return narrow;
}

// The name as given is tried first, then as a folder: "Media" looks for "media" and, failing that,
// "media/". The pointer holds only as long as members does not change.
const PkgMember* PkgIndex::find(const std::string& name) const {
  std::string key = foldCase(name);
  auto it = byName.find(key);
  if (it == byName.end() && (key.empty() || key.back() != '/')) it = byName.find(key + "/");
  return it == byName.end() ? nullptr : &members[it->second];
}

namespace {

// Records the folders a name implies, since a package need not have entries for them: "A/b/c.png"
// adds "a/b" and then "a". The name must not be empty.
void addFolders(PkgIndex& index, const std::string& name) {
  std::string folded = foldCase(name);
  if (!folded.empty() && folded.back() == '/') folded.pop_back();
  std::string path, base;
  splitName(folded, path, base);
  if (name.back() == '/') index.folders.insert(folded);
  while (!path.empty()) {
    path.pop_back();
    index.folders.insert(path);
    std::string shorter;
    splitName(path, shorter, base);
    path = shorter;
  }
}

void addMember(PkgIndex& index, const std::string& raw, const unz_file_info64& info, const unz64_file_pos& pos) {
  if (raw.find('\0') != std::string::npos || !isSafeMemberName(raw)) {
    log("package " + index.path + ": member \"" + raw + "\" refused, its name leaves the package");
    return;
  }
  PkgMember m;
  m.name = normalisePath(raw);
  if (m.name.empty()) return;
  // With the NUL, d_name has room for 259 bytes of name.
  if (m.name.size() >= sizeof(pkg_dirent{}.d_name)) {
    log("package " + index.path + ": member \"" + raw + "\" skipped, its name is too long");
    return;
  }
  constexpr auto kMax = std::numeric_limits<uint32_t>::max();
  // The directory entry holds 32-bit sizes; past this check the casts below lose nothing.
  if (info.uncompressed_size > kMax || info.compressed_size > kMax) {
    log("package " + index.path + ": member \"" + raw + "\" skipped, it is too large");
    return;
  }
  m.folder = m.name.back() == '/';
  m.csize = static_cast<uint32_t>(info.compressed_size);
  m.size = static_cast<uint32_t>(info.uncompressed_size);
  m.pos = pos;
  const std::string key = foldCase(m.name);
  auto it = index.byName.find(key);
  if (it != index.byName.end()) {
    // Overwriting in place keeps the positions in byName valid. The folders need no update, as an
    // equal key has equal parents.
    index.members[it->second] = std::move(m);  // the later member of a name wins
  } else {
    index.byName.emplace(key, index.members.size());
    addFolders(index, m.name);
    index.members.push_back(std::move(m));
  }
}

}  // namespace

bool readIndex(const std::string& path, PkgIndex& index) {
  index.path = path;
  index.fsPath = fileSystemPath(path);
  // The root is entered by hand, so that it can be opened even in a package without members.
  index.folders.insert("");
  unzFile uf = unzOpen64(index.fsPath.c_str());
  if (!uf) return false;
  // Members that share stored bytes would inflate the same data again and again.
  std::string first, second;
  if (findSharedData(uf, &first, &second)) {
    unzClose(uf);
    log("package " + path + ": members \"" + first + "\" and \"" + second +
        "\" share stored data, the package is refused");
    return false;
  }
  // A zip stores the name length in 16 bits, so 0xFFFF bytes hold any name. Cutting by
  // size_filename rather than at a NUL lets addMember see a NUL inside the name.
  std::string name(0xFFFF, '\0');
  // findSharedData leaves the archive on no particular member, so the walk must start from the
  // first.
  int err = unzGoToFirstFile(uf);
  while (err == UNZ_OK) {
    unz_file_info64 info{};
    err = unzGetCurrentFileInfo64(uf, &info, name.data(), static_cast<uLong>(name.size()), nullptr, 0, nullptr, 0);
    if (err != UNZ_OK) break;
    unz64_file_pos pos{};
    err = unzGetFilePos64(uf, &pos);
    if (err != UNZ_OK) break;
    const std::string raw = name.substr(0, info.size_filename);
    addMember(index, raw, info, pos);
    err = unzGoToNextFile(uf);
  }
  unzClose(uf);
  // A walk that breaks off still counts as success, with the members read so far.
  if (err != UNZ_END_OF_LIST_OF_FILE) {
    log("package " + path + ": directory is damaged, " + std::to_string(index.members.size()) + " members read");
  }
  return true;
}

}  // namespace Bundle
