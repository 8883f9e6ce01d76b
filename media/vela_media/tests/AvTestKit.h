/*
 * Gives the tests a listener that records what the client would be told, the training data file, a
 * way to wait for work on other threads, and helpers for finding log lines. A test typically acts
 * on the facade, waits with eventually() where the result comes later, and then compares the
 * recorded calls with an exact list.
 */
#pragma once
// A recording client listener and a facade on the real sound engine for the tests.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "CAvImpl.h"
#include "RecordingLog.h"
#include "av/IAv.h"
#include "oskit/Clock.h"
#include "oskit/Path.h"

namespace avtest {

class RecordingListener : public Av::IAvListener {
 public:
  // Callback names in order of arrival, with the flag appended for the mute and origin calls, as
  // in "onVjMute false". The vectors below are filled separately, so their order relative to these
  // calls is not kept.
  std::vector<std::string> calls;
  std::vector<std::pair<float, Av::_tRealTimeGrade>> realTime;
  std::vector<Av::_tSentenceGrade> sentences;
  std::vector<float> totals;
  std::vector<int> micValues;

  void onOpenVj() override { calls.push_back("onOpenVj"); }
  void onOpenVj1() override { calls.push_back("onOpenVj1"); }
  void onCloseVj() override { calls.push_back("onCloseVj"); }
  void onVjVideoFrame(Ogre::Image*) override { calls.push_back("onVjVideoFrame"); }
  void onVjMute(bool m) override { calls.push_back(std::string("onVjMute ") + (m ? "true" : "false")); }
  void onVjVideo(bool, bool) override { calls.push_back("onVjVideo"); }
  void onVjTakePicture(Ogre::Image*) override { calls.push_back("onVjTakePicture"); }
  void onSingerOpenVideo() override { calls.push_back("onSingerOpenVideo"); }
  void onSingerCloseVideo() override { calls.push_back("onSingerCloseVideo"); }
  void onSingerVideoFrame(Ogre::Image*) override { calls.push_back("onSingerVideoFrame"); }
  void onSingerMute(bool m) override { calls.push_back(std::string("onSingerMute ") + (m ? "true" : "false")); }
  void onSingerVideo(bool, bool) override { calls.push_back("onSingerVideo"); }
  void onSingerOrigin(bool o) override { calls.push_back(std::string("onSingerOrigin ") + (o ? "true" : "false")); }
  void onSingerTakePicture(Ogre::Image*) override { calls.push_back("onSingerTakePicture"); }
  // The grade is copied because the pointer refers to a local variable of the caller, gone once
  // update() moves on.
  void onRealTimeGrade(float t, const Av::_tRealTimeGrade* g) override { realTime.push_back({t, *g}); }
  void onSentenceGrade(const Av::_tSentenceGrade* g) override { sentences.push_back(*g); }
  void onTotalGrade(const float* s) override { totals.push_back(*s); }
  void onRecvData(const Av::_tRecvData*) override { calls.push_back("onRecvData"); }
  void onGreenerOpenVideo() override { calls.push_back("onGreenerOpenVideo"); }
  void onGreenerCloseVideo() override { calls.push_back("onGreenerCloseVideo"); }
  void onSingerVideoFrameB(Ogre::Image*) override { calls.push_back("onSingerVideoFrameB"); }
  void onSingerVideoFrame2(Ogre::Image*) override { calls.push_back("onSingerVideoFrame2"); }
  void onSetupVideoFrame(Ogre::Image*) override { calls.push_back("onSetupVideoFrame"); }
  void onSingerLevel(int) override { calls.push_back("onSingerLevel"); }
  void onUserLevel(const Av::_tUserLevel*) override { calls.push_back("onUserLevel"); }
  void onMicValue(int v) override { micValues.push_back(v); }
  void onResetGradeCount() override { calls.push_back("onResetGradeCount"); }
  // Sequence numbers and the two spectrum callbacks leave no trace, so they cannot disturb an
  // exact comparison of calls.
  void onRecvSequence(int) override {}
  void onResetRecvSequence() override { calls.push_back("onResetRecvSequence"); }
  void onLocalAvInfo(const Av::_tVolumeSpectrum*) override {}
  void onUserAvInfo(const Av::_tUserVolumeSpectrum*) override {}
};

// The evaluation engine's training data beside the program, where the facade points it.
// Test programs run side by side: the file is put in place whole, by a rename.
inline void writeTrainingData() {
  const std::string text =
      "diff 1 volDif 0 keyDif 0 pitDif 1 tempDif 0 timbDif 0 diff 1 bril 800 char 800 Fina 800 one";
  const std::string path = Os::programFolder() + "/trainData.dat";
  std::ifstream in(path);
  // A missing file reads as an empty string, which differs from the text, so it is written like an
  // outdated one.
  const std::string have((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (have == text) return;
  // The process id keeps programs that run at the same time from writing to one scratch file.
  const std::string scratch = path + "." + std::to_string(::getpid());
  // The temporary stream is closed at the end of this statement, so the text is complete on disk
  // before the rename.
  std::ofstream(scratch) << text;
  std::rename(scratch.c_str(), path.c_str());
}

// Polls every 2 ms and runs the condition at least once, even with a limit of 0. The limit is
// checked only between polls, so a condition that blocks is not cut short, and one that comes true
// during the last sleep still counts.
inline bool eventually(const std::function<bool()>& done,
                       std::chrono::milliseconds limit = std::chrono::milliseconds(10000)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// A finished log line as the recording manager keeps it.
inline std::string infoLine(const std::string& text) { return "<1>av    ：" + text + "\n"; }
// Differs from infoLine() in the leading number alone.
inline std::string errorLine(const std::string& text) { return "<5>av    ：" + text + "\n"; }
// The whole text has to match, prefix and line end included, so the line should come from
// infoLine() or errorLine().
inline bool logged(testlog::Scope& log, int kind, const std::string& line) {
  for (const auto& l : log.lines())
    if (l.kind == kind && l.text == line) return true;
  return false;
}

}  // namespace avtest
