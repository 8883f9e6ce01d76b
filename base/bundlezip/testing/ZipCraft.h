#pragma once
// Zip archives put together byte by byte, for packages no well-behaved writer makes:
// entries whose stored data overlap, sizes that disagree with the data, odd methods.
// Shared by the reader's tests and the fuzz seed generator.
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zipcraft {

// Raw deflate of `bytes`, as zip members store it.
inline std::string deflateRaw(const std::string& bytes) {
  z_stream zs{};
  deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&zs, bytes.size()), '\0');
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  zs.avail_in = static_cast<uInt>(bytes.size());
  zs.next_out = reinterpret_cast<Bytef*>(&out[0]);
  zs.avail_out = static_cast<uInt>(out.size());
  deflate(&zs, Z_FINISH);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}

// One stored record: a local header and its data.
struct Record {
  std::string name;
  uint16_t method = 8;        // 0 stored, 8 deflated
  std::string stored;         // the bytes after the local header
  uint32_t declaredSize = 0;  // the uncompressed size both headers give
  uint32_t crc = 0;
};

// A deflated record of `content` declaring `declared` bytes (its own size by default).
inline Record deflated(const std::string& name, const std::string& content, int64_t declared = -1) {
  Record r;
  r.name = name;
  r.stored = deflateRaw(content);
  r.declaredSize = static_cast<uint32_t>(declared < 0 ? content.size() : declared);
  r.crc = static_cast<uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(content.data()), static_cast<uInt>(content.size())));
  return r;
}

// A directory entry naming a record; its name must be as long as the record's.
struct Entry {
  std::string name;
  size_t record;
};

inline void put16(std::string& s, uint32_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}
inline void put32(std::string& s, uint32_t v) {
  put16(s, v & 0xFFFF);
  put16(s, v >> 16);
}

// The archive: the records in order, then one directory entry per `entries` element.
inline std::string archive(const std::vector<Record>& records, const std::vector<Entry>& entries) {
  std::string z;
  std::vector<uint32_t> offsets;
  for (const Record& r : records) {
    offsets.push_back(static_cast<uint32_t>(z.size()));
    put32(z, 0x04034b50);
    put16(z, 20);
    put16(z, 0);
    put16(z, r.method);
    put16(z, 0);
    put16(z, 0x21);
    put32(z, r.crc);
    put32(z, static_cast<uint32_t>(r.stored.size()));
    put32(z, r.declaredSize);
    put16(z, static_cast<uint32_t>(r.name.size()));
    put16(z, 0);
    z += r.name;
    z += r.stored;
  }
  const uint32_t cdStart = static_cast<uint32_t>(z.size());
  for (const Entry& e : entries) {
    const Record& r = records[e.record];
    put32(z, 0x02014b50);
    put16(z, 20);
    put16(z, 20);
    put16(z, 0);
    put16(z, r.method);
    put16(z, 0);
    put16(z, 0x21);
    put32(z, r.crc);
    put32(z, static_cast<uint32_t>(r.stored.size()));
    put32(z, r.declaredSize);
    put16(z, static_cast<uint32_t>(e.name.size()));
    put16(z, 0);
    put16(z, 0);
    put16(z, 0);
    put16(z, 0);
    put32(z, 0);
    put32(z, offsets[e.record]);
    z += e.name;
  }
  const uint32_t cdSize = static_cast<uint32_t>(z.size()) - cdStart;
  put32(z, 0x06054b50);
  put16(z, 0);
  put16(z, 0);
  put16(z, static_cast<uint32_t>(entries.size()));
  put16(z, static_cast<uint32_t>(entries.size()));
  put32(z, cdSize);
  put32(z, cdStart);
  put16(z, 0);
  return z;
}

}  // namespace zipcraft
