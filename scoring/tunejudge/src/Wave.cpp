// Wave files: the sample buffer, the RIFF reader and the mono float track.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <vector>

#include "scoring/TuneJudge.h"
#include "tunejudge/Engine.h"

namespace {

std::string describe(int cause, int osError, const std::string& fileName) {
  return "wave file " + fileName + ": cause " + std::to_string(cause) + ", system error " + std::to_string(osError);
}

// A short read fails: at the end of the file gcount stays below n, and the bytes that did arrive
// are left in the target.
bool readBytes(std::istream& in, void* to, size_t n) {
  in.read(static_cast<char*>(to), static_cast<std::streamsize>(n));
  return static_cast<size_t>(in.gcount()) == n;
}

bool readU16(std::istream& in, uint16_t& v) {
  uint8_t b[2];
  if (!readBytes(in, b, 2)) return false;
  // Low byte first, whatever the host's order: bytes 0x22 0x56 give 0x5622, which is 22050.
  v = static_cast<uint16_t>(b[0] | b[1] << 8);
  return true;
}

bool readU32(std::istream& in, uint32_t& v) {
  uint8_t b[4];
  if (!readBytes(in, b, 4)) return false;
  // Each byte is widened before the shift; as a plain int, a top byte of 0x80 or more would be
  // shifted into the sign bit.
  v = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
      static_cast<uint32_t>(b[3]) << 24;
  return true;
}

bool readTag(std::istream& in, const char* tag, size_t n) {
  char b[8];
  return readBytes(in, b, n) && std::memcmp(b, tag, n) == 0;
}

bool skip(std::istream& in, uint64_t n) {
  if (n == 0) return true;
  in.ignore(static_cast<std::streamsize>(n));
  return static_cast<uint64_t>(in.gcount()) == n;
}

[[noreturn]] void invalid(const std::string& fileName) {
  throw CFileException(CFileException::invalidFile, -1, fileName);
}

// The cast through 16 bits restores the sign: bytes 0xFE 0xFF give 0xFFFE, which is -2.
int16_t sample16(const uint8_t* p) { return static_cast<int16_t>(static_cast<uint16_t>(p[0] | p[1] << 8)); }

}  // namespace

CFileException::CFileException(int cause, int osError, const std::string& fileName)
    : std::runtime_error(describe(cause, osError, fileName)),
      m_cause(cause),
      m_osError(osError),
      m_fileName(fileName) {}

// Leaves the block's content unset, so the caller must fill it. Zero bytes give a null block while
// the frame count is still stored, so a reader must test the data pointer and not the count alone.
void WaveSampleBuffer::allocate(uint32_t frames, uint32_t frameSize) {
  const size_t bytes = static_cast<size_t>(frames) * frameSize;
  m_data.reset(bytes ? new uint8_t[bytes] : nullptr);
  m_frames = frames;
  m_frameSize = frameSize;
}

// The buffer takes ownership: the block must come from new[], as in allocate, and the caller must
// not free it. A block held before is released.
void WaveSampleBuffer::attach(uint8_t* data, uint32_t frames, uint32_t frameSize) {
  m_data.reset(data);
  m_frames = frames;
  m_frameSize = frameSize;
}

size_t WaveSampleBuffer::copy(const uint8_t* source, uint32_t frames, uint32_t frameSize) {
  if (!m_data) allocate(frames, frameSize);
  const size_t capacityBytes = m_data ? static_cast<size_t>(m_frames) * m_frameSize : 0;
  if (capacityBytes) std::memset(m_data.get(), 0, capacityBytes);
  // Capacity counted in frames of the given size, so the copy never leaves the block.
  const size_t capacity = frameSize ? capacityBytes / frameSize : 0;
  // An existing block keeps its own size: 10 frames of 2 bytes hold 20 / 4 = 5 frames of 4 bytes.
  // Further source frames are dropped, and an unfilled rest stays zero.
  const size_t n = std::min<size_t>(frames, capacity);
  if (!source || n == 0) return capacity;
  std::memcpy(m_data.get(), source, n * frameSize);
  return n * frameSize;
}

// The frame size comes from m_format, so the format must be in place before. With copy the caller
// keeps its block, without it the buffer owns the block.
void CWave::setData(uint8_t* data, uint32_t frames, bool copy) {
  if (copy) {
    // A block of exactly these frames: copying into an older, differently sized block
    // would keep that block's frame count.
    m_buffer.allocate(frames, m_format.nBlockAlign);
    m_buffer.copy(data, frames, m_format.nBlockAlign);
  } else {
    m_buffer.attach(data, frames, m_format.nBlockAlign);
  }
}

void CWave::load(const std::string& fileName) {
  std::ifstream in(tj::fsPath(fileName), std::ios::in | std::ios::binary);
  if (!in.is_open()) {
    // Saved at once, before another call can change errno.
    const int err = errno;
    const int cause = err == ENOENT || err == ENOTDIR ? CFileException::fileNotFound
                      : err == EACCES || err == EPERM ? CFileException::accessDenied
                                                      : CFileException::genericException;
    throw CFileException(cause, err, fileName);
  }
  load(in, fileName);
}

// Parses into locals and sets m_format and m_buffer at the end, so an invalid stream throws and
// leaves the wave as it was. The RIFF size is read past, not checked.
void CWave::load(std::istream& in, const std::string& fileName) {
  uint32_t riffSize = 0;
  if (!readTag(in, "RIFF", 4) || !readU32(in, riffSize)) invalid(fileName);
  if (!readTag(in, "WAVEfmt ", 8)) invalid(fileName);

  uint32_t fmtSize = 0;
  WaveFormat f;
  if (!readU32(in, fmtSize) || !readU16(in, f.wFormatTag) || !readU16(in, f.nChannels) ||
      !readU32(in, f.nSamplesPerSec) || !readU32(in, f.nAvgBytesPerSec) || !readU16(in, f.nBlockAlign) ||
      !readU16(in, f.wBitsPerSample))
    invalid(fileName);
  // The stored rates are not trusted: both follow from bits, channels and sample rate.
  f.nAvgBytesPerSec =
      static_cast<uint32_t>(static_cast<uint64_t>(f.wBitsPerSample) * f.nChannels * f.nSamplesPerSec / 8);
  // 16 bits on 2 channels give 32 / 8 = 4 bytes a frame.
  f.nBlockAlign = static_cast<uint16_t>(static_cast<uint32_t>(f.wBitsPerSample) * f.nChannels / 8);
  // A zero frame size must stop here, as it divides the data size below; it arises from no
  // channels or fewer than 8 bits a frame.
  if (f.nBlockAlign == 0 || f.nChannels > 2) invalid(fileName);
  if (fmtSize > 16 && !skip(in, fmtSize - 16)) invalid(fileName);

  uint32_t size = 0;
  for (;;) {
    char id[4];
    if (!readBytes(in, id, 4)) invalid(fileName);
    if (std::memcmp(id, "data", 4) == 0) break;
    // Chunks are padded to even length: size 5 skips 6 bytes. The sum is 64 bits wide, so the
    // largest size does not wrap to 0.
    if (!readU32(in, size) || !skip(in, static_cast<uint64_t>(size) + (size & 1u))) invalid(fileName);
  }
  if (!readU32(in, size)) invalid(fileName);

  // Read in pieces, so a size the file does not hold allocates nothing beyond its bytes.
  std::vector<uint8_t> bytes;
  // Whole frames only: a size of 1003 with 4-byte frames reads 1000 bytes.
  const size_t wanted = size - size % f.nBlockAlign;
  while (bytes.size() < wanted) {
    const size_t at = bytes.size();
    bytes.resize(std::min(wanted, at + (size_t{1} << 20)));
    in.read(reinterpret_cast<char*>(bytes.data() + at), static_cast<std::streamsize>(bytes.size() - at));
    // Cut back to what arrived. A file ending early is not an error here; it yields the frames it
    // holds.
    bytes.resize(at + static_cast<size_t>(in.gcount()));
    if (bytes.size() < at + 1 || !in) break;
  }
  // Rounds down again, as an early end can fall inside a frame.
  const uint32_t frames = static_cast<uint32_t>(bytes.size() / f.nBlockAlign);

  f.cbSize = 0;
  m_format = f;
  m_buffer.allocate(frames, f.nBlockAlign);
  if (frames) std::memcpy(m_buffer.data(), bytes.data(), static_cast<size_t>(frames) * f.nBlockAlign);
}

void SongWorkspace::loadWaveFile(const std::string& fileName, CWave& target) { target.load(fileName); }

// Appends to target without clearing it, and adds nothing for other sample sizes or more than two
// channels. Values keep the file's scale: 8-bit samples, stored around 128, become -128 to 127,
// 16-bit ones -32768 to 32767.
void SongWorkspace::waveToMono(const CWave& source, std::vector<float>& target) {
  const WaveFormat f = source.getFormat();
  const uint8_t* data = source.getData();
  const size_t frames = source.getFrameCount();
  const size_t step = f.nBlockAlign;
  if (!data || step == 0 || (f.wBitsPerSample != 8 && f.wBitsPerSample != 16)) return;
  const bool wide = f.wBitsPerSample == 16;
  auto value = [wide](const uint8_t* p) {
    return wide ? static_cast<float>(sample16(p)) : static_cast<float>(*p) - 128.0f;
  };
  if (f.nChannels == 1) {
    for (size_t i = 0; i < frames; ++i) target.push_back(value(data + i * step));
  } else if (f.nChannels == 2) {
    // The two samples of a frame lie side by side, so the right one is one sample width further
    // on.
    const size_t right = wide ? 2 : 1;
    std::vector<float> left(frames), rightTrack(frames);
    for (size_t i = 0; i < frames; ++i) {
      left[i] = value(data + i * step);
      rightTrack[i] = value(data + i * step + right);
    }
    for (size_t i = 0; i < frames; ++i) target.push_back((left[i] + rightTrack[i]) * 0.5f);
  }
}
