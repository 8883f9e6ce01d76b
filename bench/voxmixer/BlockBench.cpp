// One block of the sound engine's two threads, beside its plain part: the mixing
// step beside a copy of the block, the grading step beside its resampling. Each also
// as a share of the block's 72 ms ("pct_of_72ms").
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "CPcmProcessor.h"
#include "CSoundProcess.h"
#include "MedianRatio.h"
#include "oskit/Path.h"
#include "scoring/IGrade.h"
#include "scoring/TuneJudge.h"
#include "sound/StreamHub.h"
#include "support/TempDir.h"

namespace {

using namespace voxmixer;

// Counts single int16_t values over both channels, so a block holds half as many stereo frames.
constexpr int kSamples = kBlockBytes / 2;

using Clock = std::chrono::steady_clock;

// The time of one iteration in percent of the block's 72 ms.
void share(benchmark::State& state, Clock::time_point from) {
  // Wall time since `from`, averaged over the iterations: 0.00036 s per pass is 0.5 percent.
  // Callers take `from` just before their loop, so that setup stays out of it.
  const double seconds = std::chrono::duration<double>(Clock::now() - from).count();
  if (state.iterations() > 0) state.counters["pct_of_72ms"] = seconds / double(state.iterations()) / 0.072 * 100.0;
}

std::vector<int16_t> tone(size_t samples, double hz, double amplitude) {
  std::vector<int16_t> out(samples);
  // i / 2 is an integer division: samples 0 and 1 share time 0, samples 2 and 3 share 1/16000 s.
  // The result is interleaved stereo with equal channels. The amplitude has to fit int16_t.
  for (size_t i = 0; i < samples; ++i) out[i] = int16_t(amplitude * std::sin(2 * M_PI * hz * double(i / 2) / 16000));
  return out;
}

void BM_CopyBlock(benchmark::State& state) {
  std::vector<unsigned char> ring(kMusicRingBytes, 1);
  unsigned char block[kBlockBytes];
  int at = 0;
  const auto from = Clock::now();
  for (auto _ : state) {
    std::memcpy(block, ring.data() + at, kBlockBytes);
    // The modulus is one block short of the ring, so `at` stays below kMusicRingBytes -
    // kBlockBytes and the next copy cannot run past the end.
    at = (at + kBlockBytes) % (kMusicRingBytes - kBlockBytes);
    benchmark::DoNotOptimize(block);
  }
  share(state, from);
}
BENCHMARK(BM_CopyBlock);

// Both ring reads, the weighted mix with its limiter, the level spectrum and the header.
void BM_MixingStep(benchmark::State& state) {
  std::vector<unsigned char> music(kMusicRingBytes), mic(kMicRingBytes);
  const auto m = tone(kMusicRingBytes / 2, 440, 20000), v = tone(kMicRingBytes / 2, 220, 20000);
  std::memcpy(music.data(), m.data(), music.size());
  std::memcpy(mic.data(), v.data(), mic.size());
  // Handed back through release() after the share is taken, so its end is not part of the time.
  auto* vox = new CSoundProcess();
  CPcmProcessor pcm;
  int musicAt = 0, micAt = 0;
  alignas(8) int16_t a[kSamples], b[kSamples];
  unsigned char user[kUserDataBytes] = {};
  const auto from = Clock::now();
  for (auto _ : state) {
    // ringRead gets the address of each read position, so the positions carry over from one pass
    // to the next. The voice goes to b, the music to a.
    ringRead(mic.data(), kMicRingBytes, &micAt, b, kBlockBytes);
    ringRead(music.data(), kMusicRingBytes, &musicAt, a, kBlockBytes);
    // At half weight each, two tones of amplitude 20000 add up to at most 20000.
    pcm.mixWeighted(a, 0.5f, b, 0.5f, kSamples, 0.0625f);
    _tAvAudioHeader h;
    std::memset(&h, 0, sizeof h);
    h.minusOne = -1.0f;
    std::memcpy(h.userData, user, sizeof h.userData);
    // The spectrum has to be updated from this block before it is copied into the header, or the
    // header would carry the one of the pass before.
    vox->updateVolumeSpectrum(a, kSamples);
    std::memcpy(h.spectrum, vox->getVolumeSpectrum(), sizeof h.spectrum);
    benchmark::DoNotOptimize(h);
    benchmark::DoNotOptimize(a);
  }
  share(state, from);
  vox->release();
}
BENCHMARK(BM_MixingStep);

void BM_ResampleOnly(benchmark::State& state) {
  const auto block = tone(kSamples, 220, 12000);
  CPcmProcessor pcm;
  int frames = 0;
  const auto from = Clock::now();
  // For a block of 4608 bytes, sample 704 is byte 1408 = 4608 - 3200, the same last 50 ms that the
  // grading step takes: 800 stereo frames at 16 kHz.
  for (auto _ : state) benchmark::DoNotOptimize(pcm.resample(block.data() + 704, 16000, 11025, 800, &frames));
  share(state, from);
}
BENCHMARK(BM_ResampleOnly);

// The real grader: notemeter over tunejudge, with a reference of one long note.
class Grader {
 public:
  // Any step that fails returns early and leaves m_ready false, which grade() turns into a null
  // pointer. The files are written before the calls that are given their paths.
  Grader() {
    if (!m_tmp.ok()) return;
    m_dir = m_tmp.path();
    std::ofstream(m_dir + "/trainData.dat")
        << "diff 1 volDif 0 keyDif 0 pitDif 1 tempDif 0 timbDif 0 diff 1 bril 800 char 800 Fina 800 one";
    std::string pitch;
    // 2000 pitch values, the count written ahead of them, all at the 220 Hz of the tone being
    // graded.
    for (int i = 0; i < 2000; ++i) pitch += i ? " 220" : "220";
    std::ofstream(m_dir + "/song.fto") << "0\n0\n0\n0\n2000\n" << pitch << "\n0\n0\n";
    m_lib = dlopen((Os::programFolder() + "/libnotemeter.so").c_str(), RTLD_NOW);
    auto create = m_lib ? reinterpret_cast<CreateGradeObjectFn>(dlsym(m_lib, "CreateGradeObject")) : nullptr;
    m_grade = create ? create() : nullptr;
    if (!m_grade || !m_grade->load() || !m_grade->InitDefault((m_dir + "/").c_str())) return;
    m_grade->reset();
    m_grade->ReadSongOrigFeatureFromTXT((m_dir + "/song.fto").c_str());
    LyricSentenceTable table;
    std::memset(&table, 0, sizeof table);
    table.fTime[0][0] = 0.0f;
    table.fTime[0][1] = 100.0f;
    // 2 to the power of 31, which a float holds exactly; the rest of the table stays zero.
    table.fTime[1][0] = 2147483648.0f;
    m_grade->setSentenceInfo(&table);
    m_ready = true;
  }
  ~Grader() {
    // The object's code lives in the library, so it has to be released before dlclose. The
    // temporary folder is a member and goes after this body, so it outlives both.
    if (m_grade) m_grade->release();
    if (m_lib) dlclose(m_lib);
  }
  IGrade* grade() { return m_ready ? m_grade : nullptr; }

 private:
  testsupport::TempDir m_tmp{"voxbench"};
  std::string m_dir;
  void* m_lib = nullptr;
  IGrade* m_grade = nullptr;
  bool m_ready = false;
};

// The copy of the block's last 50 ms, the resampling, the 8-bit values and both calls.
void BM_GradingStep(benchmark::State& state) {
  Grader grader;
  IGrade* grade = grader.grade();
  if (!grade) {
    // SkipWithError does not leave the function, hence the return before the null grader is used.
    state.SkipWithError("the grader cannot be loaded");
    return;
  }
  std::vector<unsigned char> ring(kMicRingBytes);
  const auto v = tone(kMicRingBytes / 2, 220, 12000);
  std::memcpy(ring.data(), v.data(), ring.size());
  CPcmProcessor pcm;
  int at = 0, t = 100;
  const auto from = Clock::now();
  for (auto _ : state) {
    alignas(8) int16_t frames[1600];
    // 1600 samples are 3200 bytes, so the copy starts 3200 bytes before the block's end. It stays
    // inside the ring as long as the ring holds a whole number of blocks.
    std::memcpy(frames, ring.data() + at + kBlockBytes - 3200, sizeof frames);
    at = (at + kBlockBytes) % kMicRingBytes;
    int n = 0;
    const int16_t* low = pcm.resample(frames, 16000, 11025, 800, &n);
    // 800 frames at 16000 Hz become about 800 * 11025 / 16000 = 551 values, so 800 places are
    // enough.
    float values[800];
    Trans16BitTo8BitStereoToMonoSub128LastByte(low, n, values, n);
    float pitch = 0, diff = 0, score = 0, acc = 0, combo = 0, sentenceScore = 0;
    int level = 0, sentence = 0, rank = 0;
    grade->evaluateFrame(values, n, t, 11025, &pitch, &diff, &score, &level, &acc, &sentence);
    // Uses the sentence number that evaluateFrame has just filled in, so the order of the two
    // calls matters.
    grade->sentenceChanged(sentence, &sentenceScore, &combo, &rank);
    // Time moves on one block per pass: 100, 172 and so on up to 89956, where the next step would
    // reach 90028 and it starts again at 100.
    t = t + 72 < 90000 ? t + 72 : 100;
    benchmark::DoNotOptimize(score);
  }
  share(state, from);
}
BENCHMARK(BM_GradingStep);

}  // namespace

int main(int argc, char** argv) {
  return benchratio::RunAndCompare(argc, argv,
                                   {{"BM_MixingStep_median", "BM_CopyBlock_median", 80.0},
                                    {"BM_GradingStep_median", "BM_ResampleOnly_median", 2.0}});
}
