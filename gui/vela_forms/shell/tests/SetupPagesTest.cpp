// The audio, video and display pages of the setup window over the staged
// "FormSetupPanel": levels and steps, the option couplings, device lists, the microphone
// test, the camera list and preview, the presets and the chain of display options.
#include <gtest/gtest.h>

#include "ShellMgrFixture.h"
#include "vela_forms/shell/CtrlSetupAudio.h"
#include "vela_forms/shell/CtrlSetupShow.h"
#include "vela_forms/shell/CtrlSetupVideo.h"
#include "vela_forms/shell/FormSetup.h"

namespace formstest {
namespace {

// The pages are looked up by their own names, not beneath the form's name, so a control on the
// audio page is "AudioSetupCtrl/Slider1".
const std::string kForm = "FormSetupPanel";
const std::string kAudio = "AudioSetupCtrl";
const std::string kVideo = "VideoSetupCtrl";
const std::string kShow = "ShowSetupCtrl";
// The audio page writes this line when a device list operation cannot be carried out; tests search
// the log for it or count its copies.
const char* const kDeviceError = "get audio input/output device combobox list error.";

// Reports become strings in one ordered list, with arguments where a test needs them. Level
// changes are kept out of that list and counted apart, because each slider movement causes one and
// would disturb the exact comparisons of calls.
struct PagesListener : IGuiSetup::IListener, CallLog {
  Gui::_tGuiSoundInfo levels;
  int levelReports = 0;
  void onShow() override { add("show"); }
  void onEnumVideoDevice() override { add("enumVideo"); }
  void onEnumAudioDevice() override { add("enumAudio"); }
  void onCloseVideo() override { add("closeVideo"); }
  void onApply() override { add("apply"); }
  void onLoadSettings() override { add("loadSettings"); }
  void onSelectVideoDevice(int index) override { add("selectVideo " + std::to_string(index)); }
  void onSelectAudioDevice(const std::string& in, const std::string& out) override {
    add("selectAudio " + in + "|" + out);
  }
  void onReverbMixChanged(int) override { add("reverbMix"); }
  void onEnableMicEffect(bool on) override { add(std::string("micEffect ") + (on ? "on" : "off")); }
  void onEnableMicMonitor(bool on) override { add(std::string("micMonitor ") + (on ? "on" : "off")); }
  void onEnableAutoTone(bool) override { add("autoTone"); }
  void onEnableSoftwareMix(bool on) override { add(std::string("softwareMix ") + (on ? "on" : "off")); }
  void onMicTestStart() override { add("micTestStart"); }
  void onMicTestStop() override { add("micTestStop"); }
  void onLevelsChanged(Gui::_tGuiSoundInfo* l) override {
    // The struct is copied here, so tests can read the levels after the callback has returned
    // without relying on the pointer.
    levels = *l;
    ++levelReports;
  }
  void onChangePassword(const std::string&, const std::string&) override { add("changePassword"); }
  void onSaveNickname(const std::string&) override { add("saveNickname"); }
  void onShowActorChanged() override { add("showActor"); }
};

// Tests call make themselves instead of getting the window from SetUp, because some pass a reduced
// layout and one has to define an image first. After that they change the pages through the
// CGuiFormSetup methods or through the widgets, and compare widget state with the listener's
// record.
class SetupPages : public ShellMgr {
 protected:
  void make(const std::map<std::string, Win>& replaced = {}) {
    create(replaced);
    m_mgr->registerListener(55, &listener);
    setup = dynamic_cast<CGuiFormSetup*>(m_mgr->getSetup());
    ASSERT_NE(setup, nullptr);
    // Whatever was reported while the window was being set up is dropped, so every test starts
    // counting from an empty list.
    listener.calls.clear();
  }
  // The result is null when the widget is missing or of another type. Callers use it directly, so
  // they must name widgets that the layout in use contains.
  CEGUI::ToggleButton* box(const std::string& page, int n) const {
    return dynamic_cast<CEGUI::ToggleButton*>(cegui(page + "/Check" + std::to_string(n)));
  }
  CEGUI::Slider* slider(int n) const {
    return dynamic_cast<CEGUI::Slider*>(cegui(kAudio + "/Slider" + std::to_string(n)));
  }
  CEGUI::Combobox* combo(const std::string& page, int n = 1) const {
    return dynamic_cast<CEGUI::Combobox*>(cegui(page + "/Combobox" + std::to_string(n)));
  }
  bool enabled(const std::string& name) const { return !cegui(name)->isDisabled(); }
  // A user's choice in a list: the item selected, then the list's accept event.
  void choose(CEGUI::Combobox* list, size_t position) {
    // Selecting an item from code does not raise the accept event in CEGUI, so the text is set and
    // the event fired by hand. The old selection is cleared first, so that exactly one item is
    // selected when the page's handler runs.
    list->clearAllSelections();
    list->setItemSelectState(position, true);
    list->setText(list->getListboxItemFromIndex(position)->getText());
    CEGUI::WindowEventArgs args(list);
    list->fireEvent(CEGUI::Combobox::EventListSelectionAccepted, args, CEGUI::Combobox::EventNamespace);
  }
  int selectedIndex(CEGUI::Combobox* list) const {
    // No selection is returned as -1, which keeps it apart from the first item at 0.
    const CEGUI::ListboxItem* item = list->getSelectedItem();
    return item ? static_cast<int>(list->getItemIndex(item)) : -1;
  }
  // Boxes 1 to 4 of the display page, each "1" on or "0" off, then "L" locked or "e" enabled.
  std::string displayBoxes() const {
    // For example "1e 0e 0L 0L" means the first box is on, the second is off but can be clicked,
    // and the last two are off and locked.
    std::string s;
    for (int n = 1; n <= 4; ++n) {
      s += box(kShow, n)->isSelected() ? '1' : '0';
      s += box(kShow, n)->isDisabled() ? 'L' : 'e';
      if (n < 4) s += ' ';
    }
    return s;
  }
  // The five levels lie inside their ranges and mostly differ from each other, so a mixed-up
  // slider shows in the values read back. The device names keep their defaults.
  static Gui::_tGuiAudioSet audioSet(bool softwareMix, bool micEffect) {
    Gui::_tGuiAudioSet a;
    a.musicalVolume = 0.5f;
    a.micVolume = 0.6f;
    a.allVolume = 0.7f;
    a.micMixFactor = 0.5f;
    a.micEffectReverbMix = 0.25f;
    a.micEffectReverbTime = 0.75f;
    a.enableSoftwareMix = softwareMix;
    a.enableMicEffect = micEffect;
    return a;
  }

  PagesListener listener;
  CGuiFormSetup* setup = nullptr;
};

// ---- audio ------------------------------------------------------------------------------

TEST_F(SetupPages, MixFactorIsClampedAndMappedOntoItsSlider) {
  make();
  // The factor is limited to 0.3 to 0.7 and stretched over the whole slider: position = (factor -
  // 0.3) / 0.4. So 0.5 gives 0.2 / 0.4 = 0.5, while 0.9 is first cut to 0.7 and gives 1. Reading
  // back yields the limited factor, not the one given.
  const struct {
    float given, position, read;
  } cases[] = {{0.9f, 1.0f, 0.7f}, {0.1f, 0.0f, 0.3f}, {0.5f, 0.5f, 0.5f}, {0.7f, 1.0f, 0.7f}, {0.3f, 0.0f, 0.3f}};
  for (const auto& c : cases) {
    Gui::_tGuiAudioSet a = audioSet(true, true);
    a.micMixFactor = c.given;
    setup->setAudioSet(a);
    EXPECT_NEAR(slider(4)->getCurrentValue(), c.position, 1e-5) << c.given;
    Gui::_tGuiAudioSet read;
    setup->getAudioSet(&read);
    EXPECT_NEAR(read.micMixFactor, c.read, 1e-5) << c.given;
    EXPECT_FLOAT_EQ(read.musicalVolume, 0.5f);
    EXPECT_FLOAT_EQ(read.micVolume, 0.6f);
    EXPECT_FLOAT_EQ(read.allVolume, 0.7f);
    EXPECT_FLOAT_EQ(read.micEffectReverbMix, 0.25f);
    EXPECT_FLOAT_EQ(read.micEffectReverbTime, 0.75f);
    EXPECT_TRUE(read.enableSoftwareMix && read.enableMicEffect);
  }
  // The live report carries the mix factor, not the slider's position.
  for (float position : {0.0f, 1.0f}) {
    // A CEGUI slider reports only a real change of value, so it is first moved somewhere else.
    // Otherwise setting the position it already has would leave an old report in the listener.
    slider(4)->setCurrentValue(position == 0 ? 0.5f : 0.0f);
    slider(4)->setCurrentValue(position);
    // The way back is 0.3 + 0.4 * position, so the ends of the slider report 0.3 and 0.7.
    EXPECT_NEAR(listener.levels.micMixFactor, 0.3f + 0.4f * position, 1e-5) << position;
    EXPECT_FLOAT_EQ(listener.levels.musicVolume, slider(1)->getCurrentValue());
    EXPECT_FLOAT_EQ(listener.levels.reverbTime, slider(6)->getCurrentValue());
  }
}

TEST_F(SetupPages, StepButtonsMoveTheirSliders) {
  make();
  setup->show(1);
  setup->setAudioSet(audioSet(true, false));
  // In these rows odd buttons step down and even ones up by 0.1, and the ends hold: 0.05 down
  // gives 0 and 0.95 up gives 1. Slider 4 steps by its position, not by the mix factor behind it.
  const struct {
    int slider;
    float start;
    int button;
    float end;
  } cases[] = {{1, 0.05f, 1, 0.0f}, {1, 0.95f, 2, 1.0f}, {1, 0.5f, 1, 0.4f}, {2, 0.5f, 4, 0.6f},
               {3, 0.1f, 5, 0.0f},  {4, 0.2f, 8, 0.3f},  {4, 0.2f, 7, 0.1f}};
  for (const auto& c : cases) {
    slider(c.slider)->setCurrentValue(c.start);
    // The count is read after the slider was set to its start value, so only the report caused by
    // the button is measured.
    const int reports = listener.levelReports;
    press(kAudio + "/Button" + std::to_string(c.button));
    EXPECT_NEAR(slider(c.slider)->getCurrentValue(), c.end, 1e-5) << c.button;
    EXPECT_EQ(listener.levelReports, reports + 1) << c.button;
  }
  // The reverb steps work only while the microphone effect is on.
  slider(5)->setCurrentValue(0.5f);
  press(kAudio + "/Button9");
  // The record above switched the effect off, so the press leaves the slider where it was.
  EXPECT_FLOAT_EQ(slider(5)->getCurrentValue(), 0.5f);
  setup->setMicEffectEnabled(true);
  // Switching the effect on puts remembered reverb values back on the sliders, so the start value
  // has to be set again before the step.
  slider(5)->setCurrentValue(0.5f);
  press(kAudio + "/Button9");
  EXPECT_NEAR(slider(5)->getCurrentValue(), 0.4f, 1e-5);
  // The remembered mix is the 0.5 from before the step, although the slider now stands at 0.4.
  EXPECT_NEAR(setup->audioPage()->rememberedReverbMix(), 0.5f, 1e-5);
  slider(6)->setCurrentValue(0.95f);
  press(kAudio + "/Button12");
  EXPECT_FLOAT_EQ(slider(6)->getCurrentValue(), 1.0f);
}

TEST_F(SetupPages, SoftwareMixOffClearsAndLocksTheMicEffect) {
  make();
  setup->setAudioSet(audioSet(true, true));
  ASSERT_TRUE(box(kAudio, 3)->isSelected());
  listener.calls.clear();
  // The record asks for the effect but not for software mix. Software mix decides: the effect box
  // ends up off and locked, whatever the record says about it.
  setup->setAudioSet(audioSet(false, true));
  EXPECT_FALSE(box(kAudio, 3)->isSelected());
  EXPECT_TRUE(box(kAudio, 3)->isDisabled());
  EXPECT_EQ(listener.count("softwareMix off"), 1u);
  // The effect may be reported off more than once on this path, so only a minimum is required,
  // while software mix must report exactly once.
  EXPECT_GE(listener.count("micEffect off"), 1u);
  EXPECT_EQ(listener.count("micEffect on") + listener.count("softwareMix on"), 0u);
  // These are the two reverb sliders and their four step buttons, which follow the effect box and
  // not the software mix box directly.
  for (const std::string& name : {kAudio + "/Slider5", kAudio + "/Slider6", kAudio + "/Button9", kAudio + "/Button10",
                                  kAudio + "/Button11", kAudio + "/Button12"})
    EXPECT_FALSE(enabled(name)) << name;
  // Software mix on again, then the effect from code: the remembered reverb comes back.
  setup->setSoftwareMixEnabled(true);
  EXPECT_TRUE(enabled(kAudio + "/Check3"));
  setup->setReverbMix(0.3f);
  setup->setReverbTime(0.6f);
  // The sliders are moved away while the effect is off. These positions must not replace the
  // remembered 0.3 and 0.6, which come back when the effect is switched on.
  slider(5)->setCurrentValue(0.9f);
  slider(6)->setCurrentValue(0.1f);
  listener.calls.clear();
  setup->setMicEffectEnabled(true);
  // Restoring the two sliders must not show up as further calls; the effect itself is the only
  // one.
  EXPECT_EQ(listener.calls, std::vector<std::string>{"micEffect on"});
  EXPECT_FLOAT_EQ(slider(5)->getCurrentValue(), 0.3f);
  EXPECT_FLOAT_EQ(slider(6)->getCurrentValue(), 0.6f);
  EXPECT_TRUE(enabled(kAudio + "/Slider5"));
  EXPECT_TRUE(enabled(kAudio + "/Button12"));
  // The monitor box reports on a click.
  setup->show(1);
  listener.calls.clear();
  press(kAudio + "/Check1");
  EXPECT_EQ(listener.calls, std::vector<std::string>{"micMonitor on"});
}

TEST_F(SetupPages, DeviceListsKeepTheRememberedDevicesAndReportAChoice) {
  make();
  // The names are set before any list exists. The page keeps them and looks them up by text when
  // the lists arrive.
  setup->setAudioDevices("麦克风A", "音箱B");
  setup->setDeviceLists({"默认设备", "麦克风A"}, {"默认设备", "耳机"});
  EXPECT_EQ(selectedIndex(combo(kAudio, 1)), 1);
  // A remembered output missing from the list: the first output, remembered.
  EXPECT_EQ(selectedIndex(combo(kAudio, 2)), 0);
  // The fallback replaces the remembered name as well, so a later read gives the device that the
  // box shows.
  EXPECT_EQ(setup->audioPage()->outputDevice(), "默认设备");
  // An input missing from a new list: the first input.
  setup->setDeviceLists({"其他", "另一个"}, {});
  EXPECT_EQ(selectedIndex(combo(kAudio, 1)), 0);
  EXPECT_EQ(setup->audioPage()->inputDevice(), "其他");
  // An empty list selects nothing and keeps the name.
  EXPECT_EQ(combo(kAudio, 2)->getItemCount(), 0u);
  // With no entries there is nothing to fall back to, so the old name survives until a list with
  // entries arrives.
  EXPECT_EQ(selectedIndex(combo(kAudio, 2)), -1);
  EXPECT_EQ(setup->audioPage()->outputDevice(), "默认设备");
  // The user's choice in either list reports both names.
  listener.calls.clear();
  // The output list is still empty here, so the output half of the report can only come from the
  // remembered name.
  choose(combo(kAudio, 1), 1);
  // Filling the lists again keeps the input just chosen, because its name is found in the new
  // list; the second report below shows it.
  setup->setDeviceLists({"其他", "另一个"}, {"默认设备", "耳机"});
  choose(combo(kAudio, 2), 1);
  EXPECT_EQ(listener.calls, (std::vector<std::string>{"selectAudio 另一个|默认设备", "selectAudio 另一个|耳机"}));
  Gui::_tGuiAudioSet read;
  setup->getAudioSet(&read);
  EXPECT_EQ(read.inputDevice, "另一个");
  EXPECT_EQ(read.outputDevice, "耳机");
  // Both lists switch off together.
  setup->enableDeviceLists(false);
  EXPECT_TRUE(combo(kAudio, 1)->isDisabled() && combo(kAudio, 2)->isDisabled());
  // Everything above worked on existing lists with non-empty names, so the error line must not
  // appear even once.
  EXPECT_FALSE(logged(kDeviceError));
}

// A user without a sound card picks the null devices with the mouse: a click on the box
// or on its arrow opens the list with every device by name, a click on a row chooses it.
TEST_F(SetupPages, ClicksOpenEachDeviceListAndChooseADeviceByName) {
  make();
  setup->show(1);
  const std::string kDefault = "Windows默认设备";
  // The first entry is the same in both lists and the row numbers differ, so a report that mixes
  // up input and output is noticed.
  setup->setDeviceLists({kDefault, "Null Audio Capture Device"}, {kDefault, "HDA Intel PCH", "Null Audio Device"});
  setup->setAudioDevices(kDefault, kDefault);
  listener.calls.clear();
  // The rows build on each other: the input chosen in the first stays part of the next two
  // reports, and the third replaces the output chosen in the second.
  const struct {
    int list;
    const char* part;  // the box's editing area or its arrow
    size_t row;
    const char* reported;
  } cases[] = {{1, "__auto_editbox__", 1, "selectAudio Null Audio Capture Device|Windows默认设备"},
               {2, "__auto_button__", 2, "selectAudio Null Audio Capture Device|Null Audio Device"},
               {2, "__auto_editbox__", 1, "selectAudio Null Audio Capture Device|HDA Intel PCH"}};
  for (const auto& c : cases) {
    CEGUI::Combobox* box = combo(kAudio, c.list);
    const std::string name = kAudio + "/Combobox" + std::to_string(c.list);
    // Each round begins with a click in the screen corner, so the pointer comes from outside the
    // box and nothing depends on where the last round left it.
    click(1, 1);
    // These are CEGUI's internal names for the parts of a combobox. Their rectangles are taken
    // from the live window, so the click lands in the middle of the part wherever the layout puts
    // it.
    const CEGUI::Rectf part = box->getChild(c.part)->getUnclippedOuterRect().get();
    click((part.left() + part.right()) / 2, (part.top() + part.bottom()) / 2);
    ASSERT_TRUE(box->isDropDownListVisible()) << name << " " << c.part;
    CEGUI::ComboDropList* drop = box->getDropList();
    ASSERT_EQ(drop->getItemCount(), c.list == 1 ? 2u : 3u);
    // The row under the pointer is the one the list has there, seen above every other window.
    const CEGUI::Rectf rows = drop->getListRenderArea();
    // The render area is relative to the drop list, so the list's own screen position is added.
    // The heights of the rows above the wanted one follow: for row 2 those of rows 0 and 1, then
    // half of its own to reach the middle.
    float top = rows.top() + drop->getUnclippedOuterRect().get().top();
    for (size_t i = 0; i < c.row; ++i) top += drop->getListboxItemFromIndex(i)->getPixelSize().d_height;
    const float x = drop->getUnclippedOuterRect().get().left() + rows.left() + 20;
    const float y = top + drop->getListboxItemFromIndex(c.row)->getPixelSize().d_height / 2;
    context().injectMousePosition(x, y);
    // Checking the window under the pointer before pressing separates a covered list from one that
    // ignores the click.
    ASSERT_EQ(context().getWindowContainingMouse(), drop) << name;
    context().injectMouseButtonDown(CEGUI::LeftButton);
    context().injectMouseButtonUp(CEGUI::LeftButton);
    EXPECT_FALSE(box->isDropDownListVisible()) << name;
    ASSERT_FALSE(listener.calls.empty()) << name;
    // Only the last report is compared, and it has to carry both device names even though one list
    // was used.
    EXPECT_EQ(listener.calls.back(), c.reported);
  }
  Gui::_tGuiAudioSet read;
  setup->getAudioSet(&read);
  EXPECT_EQ(read.inputDevice, "Null Audio Capture Device");
  EXPECT_EQ(read.outputDevice, "HDA Intel PCH");
}

TEST_F(SetupPages, MicrophoneTestRunsUntilStoppedByTheButtonOkCancelOrHide) {
  make();
  const std::string test = kAudio + "/Button13";
  // Opening the window already reports enumAudio, loadSettings and show, which is why the first
  // comparison below begins with them.
  setup->show(1);
  press(test);
  EXPECT_EQ(text(test), "结束测试");
  EXPECT_TRUE(setup->audioPage()->isTestRunning());
  setup->setTestLevel(40);
  // The level is given in percent and the bar runs from 0 to 1, so 40 becomes 0.4.
  EXPECT_FLOAT_EQ(dynamic_cast<CEGUI::ProgressBar*>(cegui(kAudio + "/Progress1"))->getProgress(), 0.4f);
  press(test);
  EXPECT_EQ(listener.calls,
            (std::vector<std::string>{"enumAudio", "loadSettings", "show", "micTestStart", "micTestStop"}));
  EXPECT_EQ(text(test), "开始测试");
  // Cancel stops it before the video report; OK and hide stop it too; Close does not.
  press(test);
  listener.calls.clear();
  press(kForm + "/ButtonCancel");
  // The order matters here: the running test has to end before the preview is reported closed.
  EXPECT_EQ(listener.calls, (std::vector<std::string>{"micTestStop", "closeVideo"}));
  setup->show(1);
  press(test);
  listener.calls.clear();
  setup->hide();
  EXPECT_EQ(listener.calls, std::vector<std::string>{"micTestStop"});
  setup->show(1);
  press(test);
  listener.calls.clear();
  press(kForm + "/ButtonClose");
  EXPECT_TRUE(listener.calls.empty());
  // Close only hides the form. The test goes on, and the OK step below relies on it: the button is
  // not pressed again in between.
  EXPECT_TRUE(setup->audioPage()->isTestRunning());
  EXPECT_FALSE(visible(kForm));
  setup->show(1);
  setup->setProfile("", "歌手歌手", "1");
  listener.calls.clear();
  press(kForm + "/ButtonOK");
  ASSERT_FALSE(listener.calls.empty());
  // OK reports more than the end of the test, so only the first call is compared; the stop has to
  // come before the rest.
  EXPECT_EQ(listener.calls.front(), "micTestStop");
  EXPECT_FALSE(setup->audioPage()->isTestRunning());
  // A disabled test button starts nothing.
  setup->show(1);
  setup->enableMicTest(false);
  listener.calls.clear();
  press(test);
  EXPECT_TRUE(listener.calls.empty());
}

TEST_F(SetupPages, MissingDeviceListsWriteTheErrorLineAndChangeNothing) {
  make();
  // The lists exist: an empty name is refused alike.
  setup->setAudioDevices("麦克风", "音箱");
  // One empty name refuses the whole call. The input name is valid, yet it is not taken over,
  // neither in the remembered value nor in the box.
  setup->setAudioDevices("新的", "");
  EXPECT_EQ(setup->audioPage()->inputDevice(), "麦克风");
  EXPECT_EQ(text(kAudio + "/Combobox1"), "麦克风");
  EXPECT_TRUE(logged(kDeviceError));
}

TEST_F(SetupPages, WithoutDeviceListsEveryListOperationWritesTheErrorLine) {
  // This layout has an audio page with a single slider and nothing else, so every other control
  // the page looks for is missing.
  make({{"FormSetupPanel", Win{"TaharezLook/StaticImage",
                               "FormSetupPanel",
                               {{"Area", area(100, 100, 400, 300)}},
                               {Win{"DefaultWindow",
                                    "AudioSetupCtrl",
                                    {{"Area", area(0, 0, 300, 200)}},
                                    {{"TaharezLook/Slider", "Slider1", {{"Area", area(0, 0, 100, 10)}}}},
                                    {{"AbsoluteName", "1"}}}}}}});
  // The missing controls must not keep the page from attaching, or the calls below would never
  // reach the list code.
  ASSERT_TRUE(setup->audioPage()->isAttached());
  size_t errors = 0;
  auto count = [this]() {
    size_t n = 0;
    // The comparison counts as 1 or 0, so n grows only for lines that contain the text and are
    // also of kind 1.
    for (const auto& line : lines()) n += line.text.find(kDeviceError) != std::string::npos && line.kind == 1;
    return n;
  };
  setup->setDeviceLists({"a"}, {"b"});
  // The expected number rises by one with every operation, so each has to write exactly one line,
  // neither none nor several.
  EXPECT_EQ(count(), ++errors);
  setup->setAudioDevices("a", "b");
  EXPECT_EQ(count(), ++errors);
  setup->enableDeviceLists(true);
  EXPECT_EQ(count(), ++errors);
  // Without lists the names are not remembered either: the input is still empty after
  // setAudioDevices.
  EXPECT_EQ(setup->audioPage()->inputDevice(), "");
  // What is there still works: one slider reports, the others read as 0.
  dynamic_cast<CEGUI::Slider*>(cegui("AudioSetupCtrl/Slider1"))->setCurrentValue(0.5f);
  // A report is built from all sliders, so moving the only one also proves that the missing ones
  // are handled as 0 instead of being used.
  EXPECT_FLOAT_EQ(listener.levels.musicVolume, 0.5f);
  EXPECT_FLOAT_EQ(listener.levels.micVolume, 0.0f);
}

// ---- video --------------------------------------------------------------------------------

TEST_F(SetupPages, VideoRadioOpensThePreviewAndOtherPagesCloseIt) {
  make();
  setup->show(0);
  listener.calls.clear();
  press(kForm + "/Radio3");
  EXPECT_TRUE(visible(kVideo));
  EXPECT_TRUE(visible("VideoSetupRenderTarget"));
  press(kForm + "/Radio1");
  // Opening the page asks for the cameras and leaving it closes the preview, each once and in this
  // order.
  EXPECT_EQ(listener.calls, (std::vector<std::string>{"enumVideo", "closeVideo"}));
  EXPECT_FALSE(cegui(kVideo)->isVisible());
  // Every other page closes it, open or not.
  press(kForm + "/Radio4");
  // The preview was already closed when Radio1 was pressed, yet this change of page reports it
  // again, which makes two.
  EXPECT_EQ(listener.count("closeVideo"), 2u);
}

TEST_F(SetupPages, CameraListSelectionAgainstTheAppliedCamera) {
  make();
  std::vector<std::string> names = {"摄像头一", "摄像头二", "摄像头三"};
  // The list takes raw pointers into these strings, so names must neither change nor go out of
  // scope while the list is in use.
  std::vector<char*> pointers;
  for (std::string& n : names) pointers.push_back(&n[0]);
  DeviceNameList list;
  list.names = pointers.data();
  list.count = 3;
  setup->setVideoDeviceList(&list);
  // A null list is ignored: the three entries from the call before are still there below.
  setup->setVideoDeviceList(nullptr);
  CEGUI::Combobox* cameras = combo(kVideo);
  ASSERT_EQ(cameras->getItemCount(), 3u);
  EXPECT_EQ(text(kVideo + "/Combobox1"), "摄像头一");
  Gui::_tGuiVideoSet video;
  // Index 5 is beyond the three cameras. The box falls back to its first entry, but the number
  // itself is kept and comes back as the device path.
  setup->setVideoDevice(5);
  EXPECT_EQ(selectedIndex(cameras), 0);
  EXPECT_FALSE(setup->getVideoSet(&video));
  EXPECT_EQ(video.devicePath, "5");
  setup->setVideoDevice(1);
  EXPECT_EQ(selectedIndex(cameras), 1);
  listener.calls.clear();
  choose(cameras, 2);
  EXPECT_EQ(listener.calls, std::vector<std::string>{"selectVideo 2"});
  // The result is true once the user has chosen a camera other than the one set from code; right
  // after setVideoDevice it was false.
  EXPECT_TRUE(setup->getVideoSet(&video));
  EXPECT_EQ(video.devicePath, "2");
  // A shorter list than the selected camera: back to 0 with nothing selected.
  list.count = 2;
  setup->setVideoDeviceList(&list);
  EXPECT_EQ(setup->videoPage()->selectedCamera(), 0);
  EXPECT_EQ(selectedIndex(cameras), -1);
  list.count = 0;
  setup->setVideoDeviceList(&list);
  EXPECT_EQ(cameras->getItemCount(), 0u);
}

TEST_F(SetupPages, ResetShowsThePlaceholderInThePreview) {
  // The image has to exist before the window is made, because the preview gets it during creation
  // and the property can only name a defined image.
  CEGUI::ImageManager::getSingleton().create("BasicImage", "Skin_Stage/stage0006");
  make();
  CEGUI::Window* preview = cegui("VideoSetupRenderTarget");
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->getProperty("Image"), "Skin_Stage/stage0006");
  // Image and visibility are both undone here, so the reset has to restore each of them and cannot
  // pass on what creation left behind.
  preview->setProperty("Image", "");
  preview->hide();
  setup->resetVideoPreview();
  EXPECT_EQ(preview->getProperty("Image"), "Skin_Stage/stage0006");
  EXPECT_TRUE(preview->isVisible());
  // The tick shows the preview window.
  preview->hide();
  // Here nothing but the tick can bring the window back, since no page was opened and no reset
  // follows the hide.
  tick();
  EXPECT_TRUE(preview->isVisible());
}

// ---- display ----------------------------------------------------------------------------

TEST_F(SetupPages, PresetsSetAndLockTheDisplayBoxes) {
  make();
  CEGUI::Combobox* presets = combo(kShow);
  ASSERT_EQ(presets->getItemCount(), 5u);
  const char* names[] = {"高配置（30Fps）", "高配置（60Fps）", "中配置", "低配置", "自定义"};
  for (unsigned i = 0; i < 5; ++i)
    EXPECT_EQ(Ci::CUtility::CeguiString2mbc(presets->getListboxItemFromIndex(i)->getText()), names[i]);
  EXPECT_EQ(selectedIndex(presets), 0);
  // The order of the rows matters, as preset 4 only unlocks the boxes and keeps what the preset
  // before it set: after 3 it shows one box on, after 1 all four. The other presets lock
  // everything; 0 and 1 switch all on, 2 the first two and 3 just the first.
  const struct {
    size_t preset;
    const char* boxes;
  } cases[] = {
      {3, "1L 0L 0L 0L"}, {4, "1e 0e 0e 0e"}, {0, "1L 1L 1L 1L"},
      {2, "1L 1L 0L 0L"}, {1, "1L 1L 1L 1L"}, {4, "1e 1e 1e 1e"},
  };
  for (const auto& c : cases) {
    choose(presets, c.preset);
    EXPECT_EQ(displayBoxes(), c.boxes) << c.preset;
    EXPECT_EQ(setup->displayPage()->currentPreset(), static_cast<int>(c.preset));
  }
}

TEST_F(SetupPages, SetStageSetLocksOrChainsTheBoxes) {
  make();
  // For presets 4 and 0 the record's values are shown unchanged and all boxes are locked. Preset 3
  // applies the chain: without actor everything is off and locked, and without stage the last two
  // are. With actor and stage on, particle and gift follow the record and can be clicked.
  const struct {
    int preset;
    bool actor, stage, particle, gift;
    const char* boxes;
  } cases[] = {
      {4, true, false, true, false, "1L 0L 1L 0L"}, {0, false, true, true, true, "0L 1L 1L 1L"},
      {3, true, false, true, true, "1L 0e 0L 0L"},  {3, true, true, false, true, "1L 1e 0e 1e"},
      {3, false, true, true, true, "0L 0L 0L 0L"},
  };
  for (const auto& c : cases) {
    Gui::_tGuiStageSet stage;
    stage.preset = static_cast<uint8_t>(c.preset);
    stage.actor = c.actor;
    stage.stage = c.stage;
    stage.particle = c.particle;
    stage.gift = c.gift;
    setup->setStageSet(stage);
    EXPECT_EQ(displayBoxes(), c.boxes) << c.preset << c.actor << c.stage;
    EXPECT_EQ(selectedIndex(combo(kShow)), c.preset);
    Gui::_tGuiStageSet read;
    // The list is cleared after the record was set, so the last check proves that merely reading
    // does not report a change of actor.
    listener.calls.clear();
    setup->getStageSet(&read);
    EXPECT_EQ(read.preset, c.preset);
    EXPECT_EQ(read.actor, box(kShow, 1)->isSelected());
    EXPECT_EQ(read.gift, box(kShow, 4)->isSelected());
    EXPECT_TRUE(listener.calls.empty());
  }
}

TEST_F(SetupPages, ClickedBoxesKeepTheChainAndActorChangesAreReported) {
  make();
  setup->show(4);
  choose(combo(kShow), 4);
  Gui::_tGuiStageSet stage;
  stage.preset = 4;
  stage.actor = stage.stage = stage.particle = stage.gift = true;
  setup->setStageSet(stage);
  // setStageSet leaves all boxes locked for preset 4, as the test above shows, so the preset is
  // chosen again in the list to unlock them before the clicks.
  choose(combo(kShow), 4);
  ASSERT_EQ(displayBoxes(), "1e 1e 1e 1e");
  press(kShow + "/Check1");
  // Switching off the first box clears the whole chain behind it and locks it.
  EXPECT_EQ(displayBoxes(), "0e 0L 0L 0L");
  press(kShow + "/Check1");
  // Switching it on again frees only the next box. The earlier values are not restored, so every
  // level has to be switched on anew.
  EXPECT_EQ(displayBoxes(), "1e 0e 0L 0L");
  press(kShow + "/Check2");
  // The last two boxes depend on the second one: they become clickable but stay off until the user
  // clicks them.
  EXPECT_EQ(displayBoxes(), "1e 1e 0e 0e");
  press(kShow + "/Check2");
  EXPECT_EQ(displayBoxes(), "1e 0e 0L 0L");
  // The user cleared the avatars: every read reports it until the next setStageSet.
  press(kShow + "/Check1");
  listener.calls.clear();
  Gui::_tGuiStageSet read;
  setup->getStageSet(&read);
  setup->getStageSet(&read);
  // Two reads give two reports, so reading does not use up the user's change.
  EXPECT_EQ(listener.calls, (std::vector<std::string>{"showActor", "showActor"}));
  // The first box is off before and after this call, yet the reports stop: setting a record ends
  // them, not a change of the value.
  stage.actor = false;
  setup->setStageSet(stage);
  listener.calls.clear();
  setup->getStageSet(&read);
  EXPECT_TRUE(listener.calls.empty());
}

TEST_F(SetupPages, DisplayPageWithoutItsListLogsAndLeavesTheRecord) {
  // The display page here has one checkbox and no combobox, which the page needs to know its
  // preset.
  make({{"FormSetupPanel", Win{"TaharezLook/StaticImage",
                               "FormSetupPanel",
                               {{"Area", area(100, 100, 400, 300)}},
                               {Win{"DefaultWindow",
                                    "ShowSetupCtrl",
                                    {{"Area", area(0, 0, 300, 200)}},
                                    {{"TaharezLook/Checkbox", "Check1", {{"Area", area(0, 0, 100, 20)}}}},
                                    {{"AbsoluteName", "1"}}}}}}});
  EXPECT_TRUE(logged("Invalid Combobox"));
  Gui::_tGuiStageSet stage;
  // Preset and gift get values of their own first, so a read that wrote anything into the record
  // would be noticed.
  stage.preset = 2;
  stage.gift = true;
  setup->getStageSet(&stage);
  EXPECT_TRUE(logged("Invalid control name Combobox1"));
  EXPECT_EQ(stage.preset, 2);
  EXPECT_TRUE(stage.gift);
  EXPECT_FALSE(stage.actor);
  // Every matching line overwrites the flag, so the last one decides, and without any match it
  // stays false and the test fails.
  bool prefixed = false;
  for (const auto& line : lines())
    if (line.text.find("Invalid control name Combobox1") != std::string::npos)
      prefixed = line.text.find("game  ：") != std::string::npos && line.kind == 1;
  EXPECT_TRUE(prefixed);
}

}  // namespace
}  // namespace formstest
