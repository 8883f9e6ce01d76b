// The volume panel over the staged "FormSetSoundPanel": the steps of its six buttons, the
// reports of buttons, sliders and show, hiding and closing, and the panel without a
// listener.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "RoomWindowsFixture.h"
#include "vela_forms/forms/lobby_room_stage/FormSetSound.h"

namespace formstest {
namespace {

// Checks the volume panel by setting three volumes, pressing its buttons or moving its sliders,
// and comparing the stored values, the slider positions and the reports. A report is recorded as
// one line of six numbers, so stored and reported values are compared as the same text. Both a
// button and a moving slider report, and so one press can give two reports. Since show() moves
// sliders too, the record is emptied after it wherever later reports are counted.
const std::string kForm = "FormSetSoundPanel";

// The order is music, microphone, master, then the mix factor and the two reverb values. Two
// decimals hide float rounding, so 0.5 plus 0.1 compares as "0.60".
std::string levels(const Gui::_tGuiSoundInfo& s) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "%.2f %.2f %.2f %.2f %.2f %.2f", s.musicVolume, s.micVolume, s.masterVolume,
                s.micMixFactor, s.reverbMix, s.reverbTime);
  return buf;
}

struct SoundHeard : IGuiSetSound::IListener, CallLog {
  // Turned into text at once, so the record keeps the values as they were at the time of the
  // report.
  void onVolumeChanged(const Gui::_tGuiSoundInfo* sound) override { add(levels(*sound)); }
  void onClose() override { add("close"); }
};

Gui::_tGuiSoundInfo sound(float music, float mic, float master) {
  Gui::_tGuiSoundInfo s;
  s.musicVolume = music;
  s.micVolume = mic;
  s.masterVolume = master;
  // The panel's sliders do not touch these three, so each report has to end in "0.30 0.70 0.90";
  // another ending means that the panel lost them.
  s.micMixFactor = 0.3f;
  s.reverbMix = 0.7f;
  s.reverbTime = 0.9f;
  return s;
}

class SetSound : public RoomWindows {
 protected:
  void SetUp() override {
    RoomWindows::SetUp();
    if (HasFatalFailure()) return;
    m_mgr->registerListener(29, &heard);
    panel = dynamic_cast<CGuiFormSetSound*>(m_mgr->getSetSound());
    // A fatal failure in SetUp keeps the test body from running, so the tests can use panel
    // without a null check.
    ASSERT_NE(panel, nullptr);
  }
  static float slider(int n) {
    auto* s = dynamic_cast<CEGUI::Slider*>(cegui(kForm + "/Slider" + std::to_string(n)));
    // -1 lies outside the 0 to 1 used for volumes, so a missing slider fails the comparison.
    return s ? s->getCurrentValue() : -1;
  }

  SoundHeard heard;
  CGuiFormSetSound* panel = nullptr;
};

TEST_F(SetSound, ShowReportsOnceForEachSliderThatMoves) {
  panel->show(sound(0.5f, 0.0f, 0.25f));
  EXPECT_TRUE(visible(kForm));
  EXPECT_TRUE(panel->isVisible());
  EXPECT_TRUE(cegui(kForm)->isAlwaysOnTop());
  // Slider 1 and 3 moved, the microphone stood at 0 already.
  EXPECT_EQ(heard.calls.size(), 2u);
  // Only the last report is compared, the one made after both sliders had moved.
  EXPECT_EQ(heard.calls.back(), "0.50 0.00 0.25 0.30 0.70 0.90");
  EXPECT_FLOAT_EQ(slider(1), 0.5f);
  EXPECT_FLOAT_EQ(slider(3), 0.25f);
  heard.calls.clear();
  panel->show(sound(0.5f, 0.0f, 0.25f));
  // The same values move no slider, so nothing is reported.
  EXPECT_TRUE(heard.calls.empty());
}

// A step is 0.1 and is held within 0 and 1: 0.95 goes up to 1.00 and 0.05 down to 0.00. The press
// reports once and the slider it moves reports again, which makes two; at a limit the slider
// stands still and one report remains. Both carry the value after the step.
TEST_F(SetSound, VolumeSteps) {
  const struct {
    const char* button;
    Gui::_tGuiSoundInfo before;
    const char* stored;
    size_t reports;
  } steps[] = {
      {"Button2", sound(0.95f, 0.5f, 0.5f), "1.00 0.50 0.50 0.30 0.70 0.90", 2},
      {"Button2", sound(1.0f, 0.5f, 0.5f), "1.00 0.50 0.50 0.30 0.70 0.90", 1},
      {"Button1", sound(0.05f, 0.5f, 0.5f), "0.00 0.50 0.50 0.30 0.70 0.90", 2},
      {"Button1", sound(0.0f, 0.5f, 0.5f), "0.00 0.50 0.50 0.30 0.70 0.90", 1},
      {"Button3", sound(0.5f, 0.5f, 0.5f), "0.50 0.40 0.50 0.30 0.70 0.90", 2},
      {"Button4", sound(0.5f, 0.5f, 0.5f), "0.50 0.60 0.50 0.30 0.70 0.90", 2},
      {"Button5", sound(0.5f, 0.5f, 0.05f), "0.50 0.50 0.00 0.30 0.70 0.90", 2},
      {"Button6", sound(0.5f, 0.5f, 0.5f), "0.50 0.50 0.60 0.30 0.70 0.90", 2},
  };
  for (const auto& s : steps) {
    panel->show(s.before);
    // Leaves out the reports that show() caused by moving sliders from the previous case.
    heard.calls.clear();
    press(kForm + "/" + s.button);
    EXPECT_EQ(levels(panel->sound()), s.stored) << s.button;
    ASSERT_EQ(heard.calls.size(), s.reports) << s.button << " " << levels(s.before);
    for (const std::string& call : heard.calls) EXPECT_EQ(call, s.stored) << s.button;
    EXPECT_FLOAT_EQ(slider(1), panel->sound().musicVolume) << s.button;
    EXPECT_FLOAT_EQ(slider(2), panel->sound().micVolume) << s.button;
    EXPECT_FLOAT_EQ(slider(3), panel->sound().masterVolume) << s.button;
  }
  // Only the microphone's up button moves the level bar.
  auto* bar = dynamic_cast<CEGUI::ProgressBar*>(cegui(kForm + "/Progress2"));
  ASSERT_NE(bar, nullptr);
  // The 0.6 dates from the Button4 case; later cases showed the microphone at 0.5 without moving
  // the bar.
  EXPECT_FLOAT_EQ(bar->getProgress(), 0.6f);
  press(kForm + "/Button3");
  EXPECT_FLOAT_EQ(bar->getProgress(), 0.6f);
}

TEST_F(SetSound, SliderMovedByHandIsStoredAsItComes) {
  panel->show(sound(0.5f, 0.5f, 0.5f));
  heard.calls.clear();
  dynamic_cast<CEGUI::Slider*>(cegui(kForm + "/Slider2"))->setCurrentValue(0.33f);
  // A slider moved directly gives one report, and 0.33 is kept as it is, not rounded to the 0.1
  // steps of the buttons.
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"0.50 0.33 0.50 0.30 0.70 0.90"}));
  EXPECT_FLOAT_EQ(panel->sound().micVolume, 0.33f);
}

TEST_F(SetSound, HideAndOkReportCloseTheCloseButtonOnlyHides) {
  const struct {
    const char* what;
    std::function<void()> close;
    size_t closes;
  } cases[] = {
      {"hide", [&] { panel->hide(); }, 1},
      {"ButtonOK", [&] { press(kForm + "/ButtonOK"); }, 1},
      {"ButtonClose", [&] { press(kForm + "/ButtonClose"); }, 0},
  };
  for (const auto& c : cases) {
    panel->show(sound(0.5f, 0.5f, 0.5f));
    heard.calls.clear();
    c.close();
    EXPECT_EQ(heard.count("close"), c.closes) << c.what;
    // Equal to the number of closes, so hiding causes no volume report either.
    EXPECT_EQ(heard.calls.size(), c.closes) << c.what;
    EXPECT_FALSE(visible(kForm)) << c.what;
    EXPECT_FALSE(panel->isVisible()) << c.what;
  }
  // Built directly instead of being taken from the window manager and never shown; asking for its
  // visibility must still work.
  CGuiFormSetSound loose;
  EXPECT_FALSE(loose.isVisible());
}

TEST_F(SetSound, WithoutAListenerTheValuesAreStillStored) {
  // Removed before show(), since show() itself reports through the listener.
  panel->setListener(nullptr);
  panel->show(sound(0.95f, 0.5f, 0.5f));
  press(kForm + "/Button2");
  EXPECT_FLOAT_EQ(panel->sound().musicVolume, 1.0f);
  press(kForm + "/ButtonOK");
  EXPECT_FALSE(visible(kForm));
  EXPECT_TRUE(heard.calls.empty());
}

}  // namespace
}  // namespace formstest
