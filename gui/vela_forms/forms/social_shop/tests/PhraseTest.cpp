// The phrase list and the phrase editor, made by the window manager over the staged
// layouts, with phrase and settings files written by the tests: the rows of each kind,
// choosing a phrase, closing, tooltips, the editor's user, input rule, add, delete and
// saving into the settings file.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstdio>

#include "basekit/CUtility.h"
#include "support/TempDir.h"
#include "vela_forms/forms/social_shop/FormAddPhrase.h"
#include "vela_forms/forms/social_shop/FormPhrase.h"
#include "vela_forms/forms/social_shop/FormSpeakerSend.h"
#include "vela_forms/shell/tests/ShellMgrFixture.h"

namespace formstest {
namespace {

const std::string kList = "FormPhraseListPanel", kEditor = "FormAddPhrase";
const std::string kEdit1 = kEditor + "/Edit1";

// Two built-in phrases of each kind, GBK as the data file holds them.
const std::string kPhraseFile =
    "<?xml version=\"1.0\" encoding=\"GBK\"?><PhraseList>"
    "<ChatPhrase><Phrase value=\"大家好\"/><Phrase value=\"唱得好\"/></ChatPhrase>"
    "<SpeakerPhrase><Phrase value=\"喇叭一\"/><Phrase value=\"喇叭二\"/></SpeakerPhrase></PhraseList>";

std::string utf8(const std::string& gbk) {
  std::string out;
  Co::CUtility::mbc2utf(gbk.c_str(), out);
  return out;
}

// A settings file holding the phrases, values in UTF-8.
std::string settings(const std::vector<std::pair<int, std::string>>& phrases, const std::string& other = "") {
  // The phrase texts go in without XML escaping, so they must hold no quote, ampersand or angle
  // bracket. The number of each pair becomes idx, the owner of the phrase; the other elements
  // stand before ChatPhrase.
  std::string text = "<partial>" + other + "<ChatPhrase>";
  for (const auto& p : phrases)
    text += "<Phrase idx=\"" + std::to_string(p.first) + "\" value=\"" + utf8(p.second) + "\"/>";
  return text + "</ChatPhrase></partial>";
}

struct PhraseReports : IGuiPhrase::IListener, CallLog {
  void onSelectPhrase(const std::string& phrase, int& kind) override { add(phrase + " " + std::to_string(kind)); }
};

// SetUp writes the built-in phrases and registers the listener but fetches no window. A test first
// settles what the settings file holds, then gets the windows through open() or, where it saves,
// by its own steps.
class Phrases : public ShellMgr {
 protected:
  void SetUp() override {
    ShellMgr::SetUp();
    if (HasFatalFailure()) return;
    // Every press a single one, however soon it follows the last.
    context().setMouseButtonMultiClickTimeout(1e-7f);
    writeFile("data/gui_phraselist.xml", kPhraseFile);
    create();
    m_mgr->registerListener(GuiWnd::Phrase, &reports);
  }
  // The settings file, then both windows.
  void open(const std::string& settingsText) {
    if (!settingsText.empty()) writeFile("user.xml", settingsText);
    // The paths go in before the windows are fetched: after the calls below the phrases of both
    // files are there without a further load.
    m_mgr->setFilePaths(m_dir->file("data"), m_dir->file("user.xml"));
    list = dynamic_cast<CGuiFormPhrase*>(m_mgr->getPhrase());
    editor = dynamic_cast<CGuiFormAddPhrase*>(m_mgr->getAddPhrase());
    composer = dynamic_cast<CGuiFormSpeakerSend*>(m_mgr->getSpeakerSend());
    // A fatal assertion leaves only this function, so the tests wrap open() in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    ASSERT_TRUE(list && editor && composer);
  }
  // The texts of the rows the list shows (whether or not the list is shown), from "Item1".
  static std::vector<std::string> rows() {
    std::vector<std::string> shown;
    for (int n = 1;; ++n) {
      CEGUI::Window* row = cegui(kList + "/Item" + std::to_string(n));
      // isVisible() looks at the row's own flag and not at its parents', which lets the rows be
      // read while the panel is hidden. The first row that is absent or hidden ends the walk, so
      // the shown rows are taken to stand without gaps.
      if (!row || !row->isVisible()) break;
      shown.push_back(text(kList + "/Item" + std::to_string(n) + "/Text1"));
    }
    return shown;
  }
  static std::vector<std::string> editorRows() {
    std::vector<std::string> texts;
    auto* box = dynamic_cast<CEGUI::Listbox*>(cegui(kEditor + "/Listbox1"));
    for (size_t i = 0; box && i < box->getItemCount(); ++i)
      texts.push_back(Ci::CUtility::CeguiString2mbc(box->getListboxItemFromIndex(i)->getText()));
    return texts;
  }
  // show() only fills the rows for the kind; showModal() is what makes the panel visible and
  // modal.
  void openList(int kind) {
    list->show(kind);
    list->showModal();
  }
  // A click on a window of the modal form; a press anywhere else would reach the form.
  void tap(const std::string& name) { clickCentre(name); }
  // The loudspeaker composer shown modal again.
  bool composerBack() const {
    return visible("FormSpeakerToSendMsg") && modalWindow() == cegui("FormSpeakerToSendMsg");
  }
  void type(const std::string& gbk) { cegui(kEdit1)->setText(Ci::CUtility::mbc2CeguiString(gbk)); }
  std::string fileText() const { return testsupport::readFile(m_dir->file("user.xml")); }

  PhraseReports reports;
  CGuiFormPhrase* list = nullptr;
  CGuiFormAddPhrase* editor = nullptr;
  CGuiFormSpeakerSend* composer = nullptr;
};

using Texts = std::vector<std::string>;

TEST_F(Phrases, EachKindListsTheUserPhrasesBeforeTheBuiltInOnes) {
  ASSERT_NO_FATAL_FAILURE(open(settings({{7, "我的话"}, {8, "别人的"}})));
  editor->setUser(7);
  list->show(1);
  EXPECT_TRUE(list->isChat());
  EXPECT_EQ(rows(), (Texts{"我的话", "大家好", "唱得好"}));
  EXPECT_TRUE(cegui(kList + "/Button1")->isVisible());
  list->show(0);
  EXPECT_FALSE(list->isChat());
  EXPECT_FALSE(cegui(kList + "/Button1")->isVisible());
  EXPECT_EQ(rows(), (Texts{"喇叭一", "喇叭二"}));
  // A phrase added while the list shows the loudspeaker kind is a loudspeaker phrase.
  list->addPhrase("喇叭话");
  list->show(0);
  EXPECT_EQ(rows(), (Texts{"喇叭话", "喇叭一", "喇叭二"}));
  list->show(1);
  EXPECT_EQ(rows(), (Texts{"我的话", "大家好", "唱得好"}));
  // Showing changes the rows only, never the window's visibility.
  EXPECT_FALSE(cegui(kList)->isVisible());
}

TEST_F(Phrases, MissingOrForeignPhraseFilesLeaveTheBuiltInListsEmpty) {
  ASSERT_NO_FATAL_FAILURE(open(""));
  // Phrases under another root don't count. A child of the list counts whatever its element name,
  // so the third row gives 2. A document that isn't well-formed gives nothing, even where one
  // phrase was complete.
  const struct {
    const char* text;  // null: no file
    size_t chat, speaker;
  } cases[] = {
      {nullptr, 0, 0},
      {"<Other><ChatPhrase><Phrase value=\"a\"/></ChatPhrase></Other>", 0, 0},
      {"<PhraseList><SpeakerPhrase><Phrase value=\"a\"/><Other value=\"b\"/></SpeakerPhrase></PhraseList>", 0, 2},
      {"<PhraseList><ChatPhrase><Phrase value=\"a\"/>", 0, 0},
  };
  for (const auto& c : cases) {
    const std::string dir = m_dir->file("case");
    // The rows share one directory; removing first means a row without a file finds none, wherever
    // it stands in the table. load() replaces what the row before read: the last row expects 0
    // after one with 2.
    std::remove((dir + "/gui_phraselist.xml").c_str());
    if (c.text) writeFile("case/gui_phraselist.xml", c.text);
    list->load(dir);
    EXPECT_EQ(list->builtInChatPhrases().size(), c.chat) << (c.text ? c.text : "none");
    EXPECT_EQ(list->builtInSpeakerPhrases().size(), c.speaker) << (c.text ? c.text : "none");
  }
}

TEST_F(Phrases, TheStagedPhraseFileReadsInGbk) {
  ASSERT_NO_FATAL_FAILURE(open(""));
  list->load(std::string(VELA_FORMS_ENGINE_GUI) + "../../Sonara/config");
  ASSERT_GE(list->builtInChatPhrases().size(), 2u);
  ASSERT_GE(list->builtInSpeakerPhrases().size(), 2u);
  EXPECT_EQ(list->builtInChatPhrases()[0], "大家好！");
}

TEST_F(Phrases, AClickReportsThePhraseAndHidesTheList) {
  ASSERT_NO_FATAL_FAILURE(open(""));
  // For the room chat the closed composer stays closed.
  openList(1);
  ASSERT_TRUE(visible(kList));
  tap(kList + "/Item2");
  EXPECT_EQ(reports.calls, Texts{"唱得好 1"});
  EXPECT_FALSE(visible(kList));
  EXPECT_FALSE(composerBack());
  // For the open composer it gets its modal state back.
  cegui("FormSpeakerToSendMsg")->show();
  // The composer has been shown but not made modal; after the choice composerBack() wants both, so
  // closing the list has to hand it the modal state.
  openList(0);
  tap(kList + "/Item1");
  EXPECT_EQ(reports.calls, (Texts{"唱得好 1", "喇叭一 0"}));
  EXPECT_FALSE(visible(kList));
  EXPECT_TRUE(composerBack());
  EXPECT_EQ(list->list()->getSelected(), 0);
}

TEST_F(Phrases, APressOnTheBackgroundClosesTheList) {
  ASSERT_NO_FATAL_FAILURE(open(""));
  const CEGUI::Rectf panel = rect(kList);
  // The chat kind comes first, while the composer is still closed. For kind 0 the composer is
  // expected to come up modal on closing, although the test never opened it.
  for (int kind : {1, 0}) {
    openList(kind);
    click(panel.left() + 2, panel.bottom() - 2);
    EXPECT_FALSE(visible(kList)) << kind;
    EXPECT_EQ(composerBack(), kind == 0) << kind;
  }
  EXPECT_TRUE(reports.calls.empty());
}

TEST_F(Phrases, ARowShowsItsPhraseAsTooltip) {
  ASSERT_NO_FATAL_FAILURE(open(""));
  openList(1);
  // The phrase is counted from the first visible one: firstVisible + row - 1 gives index 1, the
  // second phrase, for both {0, 2} and {1, 1}.
  const struct {
    int firstVisible, row;
    const char* tooltip;
  } cases[] = {
      {0, 2, "唱得好"},
      {0, 1, "大家好"},
      {1, 1, "唱得好"},  // scrolled by one: the first row window shows the second phrase
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.firstVisible) + "/" + std::to_string(c.row));
    list->list()->setFirstVisible(static_cast<float>(c.firstVisible));
    const std::string name = kList + "/Item" + std::to_string(c.row);
    const CEGUI::Rectf row = rect(name);
    // Going to the corner first makes the next move enter the row afresh, which matters where two
    // cases in turn use the Item1 window and the tooltip must follow the scrolled content.
    context().injectMousePosition(1, 1);
    context().injectMousePosition((row.left() + row.right()) / 2, (row.top() + row.bottom()) / 2);
    EXPECT_EQ(Ci::CUtility::CeguiString2mbc(cegui(name)->getTooltipText()), c.tooltip);
  }
}

TEST_F(Phrases, Button1OpensTheEditor) {
  ASSERT_NO_FATAL_FAILURE(open(""));
  openList(1);
  tap(kList + "/Button1");
  // Opening the editor isn't choosing a phrase: the list goes, the modal state passes to the
  // editor and the listener hears nothing.
  EXPECT_FALSE(visible(kList));
  EXPECT_TRUE(visible(kEditor));
  EXPECT_EQ(modalWindow(), cegui(kEditor));
  EXPECT_TRUE(reports.calls.empty());
}

TEST_F(Phrases, TheEditorListsTheUsersOwnPhrases) {
  ASSERT_NO_FATAL_FAILURE(open(settings({{7, "一"}, {8, "二"}, {7, "三"}})));
  editor->setUser(7);
  EXPECT_EQ(editorRows(), (Texts{"一", "三"}));
  list->show(1);
  EXPECT_EQ(rows(), (Texts{"一", "三", "大家好", "唱得好"}));
  // A player without records takes the built-in chat phrases as his own, unsaved.
  const std::string before = fileText();
  editor->setUser(9);
  EXPECT_EQ(editorRows(), (Texts{"大家好", "唱得好"}));
  list->show(1);
  // The phrases appear twice, once as the user's own copies and once as the built-in ones; doubles
  // aren't removed.
  EXPECT_EQ(rows(), (Texts{"大家好", "唱得好", "大家好", "唱得好"}));
  // Three records from the file plus two copies for user 9, appended at indexes 3 and 4. Asserted
  // because those are read below.
  ASSERT_EQ(editor->records().size(), 5u);
  EXPECT_EQ(editor->records()[3].owner, 9);
  EXPECT_EQ(editor->records()[4].text, "唱得好");
  EXPECT_EQ(fileText(), before);
}

TEST_F(Phrases, TheInputTakesNoSpaceLineBreakOrFortySixthByte) {
  ASSERT_NO_FATAL_FAILURE(open(""));
  // 44 bytes and the line break that the edit box keeps at its end make 45, the most it takes.
  // That line break is also why an empty input reads back as "\n".
  const std::string longest(44, 'a');
  std::string wide;
  // Eleven times two characters of two bytes each in GBK, again 44 bytes. In UTF-8 they would be
  // 66, so the limit is counted in GBK.
  for (int i = 0; i < 11; ++i) wide += "短语";
  const struct {
    std::string typed, kept;
  } cases[] = {
      {"ab", "ab\n"},
      {"a b", "ab\n"},
      {"ab ", "ab\n"},
      {"a\nb", "ab\n"},
      {longest, longest + "\n"},
      {longest + "b", longest + "\n"},
      {std::string("短语"), "短语\n"},
      {"", "\n"},
      {wide, wide + "\n"},
      {wide + "y", wide + "\n"},
  };
  for (const auto& c : cases) {
    type(c.typed);
    EXPECT_EQ(text(kEdit1), c.kept) << c.typed;
  }
}

TEST_F(Phrases, Button5AppendsTheInputAndButton6DropsIt) {
  ASSERT_NO_FATAL_FAILURE(open(settings({{7, "一"}})));
  editor->setUser(7);
  editor->show();
  tap(kEditor + "/Button2");
  ASSERT_TRUE(visible(kEditor + "/Add"));
  type("新的");
  tap(kEditor + "/Button5");
  // The phrase is stored with the line break the edit box ends on, so the editor, the records and
  // the list all hold it.
  EXPECT_EQ(editorRows(), (Texts{"一", "新的\n"}));
  EXPECT_EQ(editor->records().back().owner, 7);
  EXPECT_EQ(editor->records().back().text, "新的\n");
  EXPECT_FALSE(visible(kEditor + "/Add"));
  EXPECT_EQ(text(kEdit1), "\n");
  list->show(1);
  EXPECT_EQ(rows()[1], "新的\n");
  // An empty input adds nothing; the cancel button drops the input.
  tap(kEditor + "/Button2");
  // The input holds only its own line break here, which counts as empty.
  tap(kEditor + "/Button5");
  tap(kEditor + "/Button2");
  type("不要");
  tap(kEditor + "/Button6");
  EXPECT_EQ(editorRows().size(), 2u);
  EXPECT_EQ(text(kEdit1), "\n");
  EXPECT_FALSE(visible(kEditor + "/Add"));
  // Button4 closes without saving.
  tap(kEditor + "/Button4");
  EXPECT_FALSE(visible(kEditor));
  // The file still equals the text settings() made, byte for byte, though a record was added in
  // memory.
  EXPECT_EQ(fileText(), settings({{7, "一"}}));
}

TEST_F(Phrases, DeletingRemovesOnlyTheCurrentUsersRecord) {
  // Owners 8 and 7 have the same text, with owner 8's record first, so a removal that compared the
  // text alone would take the wrong one. With the ten numbered phrases there are 13 records.
  std::vector<std::pair<int, std::string>> many = {{8, "共同"}, {7, "共同"}, {7, "别的"}};
  for (int i = 0; i < 10; ++i) many.push_back({7, "第" + std::to_string(i)});
  ASSERT_NO_FATAL_FAILURE(open(settings(many)));
  editor->setUser(7);
  list->show(1);
  // Scrolled to 3 so that the return to 0 after the deletion can be seen.
  list->list()->setFirstVisible(3);
  editor->show();
  auto* box = dynamic_cast<CEGUI::Listbox*>(cegui(kEditor + "/Listbox1"));
  // Without a selected row nothing goes.
  tap(kEditor + "/Button3");
  EXPECT_EQ(editor->records().size(), 13u);
  // The cast picks the overload that takes an index, since a plain 0 could also stand for a null
  // item pointer. Row 0 is user 7's phrase but record 1, because owner 8's record isn't listed:
  // rows and records don't share indexes.
  box->setItemSelectState(size_t(0), true);
  tap(kEditor + "/Button3");
  ASSERT_EQ(editor->records().size(), 12u);
  EXPECT_EQ(editor->records()[0].owner, 8);
  EXPECT_EQ(editor->records()[0].text, "共同");
  EXPECT_EQ(editor->records()[1].text, "别的");
  EXPECT_EQ(editorRows()[0], "别的");
  EXPECT_EQ(list->list()->getFirstVisible(), 0);
  list->show(1);
  EXPECT_EQ(rows()[0], "别的");
}

TEST_F(Phrases, SavingWritesOneChatPhraseElementAtTheEnd) {
  const std::string kept = "<chat><ShowGift value=\"0\" /></chat><other a=\"1\" />";
  const struct {
    const char* name;
    const char* file;  // null: no file
    bool saved;
  } cases[] = {
      {"existing", nullptr, true},
      {"missing", nullptr, true},
      {"not well-formed", "<partial><chat>", false},
      {"another root", "<settings><chat/></settings>", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::remove(m_dir->file("user.xml").c_str());
    const std::string name = c.name;
    // This case builds its file here, from kept, so its null in the table only means no fixed
    // text. The "missing" case writes nothing and expects the save to create the file.
    if (name == "existing")
      writeFile("user.xml", "<partial><ChatPhrase><Phrase idx=\"1\" value=\"x\"/></ChatPhrase>" + kept + "</partial>");
    else if (c.file)
      writeFile("user.xml", c.file);
    m_mgr->setFilePaths(m_dir->file("data"), m_dir->file("user.xml"));
    editor = dynamic_cast<CGuiFormAddPhrase*>(m_mgr->getAddPhrase());
    ASSERT_NE(editor, nullptr);
    // Reads the round's file before setUser(7), which hands out the built-in phrases only when no
    // record of user 7 is loaded.
    editor->loadPhrases(m_dir->file("user.xml"));
    editor->setUser(7);
    editor->show();
    const std::string before = c.file ? fileText() : std::string();
    // Both refused rounds expect the same message, so the growing line count shows that this round
    // logged something too.
    const size_t errors = lines().size();
    tap(kEditor + "/Button1");
    const std::string after = fileText();
    if (!c.saved) {
      // A file that can't be parsed or has another root is left byte for byte as it was instead of
      // being overwritten.
      EXPECT_EQ(after, before);
      EXPECT_GT(lines().size(), errors);
      EXPECT_TRUE(logged("phrases not saved"));
      continue;
    }
    TiXmlDocument doc;
    ASSERT_TRUE(doc.Parse(after.c_str())) << after;
    const TiXmlElement* partial = doc.RootElement();
    ASSERT_EQ(std::string(partial->Value()), "partial");
    std::vector<std::string> children;
    for (const TiXmlElement* e = partial->FirstChildElement(); e; e = e->NextSiblingElement())
      children.push_back(e->Value());
    if (name == "existing") {
      // ChatPhrase stood first in the file: the old element is gone and a single new one stands
      // last, with the other two in their old order.
      EXPECT_EQ(children, (Texts{"chat", "other", "ChatPhrase"}));
      EXPECT_NE(after.find("<ShowGift value=\"0\" />"), std::string::npos) << after;
      // The record of user 1 stays; user 7 had none and got the built-in phrases.
      EXPECT_NE(after.find("<Phrase idx=\"1\" value=\"x\" />"), std::string::npos) << after;
    } else {
      EXPECT_EQ(children, Texts{"ChatPhrase"});
    }
    // Both saved rounds come here: user 7 had no record, so the built-in phrases are saved under
    // idx 7, their values turned from GBK into UTF-8.
    EXPECT_NE(after.find("<Phrase idx=\"7\" value=\"" + utf8("大家好") + "\" />"), std::string::npos) << after;
  }
}

}  // namespace
}  // namespace formstest
