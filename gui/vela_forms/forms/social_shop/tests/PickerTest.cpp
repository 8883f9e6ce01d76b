// The emoticon and colour pickers, made by the window manager over the staged layouts with
// picker files written by the tests: the tables read from them, the picks reported, and the
// loudspeaker composer brought back.
#include <gtest/gtest.h>

#include <functional>

#include "vela_forms/forms/social_shop/FormFaces.h"
#include "vela_forms/forms/social_shop/FormFontColor.h"
#include "vela_forms/forms/social_shop/FormSpeakerSend.h"
#include "vela_forms/shell/tests/ShellMgrFixture.h"

namespace formstest {
namespace {

// These window names also prefix the names of child windows, as in "FormMessageFaces/Radio2", so
// one constant serves both the visibility checks and the clicks.
const std::string kFaces = "FormMessageFaces", kColours = "FormFontColor", kComposer = "FormSpeakerToSendMsg";
using Texts = std::vector<std::string>;

// UTF-8 as the files hold it; an element of another tag among the faces.
const char* const kFacesFile =
    u8R"(<?xml version="1.0" encoding="UTF-8"?>
<Faces>
  <Other name="Face9" file="other.png"/>
  <Face name="Face1" file="face1.png"/>
  <Note name="Face3" file="表情三.png"/>
  <Face name="Face2" file="表情二.png"/>
</Faces>
)";

// color1 stands twice with different values, so that the table has to settle a duplicate: two
// entries remain of three records.
const char* const kColoursFile =
    u8R"(<?xml version="1.0" encoding="UTF-8"?>
<Colors>
  <Color name="color1" cegui="FFFF0000"/>
  <Color name="color2" cegui="FF00FF00"/>
  <Color name="color1" cegui="FF0000FF"/>
</Colors>
)";

// Both pickers report into one log, so a report from the wrong picker shows up as an unexpected
// line.
struct Picked : IGuiFaces::IListener, IGuiFontColor::IListener, CallLog {
  void onSelectFace(const std::string& imageset, const std::string& name, const std::string& file) override {
    add(imageset + " " + name + " " + file);
  }
  void onSelectColor(const std::string& colour) override { add("colour " + colour); }
};

class Pickers : public ShellMgr {
 protected:
  void SetUp() override {
    ShellMgr::SetUp();
    if (HasFatalFailure()) return;
    // Clicks follow each other at once in these tests. With a timeout near zero CEGUI counts each
    // as a new single click, not as the second half of a double click.
    context().setMouseButtonMultiClickTimeout(1e-7f);
    writeFile("data/gui_faces.xml", kFacesFile);
    writeFile("data/gui_colors.xml", kColoursFile);
    create();
    m_mgr->setFilePaths(m_dir->file("data"), m_dir->file("user.xml"));
    // Picked has two listener bases at different addresses. The cast picks the one that belongs to
    // the window being registered.
    m_mgr->registerListener(GuiWnd::Faces, static_cast<IGuiFaces::IListener*>(&picked));
    m_mgr->registerListener(GuiWnd::FontColor, static_cast<IGuiFontColor::IListener*>(&picked));
    faces = dynamic_cast<CGuiFormFaces*>(m_mgr->getFaces());
    colours = dynamic_cast<CGuiFormFontColor*>(m_mgr->getFontColor());
    composer = dynamic_cast<CGuiFormSpeakerSend*>(m_mgr->getSpeakerSend());
    ASSERT_TRUE(faces && colours && composer);
    // The colour table is loaded by hand here, while the first test expects the face table to be
    // filled without such a call. That is why the file paths are set before the forms are fetched.
    colours->load(m_dir->file("data"));
  }
  // The composer shown modal again, its warning in the empty input.
  bool composerBack() const {
    // Visibility alone would prove nothing, since the tests make the composer visible themselves.
    // Being modal and holding the warning is what tells a return from that.
    return visible(kComposer) && modalWindow() == cegui(kComposer) &&
           composer->getEditPlainText() == CGuiFormSpeakerSend::kWarning;
  }
  // A pick of radio n on the picker shown modal.
  void pick(Gui::Core::Form& form, const std::string& panel, int n) {
    // A pick closes the picker, so it is shown anew each time and pick() can be called several
    // times in a row.
    form.showModal();
    clickCentre(panel + "/Radio" + std::to_string(n));
  }

  Picked picked;
  CGuiFormFaces* faces = nullptr;
  CGuiFormFontColor* colours = nullptr;
  CGuiFormSpeakerSend* composer = nullptr;
};

TEST_F(Pickers, TablesFromTheFirstNamedChildOnWhateverTheTagUtf8ToGbk) {
  // Reading starts at the first child tagged Face, so Face9 in the leading Other element is left
  // out. From there on the tag no longer counts, and Face3 is taken from a Note.
  EXPECT_EQ(faces->faces(), (std::map<std::string, std::string>{
                                {"Face1", "face1.png"}, {"Face2", "表情二.png"}, {"Face3", "表情三.png"}}));
  ASSERT_EQ(colours->colours().size(), 2u);
  // The later of the two color1 records wins.
  EXPECT_EQ(colours->colours().at("color1").cegui, "FF0000FF");
  EXPECT_EQ(colours->colours().at("color1").name, "color1");
  // A missing file, another root or no first child leave the tables as they were; a later
  // file adds to them.
  writeFile("other/gui_faces.xml", u8R"(<Smileys><Face name="Face7" file="x"/></Smileys>)");
  // The first child here is tagged Colour and not Color, so no starting element is found. The
  // faces file beside it fails on its root, Smileys.
  writeFile("other/gui_colors.xml", u8R"(<Colors><Colour name="color7" cegui="x"/></Colors>)");
  writeFile("more/gui_faces.xml", u8R"(<Faces><Face name="Face1" file="new.png"/></Faces>)");
  for (const char* folder : {"missing", "other", "more"}) {
    faces->load(m_dir->file(folder));
    colours->load(m_dir->file(folder));
  }
  // Face1 was already known, so the file in "more" replaces its value and the count stays at 3.
  // That folder has no colour file, which leaves the colours at 2.
  EXPECT_EQ(faces->faces().size(), 3u);
  EXPECT_EQ(faces->faces().at("Face1"), "new.png");
  EXPECT_EQ(colours->colours().size(), 2u);
}

TEST_F(Pickers, FacePicksReportNameAndFileAndReturnToAnOpenComposer) {
  // Face5 is not in the table: the pick is still reported, with an empty file name after the last
  // space.
  const struct {
    int radio;
    bool composerOpen;
    const char* heard;
    bool composerBack;
  } cases[] = {
      {2, false, "Skin2 Face2 表情二.png", false},
      {5, false, "Skin2 Face5 ", false},
      {1, true, "Skin2 Face1 face1.png", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.radio);
    picked.calls.clear();
    // Closing first removes the modal state and the warning a former case may have left.
    // setVisible then sets the starting point without making the composer modal.
    composer->close();
    cegui(kComposer)->setVisible(c.composerOpen);
    pick(*faces, kFaces, c.radio);
    EXPECT_EQ(picked.calls, Texts{c.heard});
    EXPECT_FALSE(visible(kFaces));
    EXPECT_NE(modalWindow(), cegui(kFaces));
    EXPECT_EQ(composerBack(), c.composerBack);
  }
}

TEST_F(Pickers, ColourPicksReportTheColourTextAndLeaveTheComposerToTheClient) {
  cegui(kComposer)->show();
  pick(*colours, kColours, 2);
  pick(*colours, kColours, 4);
  // Colour 4 has no entry in the table, so its pick is reported with an empty text.
  EXPECT_EQ(picked.calls, (Texts{"colour FF00FF00", "colour "}));
  EXPECT_FALSE(visible(kColours));
  EXPECT_NE(modalWindow(), cegui(kColours));
  EXPECT_FALSE(composerBack());
}

TEST_F(Pickers, APressOnTheBackgroundClosesAndTheColourPickerAlwaysReturnsToTheComposer) {
  // The faces picker returns to the composer only if that was open. The third case starts with the
  // composer hidden and still expects it back.
  const struct {
    Gui::Core::Form* form;
    std::string panel;
    bool composerOpen;
    bool composerBack;
  } cases[] = {{faces, kFaces, false, false}, {faces, kFaces, true, true}, {colours, kColours, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.panel);
    composer->close();
    cegui(kComposer)->setVisible(c.composerOpen);
    c.form->showModal();
    const CEGUI::Rectf r = rect(c.panel);
    // The point lies two pixels inside the lower right corner. It has to hit the panel and no
    // radio, which the empty log at the end confirms.
    click(r.right() - 2, r.bottom() - 2);
    EXPECT_FALSE(visible(c.panel));
    EXPECT_EQ(composerBack(), c.composerBack);
  }
  EXPECT_TRUE(picked.calls.empty());
}

TEST_F(Pickers, TheStagedFilesNameEveryRadio) {
  // Fresh objects are used because load() adds to a table, and those of the fixture already hold
  // the test entries.
  CGuiFormFaces stagedFaces;
  CGuiFormFontColor stagedColours;
  const std::string config = std::string(VELA_FORMS_ENGINE_GUI) + "../../Sonara/config";
  stagedFaces.load(config);
  stagedColours.load(config);
  const struct {
    std::string panel, prefix;
    size_t entries;
    // The two tables hold different value types, so each case brings its own look-up by name.
    std::function<bool(const std::string&)> has;
  } cases[] = {
      {kFaces, "Face", stagedFaces.faces().size(), [&](const std::string& n) { return stagedFaces.faces().count(n); }},
      {kColours, "color", stagedColours.colours().size(),
       [&](const std::string& n) { return stagedColours.colours().count(n); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.panel);
    // The radios are counted upwards from 1 until a window is missing, so a gap in the numbering
    // would end the count early.
    size_t radios = 0;
    while (cegui(c.panel + "/Radio" + std::to_string(radios + 1))) ++radios;
    EXPECT_GT(radios, 0u);
    // Names are unique in a table. Equal counts, with every radio's name found below, therefore
    // leave no room for an entry without a radio.
    EXPECT_EQ(c.entries, radios);
    for (size_t n = 1; n <= radios; ++n) EXPECT_TRUE(c.has(c.prefix + std::to_string(n))) << n;
  }
}

}  // namespace
}  // namespace formstest
