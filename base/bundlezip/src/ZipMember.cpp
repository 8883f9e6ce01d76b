/*
 * Finds members whose stored bytes overlap in a zip, and reads one member by taking its raw bytes
 * from minizip and inflating them here. Reading the raw bytes lets this code compare the output
 * with the entry's declared size and check sum itself. CMemberReader::open works on the file the
 * zip handle currently stands on. Each read() then pulls data through decode(), and the read that
 * reaches the declared size also makes the final checks. The first failure text stays in m_error
 * until the next open().
 */
#include "bundlezip/ZipMember.h"

#include <algorithm>
#include <limits>
#include <vector>

#include <unzip.h>
#include <zlib.h>

namespace Bundle {

namespace {

// Where one member's stored bytes lie in the archive file.
struct StoredRange {
  // Half-open: `end` is the offset just after the last stored byte, so ranges that merely touch do
  // not overlap.
  uint64_t begin, end;
  std::string name;
};

// The stored bytes of the current member, found through its local header.
bool storedRange(unzFile uf, const unz_file_info64& info, const std::string& name, StoredRange& range) {
  // A member without stored bytes takes up no room, so it cannot share any.
  if (info.compressed_size == 0) return false;
  int method = 0, level = 0;
  if (unzOpenCurrentFile2(uf, &method, &level, 1) != UNZ_OK) return false;  // unreadable; fails when opened
  range.begin = unzGetCurrentFileZStreamPos64(uf);
  // Clamping keeps begin + size from wrapping round to a small `end`, which would hide an overlap.
  const uint64_t room = std::numeric_limits<uint64_t>::max() - range.begin;
  range.end = range.begin + std::min<uint64_t>(info.compressed_size, room);
  range.name = name;
  unzCloseCurrentFile(uf);
  return true;
}

}  // namespace

bool findSharedData(void* zip, std::string* first, std::string* second) {
  unzFile uf = static_cast<unzFile>(zip);
  // A zip entry gives its name length in 16 bits, so the longest possible name fits.
  std::string name(0xFFFF, '\0');
  std::vector<StoredRange> ranges;
  for (int err = unzGoToFirstFile(uf); err == UNZ_OK; err = unzGoToNextFile(uf)) {
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(uf, &info, name.data(), static_cast<uLong>(name.size()), nullptr, 0, nullptr, 0) !=
        UNZ_OK)
      break;
    StoredRange range;
    if (storedRange(uf, info, name.substr(0, info.size_filename), range)) ranges.push_back(std::move(range));
  }
  // With the ranges sorted by start, any overlap also shows between some pair of neighbours, so
  // one pass is enough. The stable sort keeps directory order among equal starts, which settles
  // the names reported.
  std::stable_sort(ranges.begin(), ranges.end(),
                   [](const StoredRange& a, const StoredRange& b) { return a.begin < b.begin; });
  for (size_t i = 1; i < ranges.size(); ++i) {
    // [30,50) and [40,60) overlap because 40 < 50; [30,50) and [50,60) do not.
    if (ranges[i].begin < ranges[i - 1].end) {
      if (first) *first = ranges[i - 1].name;
      if (second) *second = ranges[i].name;
      return true;
    }
  }
  return false;
}

// CMemberReader

struct CMemberReader::Decoder {
  bool deflated = false;
  bool zInit = false;
  bool inputDone = false;
  bool streamEnded = false;
  bool checkCrc = false;
  uint32_t wantedCrc = 0;
  uLong crc = 0;
  z_stream zs{};
  unsigned char in[16384];

  ~Decoder() {
    if (zInit) inflateEnd(&zs);
  }
};

CMemberReader::CMemberReader() = default;

CMemberReader::~CMemberReader() { close(); }

bool CMemberReader::open(void* zip, uint64_t size, const uint32_t* crc) {
  close();
  m_error.clear();
  m_size = size;
  m_pos = 0;
  m_checked = false;
  int method = 0, level = 0;
  if (!zip || unzOpenCurrentFile2(static_cast<unzFile>(zip), &method, &level, 1) != UNZ_OK) {
    m_error = "cannot be read";
    return false;
  }
  // Set before the method check so that close() on the failure paths below also closes the minizip
  // file.
  m_zip = zip;
  if (method != 0 && method != Z_DEFLATED) {
    m_error = "uses compression method " + std::to_string(method) + ", which cannot be read";
    close();
    return false;
  }
  auto d = std::make_unique<Decoder>();
  d->deflated = method == Z_DEFLATED;
  d->checkCrc = crc != nullptr;
  if (crc) d->wantedCrc = *crc;
  d->crc = crc32(0, nullptr, 0);
  if (d->deflated) {
    // Negative window bits select raw deflate, since zip members carry no zlib header.
    if (inflateInit2(&d->zs, -MAX_WBITS) != Z_OK) {
      m_error = "cannot be read";
      close();
      return false;
    }
    d->zInit = true;
  }
  m_decoder = std::move(d);
  return true;
}

void CMemberReader::close() {
  m_decoder.reset();
  if (m_zip) unzCloseCurrentFile(static_cast<unzFile>(m_zip));
  m_zip = nullptr;
}

// Keeps the first reason when several failures follow one another.
int32_t CMemberReader::fail(const std::string& why) {
  if (m_error.empty()) m_error = why;
  return -1;
}

// Up to `count` bytes of the member's data; 0 at the end of its stored bytes, negative
// when they are damaged.
int32_t CMemberReader::decode(unsigned char* out, uint32_t count) {
  Decoder& d = *m_decoder;
  unzFile uf = static_cast<unzFile>(m_zip);
  int32_t produced = 0;
  if (!d.deflated) {
    const int n = unzReadCurrentFile(uf, out, count);
    if (n < 0) return fail("cannot be read");
    produced = n;
  } else {
    while (!d.streamEnded) {
      if (d.zs.avail_in == 0 && !d.inputDone) {
        const int n = unzReadCurrentFile(uf, d.in, sizeof d.in);
        if (n < 0) return fail("cannot be read");
        if (n == 0) d.inputDone = true;
        d.zs.next_in = d.in;
        d.zs.avail_in = static_cast<uInt>(n);
      }
      d.zs.next_out = out;
      // Restarting at `out` loses nothing, because the loop repeats only while no byte has been
      // produced.
      d.zs.avail_out = count;
      const int z = inflate(&d.zs, Z_NO_FLUSH);
      produced = static_cast<int32_t>(count - d.zs.avail_out);
      if (z == Z_STREAM_END) {
        d.streamEnded = true;
      } else if (z != Z_OK && z != Z_BUF_ERROR) {
        return fail("holds damaged data");
      }
      if (produced > 0) break;
      // The input ran out before the final deflate block, so the member is cut short unless
      // inflate consumed nothing at all.
      if (!d.streamEnded && d.inputDone && d.zs.avail_in == 0) {
        if (d.zs.total_in != 0) return fail("ends inside its data");
        d.streamEnded = true;  // no stored bytes at all: an empty member
      }
    }
  }
  if (produced > 0) d.crc = crc32(d.crc, out, static_cast<uInt>(produced));
  return produced;
}

int32_t CMemberReader::read(void* buf, uint32_t count) {
  if (!m_zip || !m_decoder || failed()) return -1;
  // For a size of 1000 at position 900, a request for 512 becomes 100.
  count = static_cast<uint32_t>(
      std::min<uint64_t>({count, static_cast<uint64_t>(std::numeric_limits<int32_t>::max()), m_size - m_pos}));
  auto* out = static_cast<unsigned char*>(buf);
  uint32_t got = 0;
  while (got < count) {
    const int32_t n = decode(out + got, count - got);
    if (n < 0) return -1;
    if (n == 0) break;
    got += static_cast<uint32_t>(n);
  }
  if (got < count)
    return fail("ends after " + std::to_string(m_pos + got) + " of the " + std::to_string(m_size) +
                " bytes its entry declares");
  m_pos += got;
  if (m_pos == m_size && !m_checked) {
    // Nothing may follow the declared size.
    unsigned char extra;
    // Asking for one more byte also drives inflate to its end mark, so a missing tail is noticed.
    // A member of size 0 gets these checks on its first read.
    const int32_t n = decode(&extra, 1);
    if (n < 0) return -1;
    if (n > 0) return fail("inflates past the " + std::to_string(m_size) + " bytes its entry declares");
    if (m_decoder->checkCrc && m_decoder->crc != m_decoder->wantedCrc) return fail("does not match its check sum");
    m_checked = true;
  }
  return static_cast<int32_t>(got);
}

}  // namespace Bundle
