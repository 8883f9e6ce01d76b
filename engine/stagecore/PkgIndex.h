#pragma once
// Package index archives: open package files, their header record, a hashed index of
// member names and a read stream over a member.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "basekit/CBmwDoc.h"
#include "stagecore/StagecoreApi.h"

namespace Ci {

struct STAGECORE_API _tPkgHead {
  _tPkgHead();

  uint32_t magic;
  uint32_t version;
  uint32_t reserved[6];
};

class STAGECORE_API CPkgArchive {
 public:
  enum _eOpenFlag { eCreate = 0, eOpen = 1 };

  // eOpen opens an existing file ("rb+"), eCreate creates or truncates it ("wb+").
  CPkgArchive(const std::wstring& file, _eOpenFlag flag);
  ~CPkgArchive();

  CPkgArchive(const CPkgArchive&) = delete;
  CPkgArchive& operator=(const CPkgArchive&) = delete;

  bool valid() const;
  const _tPkgHead& head() const { return m_head; }
  _eOpenFlag openFlag() const { return m_flag; }

  // Member editing is not carried out by this archive.
  void add(const std::wstring& name);
  void remove(const std::wstring& name);
  void clear();

 private:
  void _initCreate();
  void _initOpen();

  std::FILE* m_file;
  _eOpenFlag m_flag;
  _tPkgHead m_head;
};

class STAGECORE_API CBundleIndex {
 public:
  CBundleIndex();
  ~CBundleIndex();

  CBundleIndex(const CBundleIndex&) = delete;
  CBundleIndex& operator=(const CBundleIndex&) = delete;

  // A new (or truncated) package file; null when it cannot be opened.
  CPkgArchive* create(const std::wstring& file);
  // An existing package file; null when it cannot be opened.
  CPkgArchive* open(const std::wstring& file);
  // Closes and deletes an archive of this index; others are ignored.
  void free(CPkgArchive* archive);

  size_t size() const { return m_archives.size(); }

 private:
  CPkgArchive* _newPkg(const std::wstring& file, CPkgArchive::_eOpenFlag flag);

  std::set<CPkgArchive*> m_archives;
};

// An in-memory index of member names: an open-addressing hash table keyed by the
// MPQ name hash of the name's UTF-16LE bytes (ASCII letters without regard to case).
class STAGECORE_API CPkgInfoFile {
 public:
  enum { kNameUnits = 260, kGrowth = 512 };

  struct _tInfoRecord {
    uint32_t hashA = 0xFFFFFFFF;
    uint32_t hashB = 0xFFFFFFFF;
    bool used = false;
    char16_t name[kNameUnits] = {};
    uint32_t value1 = 0;
    uint32_t value2 = 0;
  };

  struct _tHashResult {
    uint32_t hash0;
    uint32_t hash1;
    uint32_t hash2;
  };

  enum _eResult {
    eDone = 0,
    eExists = 1,      // add: the name is already present
    eNotFound = 2,    // remove, modify, find
    eInvalidName = 3  // add, modify: the name does not fit a record (too long, or holds a NUL)
  };

  explicit CPkgInfoFile(unsigned long capacity = 1024);
  ~CPkgInfoFile();

  CPkgInfoFile(const CPkgInfoFile&) = delete;
  CPkgInfoFile& operator=(const CPkgInfoFile&) = delete;

  _eResult add(const std::wstring& name, uint32_t value1, uint32_t value2);
  _eResult remove(const std::wstring& name);
  // Renames a member, keeping its two values. Nothing changes when the new name is
  // already present or too long.
  _eResult modify(const std::wstring& oldName, const std::wstring& newName);
  _eResult find(const std::wstring& name, _tInfoRecord& record) const;

  uint32_t capacity() const { return m_capacity; }
  uint32_t freeCount() const { return m_free; }
  const uint32_t* cryptTable() const { return m_cryptTable; }

  // The MPQ string hash of raw bytes for hash type 0 to 4.
  uint32_t hashBytes(const unsigned char* bytes, size_t count, int type) const;

 private:
  void _initCryptTable();
  uint32_t _hashString(const std::u16string& name, int type) const;
  _tHashResult _hashStringThree(const std::u16string& name) const;
  bool _getRecordPos(const _tHashResult& hash, uint32_t& pos, const _tInfoRecord* records, uint32_t capacity) const;
  void _grow();
  void _clearRecord(uint32_t pos);

  uint32_t m_cryptTable[1280];
  std::unique_ptr<_tInfoRecord[]> m_records;
  uint32_t m_capacity;
  uint32_t m_free;
  // Slots emptied by remove: searches go on past them, add may reuse them.
  std::vector<uint8_t> m_removed;
};

// Package information kept as a Bmw document.
class STAGECORE_API CPkgInfoTree : public Co::CBmwDoc {
 public:
  CPkgInfoTree();
  ~CPkgInfoTree() override;
};

class CPkgInfoFree {};

// A read stream over a package member; this one reads nothing.
class STAGECORE_API CPkgDatastream {
 public:
  CPkgDatastream();
  virtual ~CPkgDatastream();

  size_t read(void* buffer, size_t count);
  void skip(long count);
  void seek(size_t pos);
  size_t tell() const;
  bool eof() const;
  size_t size() const;
  std::string getAsString();
  void close();

 private:
  uint32_t m_size;
};

}  // namespace Ci
