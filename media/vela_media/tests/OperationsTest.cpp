// The facade's song, switch, device and setting operations: their lines and neutral
// results without the sound engine, and what they change in the engine and the room.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "AvTestKit.h"
#include "CSoundProcess.h"
#include "SungSong.h"
#include "VideoKit.h"
#include "support/TempDir.h"

namespace {

using namespace avtest;

// Given to the CAvImpl constructor as the source of its sound engine. Returning null puts the
// facade in the state it has after a failed engine start, without touching any plug-in.
IAvSound* noEngine() { return nullptr; }

// The engine's own state, read past its contract; its type information stays inside
// its library, so these reads are not type-checked.
struct EngineState {
  int captureMode;
  bool sendingVoice;
  int32_t userData[3];
};
// Takes a snapshot, not a view: the user data is copied out, so a test has to call this again to
// see a later change. The cast is unchecked and holds only for an engine that really is a
// CSoundProcess, never for null.
__attribute__((no_sanitize("vptr"))) EngineState engineState(IAvSound* sound) {
  const auto* engine = static_cast<voxmixer::CSoundProcess*>(sound);
  EngineState s{engine->captureMode(), engine->sendingVoice(), {}};
  std::memcpy(s.userData, engine->userData(), sizeof s.userData);
  return s;
}

// The overloads turn results of different types into text for one table. The bool one matters,
// since without it true would be printed as 1. The unsigned one shows an all-ones result as
// 4294967295, and a float zero comes out as 0.000000.
std::string str(bool v) { return v ? "true" : "false"; }
std::string str(int v) { return std::to_string(v); }
std::string str(unsigned v) { return std::to_string(v); }
std::string str(float v) { return std::to_string(v); }

// The lines written since `from`, as the log keeps them.
std::vector<std::string> linesSince(testlog::Scope& log, size_t from) {
  std::vector<std::string> out;
  // Starts at an index taken earlier from the size of the log, so lines written before that moment
  // are left out. If nothing was written since, the result is empty.
  for (size_t i = from; i < log.lines().size(); ++i) out.push_back(log.lines()[i].text);
  return out;
}

// One operation with the exact lines it must write, in order, and its result as text. Returning
// text lets calls with different result types, and those with none, sit in the same table.
struct Row {
  const char* name;
  std::function<std::string(Av::IAv&)> call;
  std::vector<std::string> lines;
  std::string result;
};

std::string I(const std::string& t) { return infoLine(t); }
std::string E(const std::string& t) { return errorLine(t); }
// Stands for the result of an operation that returns nothing. A lambda such as `return
// a.clearSongInfo(), kVoid;` makes the call first and then yields this value, which the row lists
// as its expected result too.
const std::string kVoid;

// The outputs start at 1, 2 and 3, so the text "1 2 3" means that the call left all three alone.
// The call's own return value plays no part.
std::string netRate(Av::IAv& av) {
  unsigned char first = 1, second = 2;
  short third = 3;
  av.GetNetRate(&first, &second, &third);
  return std::to_string(first) + " " + std::to_string(second) + " " + std::to_string(third);
}

// Each operation without a sound engine: its entry line, the line of the test that
// fails with its number, and its neutral result.
const std::vector<Row>& withoutEngineRows() {
  // Built once, on the first call. The rows run in this order on one shared facade, so a new row
  // must not leave behind state that changes the lines or the result of a later one.
  static const std::vector<Row> rows = {
      {"saveSingerSound",
       [](Av::IAv& a) { return str(a.saveSingerSound("/tmp")); },
       {E("save singer sound error 1.")},
       "false"},
      {"sendUserData",
       [](Av::IAv& a) {
         // A user data block starts with its own size in bytes, then its kind, then the value:
         // three 32-bit words make 12. The block is well formed, so the refusal comes from the
         // missing engine and not from its content.
         const int32_t block[3] = {12, 1001, 5};
         a.sendUserData(block, 12);
         return kVoid;
       },
       {E("send user data error 2.")},
       kVoid},
      {"clearSongInfo", [](Av::IAv& a) { return a.clearSongInfo(), kVoid; }, {I("clearSongInfo")}, kVoid},
      {"loadSong",
       [](Av::IAv& a) { return str(a.loadSong("/tmp/song.dat")); },
       {I("loadSong"), E("load song error 2.")},
       "false"},
      {"singerPlaySong",
       [](Av::IAv& a) { return str(a.singerPlaySong("/tmp/m.wav", 0)); },
       {I("singerPlaySong"), E("singer play song error 2.")},
       "false"},
      {"singerPauseSong",
       [](Av::IAv& a) { return str(a.singerPauseSong()); },
       {I("singerPauseSong"), E("singer pause song error 2.")},
       "false"},
      {"singerStopSong",
       [](Av::IAv& a) { return str(a.singerStopSong()); },
       {I("singerStopSong"), E("singer stop song error 2.")},
       "false"},
      {"isEnableFadeIO",
       [](Av::IAv& a) { return str(a.isEnableFadeIO()); },
       {I("isEnableFadeIO"), E("get enable fadeio error 2.")},
       "false"},
      {"enableFadeIO",
       [](Av::IAv& a) { return str(a.enableFadeIO(true)); },
       {I("enableFadeIO"), E("enable fadeio error 2.")},
       "0"},
      {"isEnableSoftwareMix",
       [](Av::IAv& a) { return str(a.isEnableSoftwareMix()); },
       {I("isEnableSoftwareMix"), E("get enable software mix error 2.")},
       "false"},
      {"enableSoftwareMix",
       [](Av::IAv& a) { return str(a.enableSoftwareMix(true)); },
       {I("enableSoftwareMix"), E("enable software mix error 2.")},
       "0"},
      // No singer and no VJ: a switch writes its entry line only.
      {"clickBtnSingerMute",
       [](Av::IAv& a) { return a.clickBtnSingerMute(), kVoid; },
       {I("clickBtnSingerMute")},
       kVoid},
      {"clickBtnSingerVideo",
       [](Av::IAv& a) { return a.clickBtnSingerVideo(), kVoid; },
       {I("clickBtnSingerVideo")},
       kVoid},
      {"clickBtnVjMute", [](Av::IAv& a) { return a.clickBtnVjMute(), kVoid; }, {I("clickBtnVjMute")}, kVoid},
      {"clickBtnVjVideo", [](Av::IAv& a) { return a.clickBtnVjVideo(), kVoid; }, {I("clickBtnVjVideo")}, kVoid},
      {"clickBtnSingerOrigin",
       [](Av::IAv& a) { return a.clickBtnSingerOrigin(), kVoid; },
       {I("clickBtnSingerOrigin"), E("click button [Origin] error 2.")},
       kVoid},
      {"getMasterCurrentVolume",
       [](Av::IAv& a) { return str(a.getMasterCurrentVolume()); },
       {I("getMasterCurrentVolume"), E("get master current volume error 1.")},
       str(0.0f)},
      {"setMasterCurrentVolume",
       [](Av::IAv& a) { return a.setMasterCurrentVolume(0.5f), kVoid; },
       {I("setMasterCurrentVolume"), E("set master current volume error 1.")},
       kVoid},
      {"enumAudioInputDevice",
       [](Av::IAv& a) {
         // The list pointer is only a place for the call to write to. Without an engine the row
         // expects -1 and does not look at the pointer.
         _tAvDeviceList* list = nullptr;
         return str(a.enumAudioInputDevice(&list));
       },
       {I("enumAudioInputDevice"), E("enum audio input device error 1.")},
       "-1"},
      {"enumAudioOutputDevice",
       [](Av::IAv& a) {
         _tAvDeviceList* list = nullptr;
         return str(a.enumAudioOutputDevice(&list));
       },
       {I("enumAudioOutputDevice"), E("enum audio out device error 1.")},
       "-1"},
      {"setAudioDevice",
       [](Av::IAv& a) { return str(a.setAudioDevice("in", "out")); },
       {I("setAudioDevice"), E("set audio device error 1.")},
       "-1"},
      {"getMicMixFactor",
       [](Av::IAv& a) { return str(a.getMicMixFactor()); },
       {I("getMicMixFactor"), E("get mic mix factor error 1.")},
       str(0.0f)},
      {"setMicMixFactor",
       [](Av::IAv& a) { return a.setMicMixFactor(0.3f), kVoid; },
       {I("setMicMixFactor"), E("set mic mix factor error 1.")},
       kVoid},
      {"setMicValueCallback",
       [](Av::IAv& a) { return a.setMicValueCallback(nullptr), kVoid; },
       {I("setMicValueCallback"), E("set mic value callback error 1.")},
       kVoid},
      {"micTestStart",
       [](Av::IAv& a) { return a.micTestStart(), kVoid; },
       {I("micTestStart"), E("mic test start error 1.")},
       kVoid},
      {"micTestStop",
       [](Av::IAv& a) { return a.micTestStop(), kVoid; },
       {I("micTestStop"), E("mic test stop error 1.")},
       kVoid},
      {"isMicMonitorEnable",
       [](Av::IAv& a) { return str(a.isMicMonitorEnable()); },
       {I("isMicMonitorEnable"), E("is mic monitor enable error 1.")},
       "false"},
      {"enableMicMonitor",
       [](Av::IAv& a) { return a.enableMicMonitor(true), kVoid; },
       {I("enableMicMonitor"), E("enable mic monitor error 1.")},
       kVoid},
      {"isMicEffectEnable",
       [](Av::IAv& a) { return str(a.isMicEffectEnable()); },
       {I("isMicEffectEnable"), E("is mic effect enable error 1.")},
       "false"},
      {"enableMicEffect",
       [](Av::IAv& a) { return a.enableMicEffect(true), kVoid; },
       {I("enableMicEffect"), E("enable mic effect error 1.")},
       kVoid},
      {"getMicEffectReverbMixValue",
       [](Av::IAv& a) { return str(a.getMicEffectReverbMixValue()); },
       {I("getMicEffectReverbMixValue"), E("get mic effect reverb mix value error 1.")},
       str(0.0f)},
      {"setMicEffectReverbMixValue",
       [](Av::IAv& a) { return str(a.setMicEffectReverbMixValue(0.5f)); },
       {I("setMicEffectReverbMixValue"), E("set mic effect reverb mix value error 1.")},
       "false"},
      {"getMicEffectReverbTimeValue",
       [](Av::IAv& a) { return str(a.getMicEffectReverbTimeValue()); },
       {I("getMicEffectReverbTimeValue"), E("get mic effect reverb time value error 1.")},
       str(0.0f)},
      {"setMicEffectReverbTimeValue",
       [](Av::IAv& a) { return str(a.setMicEffectReverbTimeValue(0.5f)); },
       {I("setMicEffectReverbTimeValue"), E("set mic effect reverb time value error 1.")},
       "false"},
      {"getMicCurrentVolume",
       [](Av::IAv& a) { return str(a.getMicCurrentVolume()); },
       {I("getMicCurrentVolume"), E("get mic current volume error 1.")},
       str(0.0f)},
      {"setMicCurrentVolume",
       [](Av::IAv& a) { return a.setMicCurrentVolume(0.5f), kVoid; },
       {I("setMicCurrentVolume"), E("set mic current volume error 1.")},
       kVoid},
      {"getMusicCurrentVolume",
       [](Av::IAv& a) { return str(a.getMusicCurrentVolume()); },
       {I("getMusicCurrentVolume"), E("get music current volume error 1.")},
       str(0.0f)},
      {"setMusicCurrentVolume",
       [](Av::IAv& a) { return a.setMusicCurrentVolume(0.5f), kVoid; },
       {I("setMusicCurrentVolume"), E("set music current volume error 1.")},
       kVoid},
      {"enumVideoDevice",
       [](Av::IAv& a) {
         // This enumeration is checked by its lines alone, since the row uses no return value.
         _tAvDeviceList* list = nullptr;
         a.enumVideoDevice(&list);
         return kVoid;
       },
       {I("enumVideoDevice"), E("enum video device error 2.")},
       kVoid},
      {"setInputVideoStatus",
       [](Av::IAv& a) { return a.setInputVideoStatus(true), kVoid; },
       {I("setInputVideoStatus"), E("set input video status error 2.")},
       kVoid},
      {"isAutoToneEnable",
       [](Av::IAv& a) { return str(a.isAutoToneEnable()); },
       {I("isAutoToneEnable"), E("test auto tone is enable error 1.")},
       "false"},
      {"enableAutoTone",
       [](Av::IAv& a) { return a.enableAutoTone(true), kVoid; },
       {I("enableAutoTone"), E("enable auto tone error 1.")},
       kVoid},
      {"GetCurrentPlayTime",
       [](Av::IAv& a) { return str(a.GetCurrentPlayTime()); },
       {I("GetCurrentPlayTime"), E("get current play time error 1.")},
       "-1"},
      {"setGradeInterval",
       [](Av::IAv& a) { return a.setGradeInterval(3), kVoid; },
       {I("setGradeInterval"), E("set grade interval error 1.")},
       kVoid},
      {"getGradeInterval",
       [](Av::IAv& a) { return str(a.getGradeInterval()); },
       {I("getGradeInterval"), E("get grade interval error 1.")},
       "4294967295"},
      {"GetNetRate", netRate, {I("GetNetRate"), E("get net rate error 1.")}, "1 2 3"},
      {"playSound", [](Av::IAv& a) { return a.playSound("/tmp/x.wav"), kVoid; }, {}, kVoid},
      {"playSoundBG",
       [](Av::IAv& a) { return str(a.playSoundBG("/tmp/x.wav", 1, 0, 0.0f, 0.0f)); },
       {E("playSoundBG error.")},
       "-1"},
      {"stopSoundBG", [](Av::IAv& a) { return str(a.stopSoundBG()); }, {E("stopSoundBG error.")}, "false"},
      {"getSongInfo",
       [](Av::IAv& a) {
         // Even without an engine the facade must return a record, not null, with no sentences and
         // a duration of 0. Callers may therefore read it without asking whether a song is loaded.
         // No line is written.
         const _tSongInfo* info = a.getSongInfo();
         return str(info && !info->sentences && info->sentenceCount == 0 && info->song_tm == 0);
       },
       {},
       "true"},
      {"getUserDataValue",
       [](Av::IAv& a) {
         // Starting from -5 shows that the call really writes: the expected 0 cannot be left over
         // from the variable.
         int v = -5;
         a.getUserDataValue(&v);
         return str(v);
       },
       {},
       "0"},
  };
  return rows;
}

TEST(OperationsWithoutEngine, EachWritesItsLinesAndAnswersItsNeutralValue) {
  testlog::Scope log;
  RecordingListener listener;
  Av::CAvImpl av(&listener, &noEngine);
  EXPECT_EQ(av.getSoundObject(), nullptr);
  EXPECT_TRUE(logged(log, 1, errorLine("Audio init error.")));
  for (const Row& row : withoutEngineRows()) {
    // The index is taken just before the call, so each row is compared only with its own lines.
    // The comparison is for the whole list: an extra line fails the row just as a missing one
    // does.
    const size_t from = log.lines().size();
    EXPECT_EQ(row.call(av), row.result) << row.name;
    EXPECT_EQ(linesSince(log, from), row.lines) << row.name;
  }
  // loadSong resets the grade count before its tests.
  EXPECT_EQ(listener.calls, std::vector<std::string>{"onResetGradeCount"});
}

// The facade of user 7 on the sound engine and the loopback relay.
class OperationsTest : public RoomTest {
 protected:
  IAvSound* sound() { return m_av->getSoundObject(); }
  // Reads the engine anew on each call, so `engine().sendingVoice` before and after an operation
  // shows the change.
  EngineState engine() { return engineState(sound()); }
  // Used in pairs with since(): take the mark, run the operation, then compare the lines it added.
  // A mark taken too early brings in the lines of the setup.
  size_t mark() { return m_log.lines().size(); }
  std::vector<std::string> since(size_t from) { return linesSince(m_log, from); }
};

// The number in an error line tells which test stopped the operation. Stopping a song gives 2
// without an engine, 3 with an engine but outside a room, and 4 inside a room with no song
// playing. Inserting or reordering a test in the facade shifts these numbers.
TEST_F(OperationsTest, TheRoomAndSongTestsFailWithTheirNumbers) {
  const Row outside[] = {
      {"singerPlaySong",
       [](Av::IAv& a) { return str(a.singerPlaySong("/tmp/m.wav", 0)); },
       {I("singerPlaySong"), E("singer play song error 3.")},
       "false"},
      {"singerPauseSong",
       [](Av::IAv& a) { return str(a.singerPauseSong()); },
       {I("singerPauseSong"), E("singer pause song error 3.")},
       "false"},
      {"singerStopSong",
       [](Av::IAv& a) { return str(a.singerStopSong()); },
       {I("singerStopSong"), E("singer stop song error 3.")},
       "false"},
  };
  for (const Row& row : outside) {
    const size_t from = mark();
    EXPECT_EQ(row.call(*m_av), row.result) << row.name;
    EXPECT_EQ(since(from), row.lines) << row.name;
  }
  // From here the room test passes, so stopping a song fails one test further on. For
  // setAudioDevice it is the other way round: being in the room is what stops it, with number 2.
  enter();
  const Row inside[] = {
      {"singerStopSong",
       [](Av::IAv& a) { return str(a.singerStopSong()); },
       {I("singerStopSong"), E("singer stop song error 4.")},
       "false"},
      {"setAudioDevice",
       [](Av::IAv& a) { return str(a.setAudioDevice("in", "out")); },
       {I("setAudioDevice"), E("set audio device error 2.")},
       "-1"},
  };
  for (const Row& row : inside) {
    const size_t from = mark();
    EXPECT_EQ(row.call(*m_av), row.result) << row.name;
    EXPECT_EQ(since(from), row.lines) << row.name;
  }
  // The refused call must not have stored its names. Otherwise a later call with the same names
  // would be taken for unchanged and never reach the engine.
  EXPECT_TRUE(m_impl->inputDeviceName().empty());
}

// A setting through the facade and its value read from the engine and back.
struct Setting {
  const char* entry;
  std::function<void(Av::IAv&)> set;
  std::function<float(IAvSound&)> engine;
  std::function<float(Av::IAv&)> facade;
  float want;
};

// The microphone monitor and effect have a row for each direction, so their setters cannot pass by
// leaving the engine at its starting state. The rows share one facade and run in order, and the
// last value set stays in force.
TEST_F(OperationsTest, SettingsChangeTheEnginesState) {
  const Setting settings[] = {
      {"setMicMixFactor", [](Av::IAv& a) { a.setMicMixFactor(0.25f); }, [](IAvSound& s) { return s.getMicMixFactor(); },
       [](Av::IAv& a) { return a.getMicMixFactor(); }, 0.25f},
      {"setGradeInterval", [](Av::IAv& a) { a.setGradeInterval(4); },
       [](IAvSound& s) { return float(s.getGradeInterval()); }, [](Av::IAv& a) { return float(a.getGradeInterval()); },
       4.0f},
      {"setMicEffectReverbMixValue", [](Av::IAv& a) { EXPECT_TRUE(a.setMicEffectReverbMixValue(0.3f)); },
       [](IAvSound& s) { return s.getMicEffectReverbMixValue(); },
       [](Av::IAv& a) { return a.getMicEffectReverbMixValue(); }, 0.3f},
      {"setMicEffectReverbTimeValue", [](Av::IAv& a) { EXPECT_TRUE(a.setMicEffectReverbTimeValue(0.7f)); },
       [](IAvSound& s) { return s.getMicEffectReverbTimeValue(); },
       [](Av::IAv& a) { return a.getMicEffectReverbTimeValue(); }, 0.7f},
      {"setMusicCurrentVolume", [](Av::IAv& a) { a.setMusicCurrentVolume(0.4f); },
       [](IAvSound& s) { return s.GetMusicCurrentVolume(); }, [](Av::IAv& a) { return a.getMusicCurrentVolume(); },
       0.4f},
      {"setMicCurrentVolume", [](Av::IAv& a) { a.setMicCurrentVolume(0.6f); },
       [](IAvSound& s) { return s.getMicCurrentVolume(); }, [](Av::IAv& a) { return a.getMicCurrentVolume(); }, 0.6f},
      {"setMasterCurrentVolume", [](Av::IAv& a) { a.setMasterCurrentVolume(0.5f); },
       [](IAvSound& s) { return s.getMasterCurrentVolume(); }, [](Av::IAv& a) { return a.getMasterCurrentVolume(); },
       0.5f},
      {"enableMicMonitor", [](Av::IAv& a) { a.enableMicMonitor(true); },
       [](IAvSound& s) { return float(s.isMicMonitorEnable()); },
       [](Av::IAv& a) { return float(a.isMicMonitorEnable()); }, 1.0f},
      {"enableMicMonitor", [](Av::IAv& a) { a.enableMicMonitor(false); },
       [](IAvSound& s) { return float(s.isMicMonitorEnable()); },
       [](Av::IAv& a) { return float(a.isMicMonitorEnable()); }, 0.0f},
      {"enableMicEffect", [](Av::IAv& a) { a.enableMicEffect(false); },
       [](IAvSound& s) { return float(s.isMicEffectEnable()); },
       [](Av::IAv& a) { return float(a.isMicEffectEnable()); }, 0.0f},
      {"enableMicEffect", [](Av::IAv& a) { a.enableMicEffect(true); },
       [](IAvSound& s) { return float(s.isMicEffectEnable()); },
       [](Av::IAv& a) { return float(a.isMicEffectEnable()); }, 1.0f},
      {"enableFadeIO", [](Av::IAv& a) { EXPECT_EQ(a.enableFadeIO(true), 0); },
       [](IAvSound& s) { return float(s.isEnableFadeIO()); }, [](Av::IAv& a) { return float(a.isEnableFadeIO()); },
       1.0f},
      {"enableSoftwareMix", [](Av::IAv& a) { EXPECT_EQ(a.enableSoftwareMix(false), 0); },
       [](IAvSound& s) { return float(s.isEnableSoftwareMix()); },
       [](Av::IAv& a) { return float(a.isEnableSoftwareMix()); }, 0.0f},
      {"enableAutoTone", [](Av::IAv& a) { a.enableAutoTone(true); },
       [](IAvSound& s) { return float(s.isAutoToneEnable()); }, [](Av::IAv& a) { return float(a.isAutoToneEnable()); },
       1.0f},
  };
  for (const Setting& s : settings) {
    const size_t from = mark();
    s.set(*m_av);
    // Must be fatal: front() on an empty vector is undefined, so the next check may run only when
    // there is a line.
    ASSERT_FALSE(since(from).empty());
    EXPECT_EQ(since(from).front(), infoLine(s.entry));
    // The tolerance allows for rounding where the engine keeps a setting in another form than the
    // float passed in. For the switches it still separates 0 from 1.
    EXPECT_NEAR(s.engine(*sound()), s.want, 0.01f) << s.entry;
    EXPECT_NEAR(s.facade(*m_av), s.want, 0.01f) << s.entry;
  }
  // Goes over the whole log of the fixture, not just the last setting, so a single error line from
  // any row or from the setup fails the test here.
  for (const auto& l : m_log.lines()) EXPECT_NE(l.kind, 1) << l.text;
}

TEST_F(OperationsTest, DevicesAreListedAndSetOnlyWhenTheNamesChange) {
  _tAvDeviceList* inputs = nullptr;
  ASSERT_EQ(m_av->enumAudioInputDevice(&inputs), 0);
  ASSERT_NE(inputs, nullptr);
  // The first entry is the system default, so a count of 2 means that at least one further device
  // is listed.
  ASSERT_GE(inputs->count, 2);
  EXPECT_STREQ(inputs->names[0], "Windows默认设备");
  _tAvDeviceList* outputs = nullptr;
  ASSERT_EQ(m_av->enumAudioOutputDevice(&outputs), 0);
  ASSERT_GE(outputs->count, 2);

  // The engine notes every device choice that reaches it in its log file.
  const std::string tag = std::to_string(::getpid());
  const std::string in = "mic-" + tag, out = "speaker-" + tag, out2 = "other-" + tag;
  // Counts how often this exact pair of names reached the engine. The file is opened afresh on
  // each call to pick up lines added since, and the search goes on one character after each hit
  // until nothing more is found.
  auto reached = [&](const std::string& input, const std::string& output) {
    std::ifstream f(Os::programFolder() + "/voxmixer.log");
    const std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    const std::string call = "SetAudioDevice(\"" + input + "\",\"" + output + "\")";
    int n = 0;
    for (size_t at = text.find(call); at != std::string::npos; at = text.find(call, at + 1)) ++n;
    return n;
  };
  // An empty or a null name refuses the whole call. The good name beside it is not stored either,
  // as the check on the input name shows.
  EXPECT_EQ(m_av->setAudioDevice(in.c_str(), ""), -1);
  EXPECT_EQ(m_av->setAudioDevice(nullptr, out.c_str()), -1);
  EXPECT_TRUE(m_impl->inputDeviceName().empty());
  const int first = m_av->setAudioDevice(in.c_str(), out.c_str());
  EXPECT_EQ(first, 0);
  EXPECT_EQ(reached(in, out), 1);
  EXPECT_EQ(m_impl->inputDeviceName(), in);
  EXPECT_EQ(m_impl->outputDeviceName(), out);
  // The result -1 stands for unchanged names as well as for a refusal, so it cannot by itself be
  // read as a failure. The count staying at 1 shows that the engine was not asked again.
  EXPECT_EQ(m_av->setAudioDevice(in.c_str(), out.c_str()), -1) << "the names already set";
  EXPECT_EQ(reached(in, out), 1) << "without reaching the engine";
  // One changed name is enough: the input stays the same, yet the pair goes to the engine again
  // and the new output name is stored.
  EXPECT_EQ(m_av->setAudioDevice(in.c_str(), out2.c_str()), 0);
  EXPECT_EQ(reached(in, out2), 1);
  EXPECT_EQ(m_impl->outputDeviceName(), out2);
}

// The levels of the microphone test go to the listener last given.
class Levels : public IMicValueListener {
 public:
  // Only the number of calls matters here, not the level. The counter is atomic because the engine
  // may report from a thread of its own while the test polls it.
  void onMicValue(int) override { ++count; }
  std::atomic<int> count{0};
};

TEST_F(OperationsTest, TheMicrophoneTestRunsOnlyWhileTheLocalUserIsOffStage) {
  // Before any room nobody is VJ or singer, the local user included.
  Levels levels;
  // Replaces the facade's own level listener, so the levels of the test that follows go to this
  // object.
  m_av->setMicValueCallback(&levels);
  m_av->micTestStart();
  EXPECT_EQ(engine().captureMode, 2);
  EXPECT_TRUE(engine().sendingVoice);
  // Levels arrive as the engine captures sound and not during micTestStart, so the test waits for
  // the first one.
  EXPECT_TRUE(eventually([&] { return levels.count > 0; }));
  m_av->micTestStop();
  EXPECT_FALSE(engine().sendingVoice);
  // Puts the facade's own listener back while `levels` still exists. The facade lives on until
  // TearDown, longer than this local object, and must not be left holding a pointer to it.
  m_av->setMicValueCallback(m_impl->micValueListener());

  enter();
  // Makes the local user the singer, which is the condition that keeps the microphone test from
  // starting below.
  ASSERT_TRUE(m_av->singerOpenVideo(kLocal));
  const size_t from = mark();
  m_av->micTestStart();
  // The skipped start is silent: the entry line is written but no error line, so the log alone
  // does not tell that the test did not run.
  EXPECT_EQ(since(from), std::vector<std::string>{infoLine("micTestStart")});
  EXPECT_FALSE(engine().sendingVoice) << "nothing forwarded while the local user sings";
  m_av->micTestStop();
}

// One 32-bit value holds three results: the second-highest byte pair is split into first (bits 8
// to 15) and second (bits 0 to 7), and the upper 16 bits are third, read with a sign. So 255 << 16
// | 10 << 8 | 5 gives 10, 5 and 255, while 0xFFFF on top gives -1. A negative third also writes an
// error line, but the outputs are still filled in. A value of 0 means no reading and changes
// nothing.
TEST(NetRate, UnpacksLossLatenessAndRoundTrip) {
  const struct {
    uint32_t rate;
    int first, second, third;
    bool line;
  } cases[] = {
      {255u << 16 | 10u << 8 | 5u, 10, 5, 255, false},
      {0xFFFFu << 16 | 1u << 8 | 2u, 1, 2, -1, true},
      {0x8000u << 16, 0, 0, -32768, true},
      {0x7FFFu << 16 | 0xFFu, 0, 255, 32767, false},
      {0, 77, 88, 99, false},  // untouched
  };
  for (const auto& c : cases) {
    testlog::Scope log;
    RecordingListener listener;
    Av::CAvImpl av(&listener, &noEngine);
    // Taken after the facade is built, because building it without an engine writes an error line
    // of its own that must not count here.
    const size_t from = log.lines().size();
    // These starting values match the last case, where a rate of 0 has to leave them as they are.
    unsigned char first = 77, second = 88;
    short third = 99;
    // The cast keeps the bit pattern, so a rate with its top bit set arrives as a negative int and
    // the facade has to unpack it without letting that sign spread into the lower bytes.
    av.takeNetRate(static_cast<int>(c.rate), &first, &second, &third);
    EXPECT_EQ(first, c.first) << std::hex << c.rate;
    EXPECT_EQ(second, c.second) << std::hex << c.rate;
    EXPECT_EQ(third, c.third) << std::hex << c.rate;
    const auto lines = linesSince(log, from);
    EXPECT_EQ(lines, c.line ? std::vector<std::string>{errorLine("net speed error.")} : std::vector<std::string>{})
        << std::hex << c.rate;
  }
}

// Unlike the case without an engine, this one is not an error: only the entry line is written. A
// caller sees no difference in the outputs, so it has to set them to sensible values before the
// call.
TEST_F(OperationsTest, OutsideARoomTheNetRateIsZeroAndLeavesTheOutputsAlone) {
  const size_t from = mark();
  EXPECT_EQ(netRate(*m_av), "1 2 3");
  EXPECT_EQ(since(from), std::vector<std::string>{infoLine("GetNetRate")});
}

// The word at index 1 selects the target: 1000 sets the song's duration and 1001 the user value,
// while 1002 changes nothing. A size of 11 is too short for the three words, and a leading 0 is
// refused even with a size of 12. The 16-byte block is accepted, with its fourth word left unused.
TEST(UserData, TheDurationAndTheValueComeFromBlocksOfTwelveBytes) {
  const struct {
    int32_t block[4];
    unsigned size;
    int32_t songTime, value;
  } cases[] = {
      {{12, 1000, 4321, 0}, 12, 4321, 0}, {{12, 1001, 77, 0}, 12, 0, 77}, {{12, 1000, 5, 0}, 11, 0, 0},
      {{0, 1000, 5, 0}, 12, 0, 0},        {{12, 1002, 5, 0}, 12, 0, 0},   {{16, 1001, 9, 1}, 16, 0, 9},
  };
  for (const auto& c : cases) {
    testlog::Scope log;
    RecordingListener listener;
    Av::CAvImpl av(&listener, &noEngine);
    av.onRecvUserData(c.block, c.size);
    // The start value differs from every expected one, so a call that wrote nothing would be
    // noticed.
    int value = -1;
    av.getUserDataValue(&value);
    EXPECT_EQ(av.getSongInfo()->song_tm, c.songTime) << c.block[1] << " size " << c.size;
    EXPECT_EQ(value, c.value) << c.block[1] << " size " << c.size;
  }
  testlog::Scope log;
  RecordingListener listener;
  Av::CAvImpl av(&listener, &noEngine);
  // A null block must be turned down before it is read, even though the size claims 12 bytes.
  av.onRecvUserData(nullptr, 12);
  EXPECT_EQ(av.getSongInfo()->song_tm, 0);
}

// Songs written through the package writer into a folder of the test's own.
class SongTest : public OperationsTest {
 protected:
  // The base class comes first, since it builds the facade and the room kit. The package path lies
  // in this fixture's own folder, so parallel runs do not share it.
  void SetUp() override {
    OperationsTest::SetUp();
    m_package = m_data.file(voxtest::packageName());
  }
  // Builds a package from lyric, pitch and MIDI sections; the MIDI data goes through a scratch
  // file. The output stream is a temporary that closes at the end of its statement, so the file is
  // complete when the path is returned. Each call overwrites the same file, so a test has one
  // package at a time.
  std::string writePackage(const datreader::SongSections& sections) {
    songpacktest::SongPackage p;
    p.sectionA = sections.encodeLyric();
    p.sectionB = sections.encodePitch();
    p.sectionC = m_song.midi(m_data.file("scratch.mid"));
    std::ofstream(m_package, std::ios::binary) << songpacktest::markedContainer(p.decoded());
    return m_package;
  }
  // Writes silence as long as the song: 32 zero samples for each millisecond, so 1000 ms take
  // 32000 samples. The song then has music to play for its full length without affecting what is
  // measured.
  std::string music() {
    const std::string path = m_data.file("music.wav");
    voxtest::writeWav(path, std::vector<int16_t>(size_t(voxtest::SungSong::durationMs()) * 32, 0));
    return path;
  }

  // The folder goes away with the fixture object, after TearDown has run, so its files stay in
  // place for as long as the facade may have them open.
  testsupport::TempDir m_data{"avsongs"};
  voxtest::SungSong m_song;
  std::string m_package;
};

// Compares two records by content, down to each pitch and word, since their pointers are expected
// to differ. The counts are checked with fatal assertions before the loops, because both arrays
// are indexed by the count of the first. A fatal failure ends only this function, not the test
// that called it.
void expectSameSong(const _tSongInfo& a, const _tSongInfo& b) {
  EXPECT_EQ(a.pitch_max, b.pitch_max);
  EXPECT_EQ(a.pitch_min, b.pitch_min);
  EXPECT_EQ(a.begin_tm, b.begin_tm);
  EXPECT_EQ(a.end_tm, b.end_tm);
  EXPECT_EQ(a.song_tm, b.song_tm);
  ASSERT_EQ(a.sentenceCount, b.sentenceCount);
  for (int i = 0; i < a.sentenceCount; ++i) {
    const _tAvSentence& x = a.sentences[i];
    const _tAvSentence& y = b.sentences[i];
    EXPECT_EQ(x.begin, y.begin);
    EXPECT_EQ(x.end, y.end);
    ASSERT_EQ(x.pitchCount, y.pitchCount);
    ASSERT_EQ(x.wordCount, y.wordCount);
    for (int k = 0; k < x.pitchCount; ++k) {
      EXPECT_EQ(x.pitches[k].begin, y.pitches[k].begin);
      EXPECT_EQ(x.pitches[k].end, y.pitches[k].end);
      EXPECT_EQ(x.pitches[k].pitch, y.pitches[k].pitch);
    }
    for (int j = 0; j < x.wordCount; ++j) {
      EXPECT_EQ(x.words[j].begin, y.words[j].begin);
      EXPECT_EQ(x.words[j].end, y.words[j].end);
      EXPECT_EQ(x.words[j].length, y.words[j].length);
      // Wrapped in strings to compare the characters; comparing the text members directly would
      // compare addresses.
      EXPECT_EQ(std::wstring(x.words[j].text), std::wstring(y.words[j].text));
    }
  }
}

TEST_F(SongTest, AGoodPackageGivesACopyEqualToTheEnginesRecord) {
  const std::string path = writePackage(m_song.sections());
  // The path has to contain a slash for the line check below to show that loadSong writes it out
  // with its separators unchanged.
  ASSERT_NE(path.find('/'), std::string::npos);
  const size_t from = mark();
  EXPECT_TRUE(m_av->loadSong(path));
  ASSERT_FALSE(m_listener.calls.empty());
  // The grade count is reset ahead of any other notice, so the listener starts the new song from
  // zero.
  EXPECT_EQ(m_listener.calls.front(), "onResetGradeCount");
  EXPECT_EQ(since(from), (std::vector<std::string>{infoLine("loadSong"), infoLine("load lyric " + path)}));
  const _tSongInfo* copy = m_av->getSongInfo();
  // Fatal, because the next line reads the first word of the first sentence.
  ASSERT_EQ(copy->sentenceCount, voxtest::SungSong::kSentences);
  EXPECT_EQ(std::wstring(copy->sentences[0].words[0].text), L"la");

  _tSongInfo* record = nullptr;
  // Loads the same package straight through the engine, past the facade, to get the engine's own
  // record for comparison.
  ASSERT_EQ(sound()->loadLyricAndFto(path.c_str(), &record), 0);
  ASSERT_NE(record, copy);
  // Separate sentence arrays show that the facade made a deep copy. With a shared array the
  // facade's song would change, or dangle, as soon as the engine loaded another one.
  ASSERT_NE(record->sentences, copy->sentences);
  expectSameSong(*copy, *record);

  m_av->clearSongInfo();
  const _tSongInfo zero{};
  // Clearing leaves each byte of the record zero, pointers and counts included, so a cleared
  // record looks the same as one before the first load.
  EXPECT_EQ(std::memcmp(m_av->getSongInfo(), &zero, sizeof zero), 0);
}

TEST_F(SongTest, ASongWithoutSentencesIsNotLoaded) {
  datreader::SongSections none;
  const std::string path = writePackage(none);
  _tSongInfo* record = nullptr;
  // The engine takes such a package without complaint, which shows that the refusal below is the
  // facade's own decision and not a read error.
  ASSERT_EQ(sound()->loadLyricAndFto(path.c_str(), &record), 0) << "the engine reads it";
  ASSERT_EQ(record->sentenceCount, 0);
  const size_t from = mark();
  // Two error lines follow each other: the copy fails first, then the check reports the sentence
  // count of zero. The entry line and the path line are written as for a good song.
  EXPECT_FALSE(m_av->loadSong(path)) << "the caller fetches the song again";
  EXPECT_EQ(since(from), (std::vector<std::string>{infoLine("loadSong"), infoLine("load lyric " + path),
                                                   errorLine("song info copy error"),
                                                   errorLine("loadSong check error.sentence count is zero.")}));
}

TEST_F(SongTest, ASentenceBeginningAfterItsEndIsNamedByItsIndex) {
  // The second sentence's only word lies after the line that ends it.
  datreader::SongSections s = m_song.sections();
  // Ends the second sentence only 100 after the first one, before its word begins. The sentence's
  // begin then lies past its end, for the reason given above.
  s.sentenceEnds[1] = s.sentenceEnds[0] + 100;
  const std::string path = writePackage(s);
  // The check only reports: the song is still loaded and kept. Code that works with sentence times
  // can therefore meet a begin greater than its end.
  EXPECT_TRUE(m_av->loadSong(path));
  const _tSongInfo* copy = m_av->getSongInfo();
  ASSERT_GE(copy->sentenceCount, 2);
  // Confirms that the package really produced the inverted sentence; without it a missing log line
  // could have two causes. The times are compared as unsigned values.
  ASSERT_GT(uint32_t(copy->sentences[1].begin), uint32_t(copy->sentences[1].end));
  EXPECT_TRUE(logged(m_log, 1, errorLine("loadSong check error, sentence_index=1")));
  // The index counts from zero, so the second sentence is 1, and the intact first sentence must
  // not be named.
  EXPECT_FALSE(logged(m_log, 1, errorLine("loadSong check error, sentence_index=0")));
}

// Here the engine cannot read the file at all, so the error line differs from the one for a
// package that reads well but has no sentences.
TEST_F(SongTest, AMissingPackageIsNotLoaded) {
  EXPECT_FALSE(m_av->loadSong(m_data.file("none.dat")));
  EXPECT_TRUE(logged(m_log, 1, errorLine("ERROR:load lyric and fto error.")));
}

TEST_F(SongTest, ASungSongSendsItsDurationToTheRoomAndEndsWithItsScore) {
  enter();
  // A second member in the same room, watching the local user. It shows that the duration goes all
  // the way through the relay and is not just set in the local engine.
  voxtest::RoomMember member;
  ASSERT_TRUE(member.join(m_relay.port(), 9, kRoom, kLocal));
  ASSERT_TRUE(m_av->singerOpenVideo(kLocal));
  ASSERT_TRUE(m_av->loadSong(writePackage(m_song.sections())));
  ASSERT_TRUE(m_av->singerPlaySong(music(), 0));
  EXPECT_TRUE(m_impl->songPlaying());
  const int32_t duration = m_av->getSongInfo()->song_tm;
  EXPECT_NEAR(duration, voxtest::SungSong::durationMs(), 50);
  // The block that announces a song: its size of 12 bytes, kind 1000, and the duration in the
  // third word. It is the same form that onRecvUserData takes apart on the receiving side.
  const int32_t want[3] = {12, 1000, duration};
  // Looks through all headers received so far, since the block may come with any of them, and
  // audio sent before the song started carries other user data.
  EXPECT_TRUE(member.waitFor([&](const std::vector<_tAvAudioHeader>& headers) {
    for (const auto& h : headers)
      if (std::memcmp(h.userData, want, sizeof want) == 0) return true;
    return false;
  })) << "the member reads the duration through the relay";

  EXPECT_TRUE(m_av->singerStopSong());
  EXPECT_FALSE(m_impl->songPlaying());
  // Stopping the song only queues the score; it reaches the listener through a later update, so
  // the test keeps pumping until it arrives.
  EXPECT_TRUE(pumpUntil([&] { return !m_listener.totals.empty(); })) << "the final score";
  EXPECT_EQ(m_listener.totals.size(), 1u);
  // The first stop has ended the song, so a second one is refused with number 4 and cannot produce
  // another score.
  EXPECT_FALSE(m_av->singerStopSong());
  EXPECT_TRUE(logged(m_log, 1, errorLine("singer stop song error 4.")));
}

TEST_F(SongTest, ASongThatCannotBePlayedIsRefusedAndSendsNothing) {
  enter();
  // A marker block of kind 1001. The engine keeps the last block given to it, so a duration block
  // sent by mistake would overwrite this one.
  const int32_t before[3] = {12, 1001, 5};
  m_av->sendUserData(before, sizeof before);
  // Fatal, because the comparison at the end proves nothing unless the marker was in place to
  // begin with.
  ASSERT_EQ(std::memcmp(engine().userData, before, sizeof before), 0);
  const size_t from = mark();
  EXPECT_FALSE(m_av->singerPlaySong(m_data.file("none.wav"), 0));
  EXPECT_FALSE(m_impl->songPlaying());
  // The failure is reported by two lines, one for the preparation and one for the play call as a
  // whole, in that order.
  EXPECT_EQ(since(from), (std::vector<std::string>{infoLine("singerPlaySong"), errorLine("Prepare Play Song error."),
                                                   errorLine("Play Song error.")}));
  EXPECT_EQ(std::memcmp(engine().userData, before, sizeof before), 0) << "no duration block";
  // The failed start has left no song playing, so there is nothing to stop.
  EXPECT_FALSE(m_av->singerStopSong());
}

TEST_F(OperationsTest, TheVjSwitchesWithoutAVjWriteOnlyTheirEntryLines) {
  enter();
  // Pointers to the interface's members let one loop click all four switches, each paired with the
  // entry line it must write.
  const std::pair<void (Av::IAv::*)(), const char*> clicks[] = {{&Av::IAv::clickBtnVjMute, "clickBtnVjMute"},
                                                                {&Av::IAv::clickBtnVjVideo, "clickBtnVjVideo"},
                                                                {&Av::IAv::clickBtnSingerMute, "clickBtnSingerMute"},
                                                                {&Av::IAv::clickBtnSingerVideo, "clickBtnSingerVideo"}};
  for (const auto& click : clicks) {
    const size_t from = mark();
    (m_av->*click.first)();
    EXPECT_EQ(since(from), std::vector<std::string>{infoLine(click.second)});
  }
  EXPECT_TRUE(m_listener.calls.empty());
  // The mute states must stay as they were: a click with nobody on stage must not be remembered
  // and then applied to the next singer or VJ.
  EXPECT_FALSE(m_impl->vjMuted());
  EXPECT_FALSE(m_impl->singerMuted());
}

TEST_F(OperationsTest, MutingARemoteSingerResetsTheSequenceAndTellsTheListener) {
  enter();
  // Joins the relay as user 9 and leaves again when the object goes out of scope, so it has to
  // stay alive for the whole test.
  RemoteMember singer(m_relay.port(), 9);
  ASSERT_NE(singer.hub(), nullptr);
  ASSERT_TRUE(m_av->singerOpenVideo(9));
  // Opening the singer makes calls of its own; they are dropped so that the list below holds just
  // what the click caused.
  m_listener.calls.clear();
  m_av->clickBtnSingerMute();
  EXPECT_TRUE(m_impl->singerMuted());
  // The order counts: the receive sequence is reset before the listener learns the new mute state.
  // It happens on muting and on unmuting alike.
  EXPECT_EQ(m_listener.calls, (std::vector<std::string>{"onResetRecvSequence", "onSingerMute true"}));
  m_listener.calls.clear();
  m_av->clickBtnSingerMute();
  EXPECT_FALSE(m_impl->singerMuted());
  EXPECT_EQ(m_listener.calls, (std::vector<std::string>{"onResetRecvSequence", "onSingerMute false"}));
  EXPECT_FALSE(sound()->GetMusicMute()) << "a remote singer's mute leaves the music alone";

  m_listener.calls.clear();
  m_av->clickBtnSingerVideo();
  EXPECT_FALSE(m_impl->singerVideoOn());
  // The first value is the state after the click: the picture was on and is now off.
  EXPECT_EQ(m_listener.calls, std::vector<std::string>{"onSingerVideo false true"});
}

// For the local singer the switch acts on the music in the engine, and no receive sequence is
// reset, since nothing is being received from that singer. The second click has to undo the first,
// or the music would stay silent.
TEST_F(OperationsTest, MutingTheLocalSingerMutesTheMusic) {
  enter();
  ASSERT_TRUE(m_av->singerOpenVideo(kLocal));
  m_listener.calls.clear();
  m_av->clickBtnSingerMute();
  EXPECT_TRUE(sound()->GetMusicMute());
  EXPECT_EQ(m_listener.calls, std::vector<std::string>{"onSingerMute true"});
  m_av->clickBtnSingerMute();
  EXPECT_FALSE(sound()->GetMusicMute());
}

TEST_F(OperationsTest, TheVjSwitchesToggleAndReachTheRoom) {
  enter();
  RemoteMember other(m_relay.port(), 9);
  ASSERT_NE(other.hub(), nullptr);
  // The other member adds the local user on its side before the click, so that it is ready for the
  // audio state checked below.
  ASSERT_TRUE(other.hub()->InstertOutput(kLocal));
  // The local VJ: its audio switch goes out to the room.
  ASSERT_TRUE(m_av->openVj(kLocal));
  m_listener.calls.clear();
  m_av->clickBtnVjMute();
  EXPECT_TRUE(m_impl->vjMuted());
  EXPECT_EQ(m_listener.calls, std::vector<std::string>{"onVjMute true"});
  // The state passes through the relay and arrives some time later, so the test polls. Each
  // recorded entry pairs a user with whether that user's audio is on; a single entry of user 7
  // with false is enough.
  EXPECT_TRUE(eventually([&] {
    for (const auto& s : other.audioStates())
      if (s.first == kLocal && !s.second) return true;
    return false;
  })) << "the room hears that the VJ's audio is off";
  m_av->clickBtnVjMute();
  EXPECT_FALSE(m_impl->vjMuted());

  // A remote VJ.
  ASSERT_TRUE(m_av->openVj(9));
  // User 9 has just taken over as VJ without the local one being closed first. The calls from that
  // change are dropped here.
  m_listener.calls.clear();
  m_av->clickBtnVjVideo();
  EXPECT_FALSE(m_impl->vjVideoOn());
  EXPECT_EQ(m_listener.calls, std::vector<std::string>{"onVjVideo false true"});
  m_listener.calls.clear();
  m_av->clickBtnVjVideo();
  // Only the first value follows the switch, false after one click and true after two; the second
  // stays true.
  EXPECT_EQ(m_listener.calls, std::vector<std::string>{"onVjVideo true true"});
}

TEST_F(OperationsTest, TheGuideVocalSwitchReportsItsStateBefore) {
  enter();
  const size_t from = mark();
  // With no singer on stage the click fails with number 3; number 2 is the one for a missing
  // engine.
  m_av->clickBtnSingerOrigin();
  EXPECT_EQ(since(from),
            (std::vector<std::string>{infoLine("clickBtnSingerOrigin"), errorLine("click button [Origin] error 3.")}));
  RemoteMember singer(m_relay.port(), 9);
  ASSERT_TRUE(m_av->singerOpenVideo(9));
  // Fatal, since the two clicks below are judged as off to on and back, which needs the voice
  // track to be off at the start.
  ASSERT_FALSE(sound()->isVoiceTrackEnable());
  m_listener.calls.clear();
  m_av->clickBtnSingerOrigin();
  EXPECT_TRUE(sound()->isVoiceTrackEnable());
  m_av->clickBtnSingerOrigin();
  EXPECT_FALSE(sound()->isVoiceTrackEnable());
  // The listener is told the state before the click: false when the track has just been switched
  // on, true when it has just been switched off. Code that shows the present state has to invert
  // it, unlike the mute and video notices, which carry the new state.
  EXPECT_EQ(m_listener.calls, (std::vector<std::string>{"onSingerOrigin false", "onSingerOrigin true"}));
}

}  // namespace
