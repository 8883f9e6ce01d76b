/*
 * Writes a WAV file whose sizes are unknown until the end. The open call puts down a head with
 * placeholder sizes, write appends data and counts it, and close seeks back to fill in the sizes.
 * One mutex guards the file handle and the byte count, so calls may come from different threads.
 */
#include "CWavWriter.h"

#include <cstring>
#include <vector>

namespace voxmixer {
namespace {

// These offsets follow from the order of fields written in open: the fact value sits at 44, the
// data size at 52 and the samples start at 56. Adding or moving a field there means changing them.
constexpr long kFactValueAt = 44;
constexpr long kDataSizeAt = 52;
constexpr long kRiffSizeAt = 4;

void put32(std::vector<unsigned char>& out, uint32_t v) {
  // Low byte first, as RIFF requires: 0x12345678 is stored as 78 56 34 12.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}
void put16(std::vector<unsigned char>& out, uint16_t v) {
  out.push_back(static_cast<unsigned char>(v));
  out.push_back(static_cast<unsigned char>(v >> 8));
}
void putTag(std::vector<unsigned char>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

bool write32At(std::FILE* f, long at, uint32_t v) {
  std::vector<unsigned char> bytes;
  put32(bytes, v);
  return std::fseek(f, at, SEEK_SET) == 0 && std::fwrite(bytes.data(), 1, 4, f) == 4;
}

}  // namespace

// The result of close is lost here, so a caller that must know of a failed write has to call close
// itself.
CWavWriter::~CWavWriter() { close(); }

bool CWavWriter::isOpen() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_file != nullptr;
}

int CWavWriter::open(const std::string& path, const WAVEFORMATEX& format, int mode) {
  std::lock_guard<std::mutex> lock(m_lock);
  if (m_file || mode != kModeWrite) return -1;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return -1;
  std::vector<unsigned char> head;
  putTag(head, "RIFF");
  put32(head, 0);
  putTag(head, "WAVE");
  putTag(head, "fmt ");
  put32(head, 16);
  put16(head, format.wFormatTag);
  put16(head, format.nChannels);
  put32(head, format.nSamplesPerSec);
  put32(head, format.nAvgBytesPerSec);
  put16(head, format.nBlockAlign);
  put16(head, format.wBitsPerSample);
  putTag(head, "fact");
  put32(head, 4);
  put32(head, 0xFFFFFFFFu);
  putTag(head, "data");
  put32(head, 0);
  if (std::fwrite(head.data(), 1, head.size(), f) != head.size()) {
    std::fclose(f);
    return -1;
  }
  m_file = f;
  m_dataBytes = 0;
  return 0;
}

int CWavWriter::write(uint32_t bytes, const void* data, uint32_t* written) {
  std::lock_guard<std::mutex> lock(m_lock);
  if (written) *written = 0;
  if (!m_file || (!data && bytes)) return -1;
  // The RIFF size field is 32 bits: the data stops before it would overflow.
  const uint32_t room = 0xFFFFFFFFu - kHeaderBytes - m_dataBytes - 1;
  const uint32_t take = bytes < room ? bytes : room;
  const size_t put = std::fwrite(data, 1, take, m_file);
  m_dataBytes += static_cast<uint32_t>(put);
  if (written) *written = static_cast<uint32_t>(put);
  // Data cut short by the size limit still returns 0; only the written count shows it.
  return put == take ? 0 : -1;
}

int CWavWriter::close() {
  std::lock_guard<std::mutex> lock(m_lock);
  if (!m_file) return -1;
  bool ok = true;
  // An odd chunk is padded to an even size; the pad counts for RIFF only.
  const uint32_t pad = m_dataBytes & 1u;
  // The pad must go first, while the file position is still at the end of the data. With 101 data
  // bytes the data size says 101 and the RIFF size counts 102.
  if (pad) ok = std::fputc(0, m_file) != EOF;
  // The write stands before "&& ok" so that each patch is tried even after an earlier one failed.
  ok = write32At(m_file, kDataSizeAt, m_dataBytes) && ok;
  ok = write32At(m_file, kRiffSizeAt, kHeaderBytes - 8 + m_dataBytes + pad) && ok;
  ok = write32At(m_file, kFactValueAt, 0) && ok;
  ok = std::fclose(m_file) == 0 && ok;
  m_file = nullptr;
  m_dataBytes = 0;
  return ok ? 0 : -1;
}

}  // namespace voxmixer
