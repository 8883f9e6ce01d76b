// Wave files: the RIFF reader, the mono track, the sample buffer and the extraction from files.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sstream>

#include "TestSupport.h"
#include "tunejudge/Engine.h"

using namespace tjtest;

namespace {

// Builds wave files byte by byte and follows them from the RIFF reader through the mono mix to the
// pitch frames of a sung take. The table cases load from a string stream into a CWave, compare the
// format it keeps, and pass it to waveToMono, which appends to the caller's vector. The buffer and
// setData tests pin down sizes and who frees a block. The extraction tests go through the TJE_
// calls and the shared engine, so they call initEngine first and set the start difference or the
// sung record to a known value before checking what a call leaves there.
struct ReaderCase {
  const char* name;
  WavBytes wav;
  // When false, the loop reads none of the fields below.
  bool valid;
  unsigned channels, bits;
  uint32_t byteRate;
  unsigned blockAlign;
  uint32_t frames;
  std::vector<float> mono;
};

// Takes interleaved samples, so a stereo vector holds two entries per frame. The derived header
// fields are filled in correctly, 11025 * 2 * 2 = 44100 bytes per second for stereo, so a case can
// break one thing at a time.
WavBytes wav16(std::vector<int> samples, unsigned channels = 1) {
  WavBytes w;
  w.channels = channels;
  w.byteRate = 11025 * 2 * channels;
  w.blockAlign = 2 * channels;
  w.data = pcm16(samples);
  return w;
}

std::vector<ReaderCase> readerCases() {
  std::vector<ReaderCase> cases;
  {
    WavBytes w = wav16({1, -2, 32767, -32768});
    // Both stored values are ignored in favour of computed ones: 1 channel * 16 bits / 8 = 2 bytes
    // per frame, times 11025 = 22050.
    w.byteRate = 12345;
    w.blockAlign = 7;
    cases.push_back(
        {"stored byte rate and block align are recomputed", w, true, 1, 16, 22050, 2, 4, {1, -2, 32767, -32768}});
  }
  {
    WavBytes w = wav16({5, 6});
    w.fmtExtra = "\xAB\xCD";
    cases.push_back({"an 18-byte format chunk", w, true, 1, 16, 22050, 2, 2, {5, 6}});
  }
  {
    WavBytes w = wav16({7, 8});
    // The stored size is 3, but chunks start on even offsets, so the reader has to skip four
    // bytes, "abc" and the pad, to land on "data". The explicit length keeps the zero bytes of the
    // size in the string.
    w.chunksBefore = std::string("LIST") + std::string("\x03\x00\x00\x00", 4) + "abc" + "x";
    cases.push_back({"an odd-sized chunk and its pad byte", w, true, 1, 16, 22050, 2, 2, {7, 8}});
  }
  {
    WavBytes w;
    w.channels = 2;
    w.bits = 8;
    // 8-bit samples are unsigned with 128 as silence. The first frame is (0 + 127) / 2 = 63.5, the
    // second (-128 + 0) / 2 = -64.
    w.data = std::string("\x80\xFF\x00\x80", 4);
    cases.push_back({"8-bit stereo", w, true, 2, 8, 22050, 2, 2, {63.5f, -64.0f}});
  }
  {
    WavBytes w;
    w.bits = 8;
    w.data = std::string("\x00\x80\xFF", 3);
    cases.push_back({"8-bit mono", w, true, 1, 8, 11025, 1, 3, {-128.0f, 0.0f, 127.0f}});
  }
  cases.push_back({"16-bit stereo", wav16({1000, -1000, 300, 100}, 2), true, 2, 16, 44100, 4, 2, {0.0f, 200.0f}});
  {
    WavBytes w;
    // The header is accepted and 9 bytes / 3 per frame = 3 frames are counted, but the mono mix
    // adds nothing for this sample size.
    w.bits = 24;
    w.data = std::string(9, '\x11');
    cases.push_back({"24-bit mono gives no samples", w, true, 1, 24, 33075, 3, 3, {}});
  }
  {
    WavBytes w = wav16({1, 2});
    w.data += "\x05";
    cases.push_back({"a data chunk of odd size keeps its whole frames", w, true, 1, 16, 22050, 2, 2, {1, 2}});
  }
  {
    WavBytes w = wav16(std::vector<int>(1000, 3));
    // The frame count has to come from the 2000 bytes present, 2000 / 2 = 1000, not from the
    // stored size.
    w.dataSize = int64_t{1} << 30;
    cases.push_back({"a data chunk claiming 1 GiB in a 2 KiB file", w, true, 1, 16, 22050, 2, 1000,
                     std::vector<float>(1000, 3.0f)});
  }
  {
    WavBytes w = wav16({1});
    w.withData = false;
    w.chunksBefore = std::string("LIST") + std::string("\x02\x00\x00\x00", 4) + "ab";
    cases.push_back({"no data chunk", w, false, 0, 0, 0, 0, 0, {}});
  }
  {
    WavBytes w = wav16({1});
    w.riff = "RIFX";
    cases.push_back({"a wrong RIFF tag", w, false, 0, 0, 0, 0, 0, {}});
  }
  {
    WavBytes w = wav16({1});
    w.waveFmt = "WAVEfmt_";
    cases.push_back({"a wrong WAVEfmt tag", w, false, 0, 0, 0, 0, 0, {}});
  }
  {
    WavBytes w = wav16({1});
    // 1 channel * 4 bits / 8 is 0 in whole numbers. The stored block align of 2 does not rescue
    // the file, since the computed one counts.
    w.bits = 4;
    cases.push_back({"a block align of 0", w, false, 0, 0, 0, 0, 0, {}});
  }
  {
    // Three samples make one whole frame, so the channel count is the only reason to refuse the
    // file.
    WavBytes w = wav16({1, 2, 3}, 3);
    cases.push_back({"three channels", w, false, 0, 0, 0, 0, 0, {}});
  }
  {
    WavBytes w = wav16({1});
    // The stored size is 2147483647 with only a few bytes left, so the data chunk that follows
    // must not be reached.
    w.chunksBefore = std::string("LIST") + std::string("\xFF\xFF\xFF\x7F", 4) + "ab";
    cases.push_back({"a chunk reaching past the end", w, false, 0, 0, 0, 0, 0, {}});
  }
  return cases;
}

TEST(WaveReader, Table) {
  for (const ReaderCase& c : readerCases()) {
    SCOPED_TRACE(c.name);
    std::istringstream in(c.wav.bytes());
    CWave wave;
    if (!c.valid) {
      try {
        wave.load(in, "take.wav");
        ADD_FAILURE() << "no exception";
      } catch (const CFileException& e) {
        EXPECT_EQ(e.cause(), CFileException::invalidFile);
        EXPECT_EQ(e.cause(), 6);
        EXPECT_EQ(e.osError(), -1);
        EXPECT_EQ(e.fileName(), "take.wav");
      }
      // A failed load leaves the wave as it was when new, with no frames and no channels.
      EXPECT_EQ(wave.getFrameCount(), 0u);
      EXPECT_EQ(wave.getFormat().nChannels, 0u) << "the format is stored only from a whole header";
      EXPECT_EQ(wave.getFormat().wFormatTag, 1u) << "a new wave is PCM";
      continue;
    }
    ASSERT_NO_THROW(wave.load(in, "take.wav"));
    const WaveFormat f = wave.getFormat();
    EXPECT_EQ(f.wFormatTag, 1u);
    EXPECT_EQ(f.nChannels, c.channels);
    EXPECT_EQ(f.wBitsPerSample, c.bits);
    EXPECT_EQ(f.nSamplesPerSec, 11025u);
    EXPECT_EQ(f.nAvgBytesPerSec, c.byteRate);
    EXPECT_EQ(f.nBlockAlign, c.blockAlign);
    EXPECT_EQ(f.cbSize, 0u);
    EXPECT_EQ(wave.getFrameCount(), c.frames);
    EXPECT_EQ(wave.getDataLength(), static_cast<size_t>(c.frames) * c.blockAlign);
    // The 42 stands for samples already in the vector; it must survive at the front, with the new
    // samples behind it.
    std::vector<float> mono{42.0f};
    SongWorkspace().waveToMono(wave, mono);
    ASSERT_FALSE(mono.empty());
    EXPECT_EQ(mono.front(), 42.0f) << "waveToMono appends";
    EXPECT_EQ(std::vector<float>(mono.begin() + 1, mono.end()), c.mono);
  }
}

TEST(WaveReader, FilesByName) {
  TempDir tmp;
  ASSERT_FALSE(tmp.path().empty());
  CWave wave;
  try {
    SongWorkspace().loadWaveFile(tmp.file("missing.wav"), wave);
    ADD_FAILURE() << "no exception";
  } catch (const CFileException& e) {
    EXPECT_EQ(e.cause(), CFileException::fileNotFound);
    EXPECT_EQ(e.osError(), ENOENT);
    EXPECT_EQ(e.fileName(), tmp.file("missing.wav"));
  }

  // GBK file names reach the file system as UTF-8.
  writeText(tmp.file("\xE5\x8E\x9F\xE5\x94\xB1.wav"), wav16({9, -9}).bytes());
  // The same name is on disk in UTF-8 and asked for here in GBK, so the load works only if the
  // name is converted first.
  ASSERT_NO_THROW(SongWorkspace().loadWaveFile(tmp.path() + "/\xD4\xAD\xB3\xAA.wav", wave));
  EXPECT_EQ(wave.getFrameCount(), 2u);
}

TEST(WaveSampleBuffer, Copy) {
  const uint8_t src[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  struct Case {
    const char* name;
    uint32_t heldFrames, heldSize;  // 0 frames: empty
    bool source;
    uint32_t frames, frameSize;
    // With a source this is the number of bytes copied, the smaller of the request and the block:
    // 4 frames * 2 against 2 * 2 gives 4. Without a source it is the block's frame count, 3, not
    // its 6 bytes.
    size_t result;
    std::vector<uint8_t> block;
  } cases[] = {
      {"empty: allocates the frames", 0, 0, true, 3, 2, 6, {1, 2, 3, 4, 5, 6}},
      {"the frames that fit", 2, 2, true, 4, 2, 4, {1, 2, 3, 4}},
      {"fewer frames: the rest is zero", 3, 2, true, 1, 2, 2, {1, 2, 0, 0, 0, 0}},
      {"larger frames count against the block's bytes", 2, 2, true, 2, 4, 4, {1, 2, 3, 4}},
      {"no source: zeroes and answers the capacity", 3, 2, false, 3, 2, 3, {0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WaveSampleBuffer b;
    if (c.heldFrames) {
      b.allocate(c.heldFrames, c.heldSize);
      // The filler differs from the source bytes and from zero, so a byte that copy failed to
      // write shows up in the comparison.
      std::memset(b.data(), 0xEE, static_cast<size_t>(c.heldFrames) * c.heldSize);
    }
    EXPECT_EQ(b.copy(c.source ? src : nullptr, c.frames, c.frameSize), c.result);
    const size_t bytes = static_cast<size_t>(b.frames()) * b.frameSize();
    // Must stop the test on a mismatch, because the next line reads that many bytes through a raw
    // pointer.
    ASSERT_EQ(bytes, c.block.size());
    EXPECT_EQ(std::vector<uint8_t>(b.data(), b.data() + bytes), c.block);
  }

  WaveSampleBuffer b;
  b.allocate(0, 4);
  EXPECT_EQ(b.data(), nullptr) << "no block for 0 frames";
  // The test keeps no pointer to this block, so releasing it is left to the buffer, also when
  // allocate replaces it below.
  b.attach(new uint8_t[8], 2, 4);
  EXPECT_EQ(b.frames(), 2u);
  b.allocate(5, 2);
  EXPECT_EQ(b.frames(), 5u);
  EXPECT_EQ(b.frameSize(), 2u);
}

TEST(Wave, SetDataAndClear) {
  std::istringstream in(wav16({1, 2, 3, 4}, 2).bytes());
  // The load comes first because setData is given only a frame count; the frame size of 4 bytes
  // comes from the loaded stereo format, so 3 frames make 12 bytes.
  CWave wave;
  ASSERT_NO_THROW(wave.load(in, "w.wav"));
  ASSERT_EQ(wave.getFrameCount(), 2u);

  uint8_t frames[12] = {1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0};
  wave.setData(frames, 3, true);
  EXPECT_EQ(wave.getFrameCount(), 3u) << "the copy holds the frames given";
  EXPECT_EQ(wave.getDataLength(), 12u);
  EXPECT_NE(wave.getData(), frames);
  EXPECT_EQ(std::memcmp(wave.getData(), frames, 12), 0);
  std::vector<float> mono;
  SongWorkspace().waveToMono(wave, mono);
  EXPECT_EQ(mono, (std::vector<float>{1.5f, 3.5f, 5.5f}));

  uint8_t* owned = new uint8_t[4]{8, 0, 8, 0};
  // With false the wave keeps this very pointer, so the block must come from new[] and must not be
  // deleted here.
  wave.setData(owned, 1, false);
  EXPECT_EQ(wave.getData(), owned) << "taken, freed by the wave";
  EXPECT_EQ(wave.getFrameCount(), 1u);

  wave.clear();
  EXPECT_EQ(wave.getData(), nullptr);
  EXPECT_EQ(wave.getFrameCount(), 0u);
  EXPECT_EQ(wave.getDataLength(), 0u);
  mono.clear();
  SongWorkspace().waveToMono(wave, mono);
  EXPECT_TRUE(mono.empty());
}

// A 16-bit stereo recording of a 220 Hz tone at 11025 Hz.
std::string toneFile(int frames) {
  const std::vector<float> tone = sine(220.0, 3000.0, frames);
  std::vector<int> samples;
  // Both channels get the same value, so their mean is the tone itself.
  for (float v : tone) {
    samples.push_back(static_cast<int>(std::lround(v)));
    samples.push_back(static_cast<int>(std::lround(v)));
  }
  return wav16(samples, 2).bytes();
}

// The difference is read from "_d", digits and a closing "_" in the name; the first match wins and
// anything else gives 0. It becomes samples with the fraction cut off: 250 * 11025 / 1000 =
// 2756.25 gives 2756. The shift lengthens the take, so (11025 + 2756) / 551 gives 25 frames
// instead of 20.
TEST(WaveExtraction, StartTimeDifferenceFromTheFileName) {
  initEngine();
  TempDir tmp;
  ASSERT_FALSE(tmp.path().empty());
  struct Case {
    const char* name;
    int diffMs, shift;
  } cases[] = {{"take_d250_x.wav", 250, 2756}, {"take_x.wav", 0, 0},      {"take_d250.wav", 0, 0},
               {"a_d7_b_d900_c.wav", 7, 77},   {"take_d2x5_y.wav", 0, 0}, {"take_d_y.wav", 0, 0}};
  const std::string bytes = toneFile(11025);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeText(tmp.file(c.name), bytes);
    // A leftover value that no name gives, so the cases expecting 0 prove that it is overwritten.
    TJE_SetglStartTimeDiff(-40);
    ASSERT_EQ(TJE_fExtractSongSingFeature(tmp.file(c.name), 0, 1), 1);
    EXPECT_EQ(TJE_GetglStartTimeDiff(), c.diffMs);
    const SongSingFeature* sung = TJE_GetSongSingFeature();
    EXPECT_EQ(sung->shiftSamples, c.shift);
    EXPECT_EQ(sung->pitch.size(), static_cast<size_t>((11025 + c.shift) / 551));
    ASSERT_GT(sung->pitch.size(), 10u);
    // Frame 10 starts at sample 5510, beyond the largest shift of 2756, so it lies inside the tone
    // in every case.
    EXPECT_NEAR(sung->pitch[10], 220.0f, 2.0f) << "autocorrelation on the channel mean";
  }
  TJE_SetglStartTimeDiff(0);
}

TEST(WaveExtraction, DirectWaveUsesNoStartDifference) {
  initEngine();
  std::istringstream in(toneFile(5510));
  CWave wave;
  ASSERT_NO_THROW(wave.load(in, "take_d250_x.wav"));
  // Neither this value nor the 250 in the name given to load may count; the call sets the
  // difference to 0, and 5510 / 551 gives 10 frames.
  TJE_SetglStartTimeDiff(500);
  ASSERT_EQ(TJE_wavExtractSongSingFeature(&wave, 0, 1), 1);
  EXPECT_EQ(TJE_GetglStartTimeDiff(), 0);
  EXPECT_EQ(TJE_GetSongSingFeature()->shiftSamples, 0);
  EXPECT_EQ(TJE_GetSongSingFeature()->pitch.size(), 10u);

  // Without clear the frames are appended.
  ASSERT_EQ(TJE_wavExtractSongSingFeature(&wave, 0, 0), 1);
  EXPECT_EQ(TJE_GetSongSingFeature()->pitch.size(), 20u);
  EXPECT_EQ(TJE_wavExtractSongSingFeature(nullptr, 0, 1), 0);
}

TEST(WaveExtraction, BadFilesAnswerZeroAndKeepTheRecord) {
  initEngine();
  TempDir tmp;
  ASSERT_FALSE(tmp.path().empty());
  SongSingFeature& sung = tj::engine().sing;
  sung = SongSingFeature();
  // A marker in the engine's own record. The calls below ask for clearing, yet it must survive, so
  // the old frames may go only once a file has loaded.
  sung.pitch = {5.0f};
  WavBytes broken = wav16({1, 2});
  broken.riff = "RIFX";
  writeText(tmp.file("broken_d100_.wav"), broken.bytes());
  writeText(tmp.file("empty.wav"), "");
  EXPECT_EQ(TJE_fExtractSongSingFeature(tmp.file("broken_d100_.wav"), 0, 1), 0);
  EXPECT_EQ(TJE_GetglStartTimeDiff(), 100) << "the name is read before the file";
  EXPECT_EQ(TJE_fExtractSongSingFeature(tmp.file("empty.wav"), 0, 1), 0);
  EXPECT_EQ(TJE_fExtractSongSingFeature(tmp.file("missing.wav"), 0, 1), 0);
  EXPECT_EQ(sung.pitch, std::vector<float>{5.0f});
  // The difference is shared engine state, so the 100 taken from the broken file's name is reset
  // for later tests.
  TJE_SetglStartTimeDiff(0);
}

}  // namespace
