/*
 * Opens package files and keeps an index of file names with two values each. CBundleIndex owns the
 * archives it hands out. CPkgInfoFile is an open-addressing hash table: one hash picks the
 * starting slot, two more identify the name, and m_removed marks emptied slots so that searches
 * continue past them. Adding, removing, renaming and finding all rely on the same probe, and a
 * full table grows before the next name is added.
 */
#include "stagecore/PkgIndex.h"

#include <cstring>

#include "oskit/Text.h"

namespace Ci {

_tPkgHead::_tPkgHead() : magic(0xE45362B), version(1), reserved{0, 0, 0, 0, 0, 0} {}

// ---------------------------------------------------------------- CPkgArchive

CPkgArchive::CPkgArchive(const std::wstring& file, _eOpenFlag flag) : m_file(nullptr), m_flag(flag) {
  std::string path = Os::wideToUtf8(file);
  if (!path.empty()) m_file = std::fopen(path.c_str(), flag == eOpen ? "rb+" : "wb+");
}

CPkgArchive::~CPkgArchive() {
  if (m_file) std::fclose(m_file);
}

bool CPkgArchive::valid() const { return m_file != nullptr; }
void CPkgArchive::add(const std::wstring&) {}
void CPkgArchive::remove(const std::wstring&) {}
void CPkgArchive::clear() {}
void CPkgArchive::_initCreate() {}
void CPkgArchive::_initOpen() {}

// ---------------------------------------------------------------- CBundleIndex

CBundleIndex::CBundleIndex() = default;

CBundleIndex::~CBundleIndex() {
  for (CPkgArchive* archive : m_archives) delete archive;
  m_archives.clear();
}

CPkgArchive* CBundleIndex::create(const std::wstring& file) { return _newPkg(file, CPkgArchive::eCreate); }

CPkgArchive* CBundleIndex::open(const std::wstring& file) { return _newPkg(file, CPkgArchive::eOpen); }

// Only a pointer held by this index is deleted; any other, null included, is ignored.
void CBundleIndex::free(CPkgArchive* archive) {
  auto it = m_archives.find(archive);
  if (it == m_archives.end()) return;
  m_archives.erase(it);
  delete archive;
}

CPkgArchive* CBundleIndex::_newPkg(const std::wstring& file, CPkgArchive::_eOpenFlag flag) {
  auto archive = std::make_unique<CPkgArchive>(file, flag);
  if (!archive->valid()) return nullptr;
  // The unique_ptr gives up ownership only after the insert, so the archive is not leaked if the
  // insert throws.
  m_archives.insert(archive.get());
  return archive.release();
}

// ---------------------------------------------------------------- CPkgInfoFile

namespace {

std::u16string toUtf16(const std::wstring& name) { return Os::wideToUtf16(name); }

// A record holds up to 259 code units and a terminating zero.
bool fitsRecord(const std::u16string& name) {
  // An embedded zero is refused because _grow reads the stored name up to its first zero; the
  // shortened name would be moved to the wrong chain.
  return name.size() < CPkgInfoFile::kNameUnits && name.find(u'\0') == std::u16string::npos;
}

}  // namespace

// A capacity of 0 is allowed: no slot is free then, so the first add grows the table.
CPkgInfoFile::CPkgInfoFile(unsigned long capacity)
    : m_records(new _tInfoRecord[capacity]),
      m_capacity(static_cast<uint32_t>(capacity)),
      m_free(static_cast<uint32_t>(capacity)),
      m_removed(capacity, 0) {
  _initCryptTable();
}

CPkgInfoFile::~CPkgInfoFile() = default;

// Fills five blocks of 256 entries, one block for each hash type. The seed runs on from entry to
// entry, so the order of the loops decides every value and with it every hash.
void CPkgInfoFile::_initCryptTable() {
  uint32_t seed = 0x00100001;
  for (uint32_t i = 0; i < 256; ++i) {
    for (uint32_t r = 0; r < 5; ++r) {
      seed = (seed * 125 + 3) % 0x2AAAAB;
      uint32_t high = seed & 0xFFFF;
      seed = (seed * 125 + 3) % 0x2AAAAB;
      uint32_t low = seed & 0xFFFF;
      m_cryptTable[r * 256 + i] = (high << 16) | low;
    }
  }
}

// The type picks the block of the table and must be 0 to 4. Lower-case ASCII bytes are folded, so
// "a.txt" and "A.TXT" have the same hash and count as one name.
uint32_t CPkgInfoFile::hashBytes(const unsigned char* bytes, size_t count, int type) const {
  uint32_t seed1 = 0x7FED7FED;
  uint32_t seed2 = 0xEEEEEEEE;
  for (size_t i = 0; i < count; ++i) {
    uint32_t c = bytes[i];
    if (c >= 'a' && c <= 'z') c -= 'a' - 'A';  // the "C" locale's upper-casing
    seed1 = m_cryptTable[type * 256 + c] ^ (seed1 + seed2);
    seed2 = c + seed1 + seed2 + (seed2 << 5) + 3;
  }
  return seed1;
}

// Splits each code unit into its low byte, then its high byte, so the hash does not depend on the
// machine's byte order: U+0041 gives 0x41, 0x00.
uint32_t CPkgInfoFile::_hashString(const std::u16string& name, int type) const {
  std::vector<unsigned char> bytes;
  bytes.reserve(name.size() * 2);
  for (char16_t unit : name) {
    bytes.push_back(static_cast<unsigned char>(unit & 0xFF));
    bytes.push_back(static_cast<unsigned char>(unit >> 8));
  }
  return hashBytes(bytes.data(), bytes.size(), type);
}

CPkgInfoFile::_tHashResult CPkgInfoFile::_hashStringThree(const std::u16string& name) const {
  return {_hashString(name, 0), _hashString(name, 1), _hashString(name, 2)};
}

// Searches from hash0 modulo the capacity and wraps at the end: with 8 slots and hash0 = 14 it
// visits 6, 7, 0 and so on. A match is decided by the two other hashes alone, not by the stored
// name. The records must be the table that m_removed describes; pos is written only on a hit.
bool CPkgInfoFile::_getRecordPos(const _tHashResult& hash, uint32_t& pos, const _tInfoRecord* records,
                                 uint32_t capacity) const {
  if (capacity == 0) return false;
  const uint32_t start = hash.hash0 % capacity;
  uint32_t i = start;
  do {
    const _tInfoRecord& rec = records[i];
    if (rec.used) {
      if (rec.hashA == hash.hash1 && rec.hashB == hash.hash2) {
        pos = i;
        return true;
      }
    } else if (!m_removed[i]) {
      return false;  // a slot never used ends the chain
    }
    // A removed slot also leads here, since names added while it was in use may sit further along.
    i = (i + 1) % capacity;
  } while (i != start);
  return false;
}

// Every record is placed anew, because its starting slot depends on the capacity. The two
// identifying hashes do not, so they are copied along with the record.
void CPkgInfoFile::_grow() {
  const uint32_t capacity = m_capacity + kGrowth;
  std::unique_ptr<_tInfoRecord[]> records(new _tInfoRecord[capacity]);
  for (uint32_t old = 0; old < m_capacity; ++old) {
    const _tInfoRecord& rec = m_records[old];
    if (!rec.used) continue;
    uint32_t i = _hashString(rec.name, 0) % capacity;
    while (records[i].used) i = (i + 1) % capacity;
    records[i] = rec;
  }
  m_records = std::move(records);
  m_removed.assign(capacity, 0);  // tombstones are not carried over
  m_capacity = capacity;
  m_free += kGrowth;
}

CPkgInfoFile::_eResult CPkgInfoFile::add(const std::wstring& wname, uint32_t value1, uint32_t value2) {
  const std::u16string name = toUtf16(wname);
  if (!fitsRecord(name)) return eInvalidName;
  // Growing comes before the probe, as it changes the capacity that the starting slot is taken
  // from. It also ensures a free slot, without which the search for one below would not end.
  if (m_free == 0) _grow();
  const _tHashResult hash = _hashStringThree(name);
  uint32_t pos = 0;
  // The whole chain is checked before a slot is chosen; the name may lie beyond a removed slot
  // that would otherwise be reused.
  if (_getRecordPos(hash, pos, m_records.get(), m_capacity)) return eExists;
  // The first slot not in use on the chain: a removed one or the chain's end.
  uint32_t i = hash.hash0 % m_capacity;
  while (m_records[i].used) i = (i + 1) % m_capacity;
  _tInfoRecord& rec = m_records[i];
  rec.hashA = hash.hash1;
  rec.hashB = hash.hash2;
  rec.used = true;
  rec.value1 = value1;
  rec.value2 = value2;
  std::memset(rec.name, 0, sizeof rec.name);
  std::memcpy(rec.name, name.data(), name.size() * sizeof(char16_t));
  // The slot is in use again, so its removed mark must go.
  m_removed[i] = 0;
  --m_free;
  return eDone;
}

// Leaves a removed mark instead of a plain empty slot, which would cut off the names behind it on
// the chain.
void CPkgInfoFile::_clearRecord(uint32_t pos) {
  m_records[pos] = _tInfoRecord();
  m_removed[pos] = 1;
  ++m_free;
}

CPkgInfoFile::_eResult CPkgInfoFile::remove(const std::wstring& name) {
  uint32_t pos = 0;
  if (!_getRecordPos(_hashStringThree(toUtf16(name)), pos, m_records.get(), m_capacity)) return eNotFound;
  _clearRecord(pos);
  return eDone;
}

CPkgInfoFile::_eResult CPkgInfoFile::modify(const std::wstring& oldName, const std::wstring& newName) {
  uint32_t pos = 0;
  if (!_getRecordPos(_hashStringThree(toUtf16(oldName)), pos, m_records.get(), m_capacity)) return eNotFound;
  const std::u16string target = toUtf16(newName);
  if (!fitsRecord(target)) return eInvalidName;
  // Finding the record itself is allowed: a change from "a.txt" to "A.TXT" has equal hashes and
  // just updates the stored spelling.
  uint32_t other = 0;
  // Renaming onto another present name would lose this record's values.
  if (_getRecordPos(_hashStringThree(target), other, m_records.get(), m_capacity) && other != pos) return eExists;
  const uint32_t value1 = m_records[pos].value1;
  const uint32_t value2 = m_records[pos].value2;
  // The values were saved because this wipes the record. It also frees a slot, so the add that
  // follows cannot need to grow; its name and duplicate checks have already been passed.
  _clearRecord(pos);
  return add(newName, value1, value2);
}

// Hands out a copy of the record, which is left untouched when the name is not found.
CPkgInfoFile::_eResult CPkgInfoFile::find(const std::wstring& name, _tInfoRecord& record) const {
  uint32_t pos = 0;
  if (!_getRecordPos(_hashStringThree(toUtf16(name)), pos, m_records.get(), m_capacity)) return eNotFound;
  record = m_records[pos];
  return eDone;
}

// ---------------------------------------------------------------- CPkgInfoTree

CPkgInfoTree::CPkgInfoTree() = default;
CPkgInfoTree::~CPkgInfoTree() = default;

// ---------------------------------------------------------------- CPkgDatastream

CPkgDatastream::CPkgDatastream() : m_size(0) {}
CPkgDatastream::~CPkgDatastream() = default;
size_t CPkgDatastream::read(void*, size_t) { return 0; }
void CPkgDatastream::skip(long) {}
void CPkgDatastream::seek(size_t) {}
size_t CPkgDatastream::tell() const { return 0; }
bool CPkgDatastream::eof() const { return true; }
size_t CPkgDatastream::size() const { return 0; }
std::string CPkgDatastream::getAsString() { return std::string(); }
void CPkgDatastream::close() {}

}  // namespace Ci
