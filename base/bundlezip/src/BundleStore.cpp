#include "bundlezip/BundleStore.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include <zlib.h>

#include "PkgIndex.h"
#include "bundlezip/PkgLog.h"
#include "bundlezip/PkgName.h"

using Bundle::PkgIndex;
using Bundle::PkgMember;

namespace {

void fill(const PkgMember& m, pkg_dirent* ent) {
  std::memset(ent, 0, sizeof(*ent));
  ent->d_type = m.folder ? PKG_DT_DIR : PKG_DT_FILE;
  ent->d_csize = m.csize;
  ent->d_size = m.size;
  std::memcpy(ent->d_name, m.name.data(), std::min(m.name.size(), sizeof(ent->d_name) - 1));
}

}  // namespace

// CBundleStore

// The member is read raw from the package and inflated here, so that its output can be
// held to the size its entry declares.
struct CBundleStore::Decoder {
  bool deflated = false;
  bool zInit = false;
  bool inputDone = false;
  bool streamEnded = false;
  bool failed = false;
  z_stream zs{};
  unsigned char in[16384];

  ~Decoder() {
    if (zInit) inflateEnd(&zs);
  }
};

CBundleStore::CBundleStore(std::shared_ptr<const PkgIndex> index, std::string folder)
    : m_index(std::move(index)), m_folder(std::move(folder)) {}

CBundleStore::~CBundleStore() { pkg_file_close(); }

bool CBundleStore::pkg_file_open(const char* name) {
  pkg_file_close();
  if (!m_index || !name) return false;
  std::string full = m_folder.empty() ? std::string(name) : m_folder + "/" + name;
  full = Bundle::normalisePath(full);
  if (full.empty() || !Bundle::isSafeMemberName(full)) return false;
  auto it = m_index->byName.find(Bundle::foldCase(full));
  if (it == m_index->byName.end() || m_index->members[it->second].folder) return false;
  m_member = static_cast<long>(it->second);
  if (!reopen()) {
    pkg_file_close();
    return false;
  }
  return true;
}

bool CBundleStore::reopen() {
  const PkgMember& m = m_index->members[static_cast<std::size_t>(m_member)];
  if (m_zip) {
    unzCloseCurrentFile(m_zip);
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
  m_decoder.reset();
  int method = 0, level = 0;
  if (unzOpenCurrentFile2(m_zip, &method, &level, 1) != UNZ_OK) {
    Bundle::log("package " + m_index->path + ": member \"" + m.name + "\" cannot be read");
    return false;
  }
  if (method != 0 && method != Z_DEFLATED) {
    Bundle::log("package " + m_index->path + ": member \"" + m.name + "\" uses compression method " +
                std::to_string(method) + ", which cannot be read");
    return false;
  }
  auto d = std::make_unique<Decoder>();
  d->deflated = method == Z_DEFLATED;
  if (d->deflated) {
    if (inflateInit2(&d->zs, -MAX_WBITS) != Z_OK) return false;
    d->zInit = true;
  }
  m_decoder = std::move(d);
  return true;
}

int32_t CBundleStore::broken(const std::string& why) {
  if (m_decoder && !m_decoder->failed)
    Bundle::log("package " + m_index->path + ": member \"" + m_index->members[static_cast<std::size_t>(m_member)].name +
                "\" " + why);
  if (m_decoder) m_decoder->failed = true;
  return -1;
}

// Up to `count` bytes of the member's data; 0 at the end of its stored bytes, negative
// when they are damaged.
int32_t CBundleStore::decode(unsigned char* out, uint32_t count) {
  Decoder& d = *m_decoder;
  if (!d.deflated) {
    const int n = unzReadCurrentFile(m_zip, out, count);
    return n < 0 ? broken("cannot be read") : n;
  }
  while (!d.streamEnded) {
    if (d.zs.avail_in == 0 && !d.inputDone) {
      const int n = unzReadCurrentFile(m_zip, d.in, sizeof d.in);
      if (n < 0) return broken("cannot be read");
      if (n == 0) d.inputDone = true;
      d.zs.next_in = d.in;
      d.zs.avail_in = static_cast<uInt>(n);
    }
    d.zs.next_out = out;
    d.zs.avail_out = count;
    const int z = inflate(&d.zs, Z_NO_FLUSH);
    const uint32_t produced = count - d.zs.avail_out;
    if (z == Z_STREAM_END) {
      d.streamEnded = true;
    } else if (z != Z_OK && z != Z_BUF_ERROR) {
      return broken("holds damaged data");
    }
    if (produced > 0) return static_cast<int32_t>(produced);
    if (!d.streamEnded && d.inputDone && d.zs.avail_in == 0) return broken("ends inside its data");
  }
  return 0;
}

bool CBundleStore::pkg_file_stat(pkg_dirent* ent) const {
  if (m_member < 0 || !ent) return false;
  fill(m_index->members[static_cast<std::size_t>(m_member)], ent);
  return true;
}

int32_t CBundleStore::pkg_file_read(void* buf, uint32_t count) {
  if (!m_zip || !m_decoder || m_decoder->failed) return -1;
  const uint32_t size = m_index->members[static_cast<std::size_t>(m_member)].size;
  count = std::min<uint32_t>({count, std::numeric_limits<int32_t>::max(), size - m_pos});
  auto* out = static_cast<unsigned char*>(buf);
  uint32_t got = 0;
  while (got < count) {
    const int32_t n = decode(out + got, count - got);
    if (n < 0) return -1;
    if (n == 0) break;
    got += static_cast<uint32_t>(n);
  }
  if (got < count)
    return broken("ends after " + std::to_string(m_pos + got) + " of the " + std::to_string(size) +
                  " bytes its entry declares");
  m_pos += got;
  if (m_pos == size) {
    // Nothing may follow the declared size.
    unsigned char extra;
    const int32_t n = decode(&extra, 1);
    if (n < 0) return -1;
    if (n > 0) return broken("inflates past the " + std::to_string(size) + " bytes its entry declares");
  }
  return static_cast<int32_t>(got);
}

bool CBundleStore::pkg_seek(uint32_t pos) {
  if (!m_zip) return false;
  pos = std::min(pos, m_index->members[static_cast<std::size_t>(m_member)].size);
  if (pos < m_pos && !reopen()) return false;
  char scratch[16384];
  while (m_pos < pos) {
    int32_t n = pkg_file_read(scratch, std::min<uint32_t>(sizeof scratch, pos - m_pos));
    if (n <= 0) return false;
  }
  return true;
}

uint32_t CBundleStore::pkg_tell() const { return m_pos; }

void CBundleStore::pkg_file_close() {
  m_decoder.reset();
  if (m_zip) {
    unzCloseCurrentFile(m_zip);
    unzClose(m_zip);
    m_zip = nullptr;
  }
  m_member = -1;
  m_pos = 0;
}

// CPkgDir

CPkgDir::CPkgDir(std::shared_ptr<const PkgIndex> index) : m_index(std::move(index)) {}

CPkgDir::~CPkgDir() = default;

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

void CPkgDir::pkg_dir_close() {
  m_index.reset();
  m_entries.clear();
}

// CPkg

CPkg::CPkg() = default;

CPkg::~CPkg() = default;

CPkgDir* CPkg::pkg_open(const char* path) {
  m_dir.reset();
  if (!path) return nullptr;
  auto index = std::make_shared<PkgIndex>();
  if (!Bundle::readIndex(path, *index)) return nullptr;
  m_dir = std::make_unique<CPkgDir>(std::move(index));
  return m_dir.get();
}
