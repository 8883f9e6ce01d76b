/*
 * Drives the fade filter with a fake tick count and reads its gain off the samples it returns. The
 * fixture makes a filter that has accepted 16-bit PCM, and its helpers move the clock, pass a
 * buffer and check the state. That order matters throughout, because a ramp's end is noticed only
 * when a buffer is transformed. The tests cover the ramps, sample arithmetic, format checks and
 * the interface calls.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <vector>

#include "oskit/Clock.h"
#include "rampfilter/CAudioFade.h"

namespace {

using namespace rampfilter;

// Global because fakeTicks takes no argument through which it could find the time.
std::atomic<uint32_t> g_now{0};
uint32_t fakeTicks() { return g_now; }

// Stereo at 16000 Hz. For 16 bits this gives 4 bytes a frame and 64000 bytes a second.
AudioMediaType pcm(uint16_t bits) {
  AudioMediaType t;
  t.format = WAVEFORMATEX{WAVE_FORMAT_PCM, 2, 16000, uint32_t(16000 * 2 * bits / 8), uint16_t(2 * bits / 8), bits, 0};
  return t;
}

class AudioFadeTest : public testing::Test {
 protected:
  void SetUp() override {
    // Set before any ramp can start, so that start ticks and later readings come from the same
    // clock.
    Os::setTickSource(fakeTicks);
    g_now = 1000;
    m_fade = static_cast<CAudioFade*>(CreateAudioFadeObject());
    ASSERT_NE(m_fade, nullptr);
    const AudioMediaType t = pcm(16);
    ASSERT_EQ(m_fade->CheckInputType(&t), kSOk);
  }
  void TearDown() override {
    // Drops the creator's reference, which destroys the filter provided the test has given back
    // any other it took.
    m_fade->Release();
    Os::setTickSource(nullptr);
  }
  // Works on its own copy and returns it, so the caller's samples stay as the reference to compare
  // with.
  std::vector<int16_t> transform16(std::vector<int16_t> samples) {
    AudioSample s{reinterpret_cast<uint8_t*>(samples.data()), samples.size() * 2};
    EXPECT_EQ(m_fade->Transform(&s), kSOk);
    return samples;
  }
  // The gain of a buffer taken at `at` ms, read off a full-scale sample.
  float gainAt(uint32_t at) {
    // Passing a buffer may also end the ramp, so calls must go forward in time. Truncation costs
    // less than 1/32767, about 0.00003, well inside the tolerance of 1e-4.
    g_now = at;
    return static_cast<float>(transform16({32767})[0]) / 32767.0f;
  }
  // Leaves the filter resting at the level. Even 100 s after a ramp of 1 s the state is still
  // kFadingToLevel, until the buffer sent by gainAt moves it to kHeld.
  void holdAt(float level) {
    m_fade->FadeTo(1.0f, level);
    g_now = g_now + 100000;
    ASSERT_EQ(m_fade->state(), kFadingToLevel);
    gainAt(g_now);
    ASSERT_EQ(m_fade->state(), kHeld);
  }

  CAudioFade* m_fade = nullptr;
};

// Checks gain and state on both sides of each turning point. The default fade-in gives 0.999775 at
// 1989 ms and is full at 1990. The fade to 0.3 over 2 s meets its level at 1000 ms, so it is read
// at 999, still ramping, and at 1001, held.
TEST_F(AudioFadeTest, RampsFollowTheTickCount) {
  struct Point {
    uint32_t after;  // ms after the ramp began
    float gain;
    int state;  // after the buffer
  };
  struct Case {
    const char* name;
    void (*begin)(CAudioFade*);
    std::vector<Point> points;
  } cases[] = {
      {"run fades in",
       [](CAudioFade* f) { f->Run(0); },
       {{0, 0.055f, kFadingIn},
        {1000, 0.53f, kFadingIn},
        {1989, 0.9998f, kFadingIn},
        {1990, 1.0f, kOpen},
        {5000, 1.0f, kOpen}}},
      {"fade-out over 3 s",
       [](CAudioFade* f) { f->FadeOut(3.0f); },
       {{0, 0.8f, kFadingOut},
        {800, 0.4f, kFadingOut},
        {1600, 0.0f, kFadingOut},
        {1700, 0.0f, kMuted},
        {9000, 0.0f, kMuted}}},
      {"fade to 0.3 over 2 s",
       [](CAudioFade* f) { f->FadeTo(2.0f, 0.3f); },
       {{0, 0.8f, kFadingToLevel}, {999, 0.3005f, kFadingToLevel}, {1001, 0.3f, kHeld}, {9000, 0.3f, kHeld}}},
      {"a level above 0.8 holds at once", [](CAudioFade* f) { f->FadeTo(2.0f, 0.9f); }, {{0, 0.9f, kHeld}}},
      {"a level above 1 holds at 1", [](CAudioFade* f) { f->FadeTo(1.0f, 2.0f); }, {{0, 1.0f, kHeld}}},
      {"a level below 0 mutes",
       [](CAudioFade* f) { f->FadeTo(1.0f, -1.0f); },
       {{0, 0.8f, kFadingToLevel}, {900, 0.0f, kHeld}}},
      {"fade-out of one second mutes at once", [](CAudioFade* f) { f->FadeOut(1.0f); }, {{0, 0.0f, kMuted}}},
      {"fade-out of half a second mutes at once", [](CAudioFade* f) { f->FadeOut(0.5f); }, {{0, 0.0f, kMuted}}},
      {"fade-in of no time opens at once",
       [](CAudioFade* f) {
         // A length of 0 would divide by zero in the ramp; the filter opens at the first buffer
         // instead.
         f->SetFadeInTime(0.0f);
         f->FadeIn();
       },
       {{0, 1.0f, kOpen}}},
      {"a slower fade-in",
       [](CAudioFade* f) {
         // Twice the default length: 1989 / 4000 * 0.95 + 0.055 = 0.52739, and the ramp is full at
         // 3980 ms instead of 1990.
         f->SetFadeInTime(4.0f);
         f->FadeIn();
       },
       {{1989, 0.52739f, kFadingIn}, {3980, 1.0f, kOpen}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs a new filter and the clock back at 1000, or a fade-in time set by one case
    // would carry over to the next. Calling both keeps them paired with the framework's own calls.
    TearDown();
    SetUp();
    const uint32_t begin = g_now;
    c.begin(m_fade);
    // The points must be in rising order, since each buffer can change the state that the next one
    // meets.
    for (const auto& p : c.points) {
      EXPECT_NEAR(gainAt(begin + p.after), p.gain, 1e-4) << p.after << " ms";
      EXPECT_EQ(m_fade->state(), p.state) << p.after << " ms";
    }
  }
}

TEST_F(AudioFadeTest, TheRampSpansAWrapOfTheTickCount) {
  // 256 ms before the wrap. The reading at 0x100 is 512 ms into the ramp, and 512 / 2000 = 0.256.
  g_now = 0xFFFFFF00u;
  m_fade->Run(0);
  EXPECT_NEAR(gainAt(0x100u), 0.055f + 0.95f * 0.256f, 1e-4);
}

TEST_F(AudioFadeTest, FullGainLeavesSamplesUnchanged) {
  const std::vector<int16_t> loud = {30000, -32768, 32767, -1, 0, 12345};
  m_fade->Run(0);
  g_now = 1000 + 1990;
  // This buffer ends the ramp and is multiplied by exactly 1; the next finds the filter open and
  // is returned without any arithmetic.
  EXPECT_EQ(transform16(loud), loud);
  EXPECT_EQ(m_fade->state(), kOpen);
  EXPECT_EQ(transform16(loud), loud);
  // A held level of 1 still goes through the multiplication, unlike the open state.
  holdAt(1.0f);
  EXPECT_EQ(transform16(loud), loud);
  m_fade->FadeTo(1.0f, 2.0f);  // clamped: no peak wraps around
  EXPECT_EQ(transform16(loud), loud);
}

// A disabled filter passes samples through even while muted. The fade-out begun meanwhile is timed
// by the clock alone, so after 800 ms of its 2000 it stands at 1 - (0.4 + 0.2) = 0.4 once enabled.
TEST_F(AudioFadeTest, DisabledPassesEverythingAndTheRampGoesOnWhenEnabled) {
  const std::vector<int16_t> some = {1000, -1000};
  ASSERT_EQ(m_fade->state(), kMuted);
  m_fade->Enable(false);
  EXPECT_EQ(transform16(some), some);
  m_fade->FadeOut(3.0f);
  g_now = g_now + 800;
  EXPECT_EQ(transform16(some), some);
  m_fade->Enable(true);
  EXPECT_NEAR(gainAt(g_now), 0.4f, 1e-4);
}

TEST_F(AudioFadeTest, PauseAndStopMuteAndTheNextRunFadesInAgain) {
  m_fade->Run(0);
  g_now = 5000;
  // The buffer is needed to open the filter; moving the clock alone would leave it in kFadingIn.
  gainAt(5000);
  ASSERT_EQ(m_fade->state(), kOpen);
  m_fade->Pause();
  EXPECT_EQ(gainAt(5100), 0.0f);
  // The clock still stands at 5100 from the reading above, so the new ramp is read at 0 ms and
  // gives its starting gain, with nothing left of the earlier run.
  m_fade->Run(0);
  EXPECT_NEAR(gainAt(5100), 0.055f, 1e-4);
  m_fade->Stop();
  EXPECT_EQ(gainAt(6000), 0.0f);
  EXPECT_EQ(m_fade->state(), kMuted);
}

TEST_F(AudioFadeTest, SamplesAreScaledAndTruncatedTowardZero) {
  holdAt(0.5f);
  // 32767 * 0.5 = 16383.5 becomes 16383 and -1.5 becomes -1: both signs lose their fraction toward
  // zero.
  EXPECT_EQ(transform16({-32768, 32767, 3, -3}), (std::vector<int16_t>{-16384, 16383, 1, -1}));
  holdAt(0.3f);
  EXPECT_EQ(transform16({3, -3, 10}), (std::vector<int16_t>{0, 0, 3}));

  const AudioMediaType eight = pcm(8);
  ASSERT_EQ(m_fade->CheckInputType(&eight), kSOk);
  // The 16-bit probe inside holdAt is now scaled as single bytes, which does no harm here because
  // only the state is checked.
  holdAt(0.5f);
  std::vector<uint8_t> bytes = {200, 128, 0, 255, 129};
  AudioSample s{bytes.data(), bytes.size()};
  ASSERT_EQ(m_fade->Transform(&s), kSOk);
  // 255 gives 128 + 63.5 = 191.5, cut to 191, and 129 gives 128.5, cut to 128.
  EXPECT_EQ(bytes, (std::vector<uint8_t>{164, 128, 64, 191, 128}));
  // Silence is 128 in 8-bit PCM, and its distance of 0 from the middle must stay 0 at any gain.
  for (float level : {0.0f, 0.3f, 0.77f}) {
    holdAt(level);
    std::vector<uint8_t> silent(64, 128);
    AudioSample quiet{silent.data(), silent.size()};
    ASSERT_EQ(m_fade->Transform(&quiet), kSOk);
    EXPECT_EQ(silent, std::vector<uint8_t>(64, 128)) << level;
  }
}

TEST_F(AudioFadeTest, InputTypesAreCheckedAndTheAcceptedOneOffered) {
  struct Case {
    const char* name;
    AudioMediaType type;
    HResult result;
  } cases[] = {
      {"16-bit PCM", pcm(16), kSOk},
      {"8-bit PCM", pcm(8), kSOk},
      {"24-bit PCM", pcm(24), kEInvalidArg},
      {"32-bit PCM", pcm(32), kEInvalidArg},
      {"video",
       [] {
         auto t = pcm(16);
         t.major = MajorType::Video;
         return t;
       }(),
       kEInvalidArg},
      {"WAVE subtype",
       [] {
         auto t = pcm(16);
         t.subtype = SubType::Wave;
         return t;
       }(),
       kSOk},
      {"other subtype",
       [] {
         auto t = pcm(16);
         t.subtype = SubType::Other;
         return t;
       }(),
       kEInvalidArg},
      {"other format",
       [] {
         auto t = pcm(16);
         t.formatType = FormatType::Other;
         return t;
       }(),
       kEInvalidArg},
  };
  // The order of the cases matters: the WAVE type is the last one accepted, and the refusals after
  // it must not replace it in the offer below.
  for (const auto& c : cases) EXPECT_EQ(m_fade->CheckInputType(&c.type), c.result) << c.name;
  EXPECT_EQ(m_fade->CheckInputType(nullptr), kEPointer);

  AudioMediaType offered;
  ASSERT_EQ(m_fade->GetMediaType(0, &offered), kSOk);
  EXPECT_EQ(offered.subtype, SubType::Wave) << "the last accepted type";
  EXPECT_EQ(offered.format.wBitsPerSample, 16);
  EXPECT_EQ(m_fade->GetMediaType(1, &offered), kVfwSNoMoreItems);
  EXPECT_EQ(m_fade->GetMediaType(0, nullptr), kEPointer);
}

TEST_F(AudioFadeTest, SamplesAnnouncingANewType) {
  // An open filter would answer success even for a null sample, so the checks need one that is
  // scaling.
  holdAt(0.5f);
  EXPECT_EQ(m_fade->Transform(nullptr), kEPointer);
  std::vector<uint8_t> bytes = {200, 200};
  AudioSample announced{bytes.data(), bytes.size(), true, nullptr};
  EXPECT_EQ(m_fade->Transform(&announced), kSOk);
  EXPECT_EQ(bytes, (std::vector<uint8_t>{200, 200})) << "no type given: left alone";
  AudioMediaType other = pcm(8);
  other.formatType = FormatType::Other;
  AudioSample wrong{bytes.data(), bytes.size(), true, &other};
  EXPECT_EQ(m_fade->Transform(&wrong), kEInvalidArg);
  EXPECT_EQ(bytes, (std::vector<uint8_t>{200, 200}));
  const AudioMediaType wide = pcm(24);
  AudioSample refused{bytes.data(), bytes.size(), true, &wide};
  EXPECT_EQ(m_fade->Transform(&refused), kEInvalidArg);
  // The filter still holds the 16-bit type; only this sample is read as 8-bit, where 200 becomes
  // 164. The 16-bit buffer that follows shows that the stored type is unchanged.
  const AudioMediaType eight = pcm(8);
  AudioSample narrow{bytes.data(), bytes.size(), true, &eight};
  EXPECT_EQ(m_fade->Transform(&narrow), kSOk);
  EXPECT_EQ(bytes, (std::vector<uint8_t>{164, 164})) << "scaled as 8-bit";
  EXPECT_EQ(transform16({-32768})[0], -16384) << "the new type is not stored";
}

TEST_F(AudioFadeTest, InterfacesAndServerEntryPoints) {
  // Starts non-null so that the refused query below can be seen to clear the pointer.
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(m_fade->QueryInterface(kIidAudioFade, &out), kSOk);
  EXPECT_EQ(out, static_cast<IAudioFade*>(m_fade));
  // Gives back the reference added by QueryInterface; otherwise the Release in TearDown would not
  // destroy the filter.
  static_cast<IAudioFade*>(out)->Release();
  // The class id names the filter, not an interface, so it is refused.
  EXPECT_EQ(m_fade->QueryInterface(kClsidAudioFade, &out), kENoInterface);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(m_fade->QueryInterface(kIidAudioFade, nullptr), kEPointer);
  EXPECT_EQ(m_fade->SetFadeInTime(1.0f), kSOk);
  EXPECT_EQ(m_fade->FadeOut(3.0f), kSOk);
  EXPECT_EQ(m_fade->Enable(true), kSOk);
  EXPECT_EQ(m_fade->FadeTo(1.0f, 0.5f), kSOk);
  EXPECT_EQ(m_fade->FadeIn(), kSOk);

  void* factory = reinterpret_cast<void*>(1);
  EXPECT_EQ(DllGetClassObject(&kClsidAudioFade, &kIidUnknown, &factory), kSOk);
  EXPECT_EQ(DllCanUnloadNow(), kSOk);
  EXPECT_EQ(DllRegisterServer(), kSOk);
  EXPECT_EQ(DllUnregisterServer(), kSOk);
  EXPECT_STREQ(kAudioFadeName, "Audio Effect Fade IO");
}

}  // namespace
