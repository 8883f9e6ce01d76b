/*
 * Reads members out of packages. CPkg reads the directory once into a PkgIndex, which is then
 * shared by the CPkgDir it hands out and the stores made from that, so a store keeps working after
 * its directory is closed. A store opens an archive handle of its own for the member it reads and
 * takes the data through CMemberReader, which holds it to the declared size. Reading, seeking and
 * stat need a successful pkg_file_open first.
 */
#include "bundlezip/BundleStore.h"

#include <algorithm>
#include <cstring>

#include "PkgIndex.h"
#include "bundlezip/PkgLog.h"
#include "bundlezip/PkgName.h"
#include "bundlezip/ZipMember.h"

using Bundle::PkgIndex;
using Bundle::PkgMember;

namespace {

// At most 259 bytes of the name are copied into zeroed memory, so d_name always ends in NUL.
// addMember has already skipped longer names, so none is cut here.
void fill(const PkgMember& m, pkg_dirent* ent) {
  std::memset(ent, 0, sizeof(*ent));
  ent->d_type = m.folder ? PKG_DT_DIR : PKG_DT_FILE;
  ent->d_csize = m.csize;
  ent->d_size = m.size;
  std::memcpy(ent->d_name, m.name.data(), std::min(m.name.size(), sizeof(ent->d_name) - 1));
}

}  // namespace

// CBundleStore

CBundleStore::CBundleStore(std::shared_ptr<const PkgIndex> index, std::string folder)
    : m_index(std::move(index)), m_folder(std::move(folder)), m_reader(std::make_unique<Bundle::CMemberReader>()) {}

CBundleStore::~CBundleStore() { pkg_file_close(); }

bool CBundleStore::pkg_file_open(const char* name) {
  pkg_file_close();
  if (!m_index || !name) return false;
  std::string full = m_folder.empty() ? std::string(name) : m_folder + "/" + name;
  // Normalising after the join lets a name climb inside the package: folder "media/ui" with
  // "../a.txt" reaches "media/a.txt". A climb above the root leaves a ".." behind, which the next
  // check refuses.
  full = Bundle::normalisePath(full);
  if (full.empty() || !Bundle::isSafeMemberName(full)) return false;
  auto it = m_index->byName.find(Bundle::foldCase(full));
  if (it == m_index->byName.end() || m_index->members[it->second].folder) return false;
  // Set before reopen(), which looks the member up through it; the close on failure puts it back
  // to -1.
  m_member = static_cast<long>(it->second);
  if (!reopen()) {
    pkg_file_close();
    return false;
  }
  return true;
}

// Puts the current member at its first byte. The first call opens the archive and goes to the
// position kept in the index; on a restart the handle already stands on the member, so only the
// reader is closed and opened again.
bool CBundleStore::reopen() {
  const PkgMember& m = m_index->members[static_cast<std::size_t>(m_member)];
  if (m_zip) {
    m_reader->close();
  } else {
    m_zip = unzOpen64(m_index->fsPath.c_str());
    if (!m_zip) return false;
    unz64_file_pos pos = m.pos;
    if (unzGoToFilePos64(m_zip, &pos) != UNZ_OK) {
      Bundle::log("package " + m_index->path + ": member \"" + m.name + "\" not found");
      return false;
    }
  }
  m_pos = 0;
  if (!m_reader->open(m_zip, m.size)) {
    Bundle::log("package " + m_index->path + ": member \"" + m.name + "\" " + m_reader->error());
    return false;
  }
  return true;
}

bool CBundleStore::pkg_file_stat(pkg_dirent* ent) const {
  if (m_member < 0 || !ent) return false;
  fill(m_index->members[static_cast<std::size_t>(m_member)], ent);
  return true;
}

int32_t CBundleStore::pkg_file_read(void* buf, uint32_t count) {
  // A failed reader is turned away here without another log line, until a backward seek opens the
  // member afresh.
  if (!m_zip || !m_reader->isOpen() || m_reader->failed()) return -1;
  const int32_t n = m_reader->read(buf, count);
  if (n < 0) {
    Bundle::log("package " + m_index->path + ": member \"" + m_index->members[static_cast<std::size_t>(m_member)].name +
                "\" " + m_reader->error());
    return -1;
  }
  m_pos = static_cast<uint32_t>(m_reader->position());
  return n;
}

bool CBundleStore::pkg_seek(uint32_t pos) {
  if (!m_zip) return false;
  // A position past the end becomes the end: 50 in a member of 10 bytes goes to 10.
  pos = std::min(pos, m_index->members[static_cast<std::size_t>(m_member)].size);
  // Inflating only runs forward, so going back means starting over: from 100 to 40, the member is
  // reopened and 40 bytes are read and thrown away. pkg_file_read moves m_pos, which ends the loop
  // below.
  if (pos < m_pos && !reopen()) return false;
  char scratch[16384];
  while (m_pos < pos) {
    int32_t n = pkg_file_read(scratch, std::min<uint32_t>(sizeof scratch, pos - m_pos));
    if (n <= 0) return false;
  }
  return true;
}

uint32_t CBundleStore::pkg_tell() const { return m_pos; }

// The reader is closed before the handle it reads through. May be called with nothing open, as
// pkg_file_open and the destructor do.
void CBundleStore::pkg_file_close() {
  m_reader->close();
  if (m_zip) {
    unzClose(m_zip);
    m_zip = nullptr;
  }
  m_member = -1;
  m_pos = 0;
}

// CPkgDir

CPkgDir::CPkgDir(std::shared_ptr<const PkgIndex> index) : m_index(std::move(index)) {}

CPkgDir::~CPkgDir() = default;

// The argument is not used; the result tells whether the index is still held.
bool CPkgDir::pkg_dir_open(const char*) { return m_index != nullptr; }

bool CPkgDir::pkg_dir_read() {
  m_entries.clear();
  if (!m_index) return false;
  m_entries.resize(m_index->members.size());
  for (std::size_t i = 0; i < m_entries.size(); ++i) fill(m_index->members[i], &m_entries[i]);
  return true;
}

std::unique_ptr<CBundleStore> CPkgDir::pkg_dir_openRel(const char* folder) const {
  if (!m_index || !folder) return nullptr;
  std::string f = Bundle::normalisePath(folder);
  // The keys in folders carry no trailing slash, so "media/" must become "media" before the
  // lookup. The empty path is among them and stands for the root.
  if (!f.empty() && f.back() == '/') f.pop_back();
  if (!f.empty() && !Bundle::isSafeMemberName(f)) return nullptr;
  if (!m_index->folders.count(Bundle::foldCase(f))) return nullptr;
  return std::make_unique<CBundleStore>(m_index, f);
}

bool CPkgDir::pkg_dir_stat(const char* name, pkg_dirent* ent) const {
  if (!m_index || !name) return false;
  std::string n = Bundle::normalisePath(name);
  if (n.empty() || !Bundle::isSafeMemberName(n)) return false;
  const PkgMember* m = m_index->find(n);
  if (!m) return false;
  if (ent) fill(*m, ent);
  return true;
}

// Gives up this object's share of the index. Stores made earlier hold their own, but this
// directory cannot be opened again.
void CPkgDir::pkg_dir_close() {
  m_index.reset();
  m_entries.clear();
}

// CPkg

CPkg::CPkg() = default;

CPkg::~CPkg() = default;

// The CPkg owns the returned directory. The next pkg_open destroys it, even when that call fails,
// so earlier pointers must not be used afterwards.
CPkgDir* CPkg::pkg_open(const char* path) {
  m_dir.reset();
  if (!path) return nullptr;
  auto index = std::make_shared<PkgIndex>();
  if (!Bundle::readIndex(path, *index)) return nullptr;
  m_dir = std::make_unique<CPkgDir>(std::move(index));
  return m_dir.get();
}
