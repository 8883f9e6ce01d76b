// The room creation and room password dialogs over their staged panels: what typing keeps
// in the password and name boxes, what show resets, the record OK hands over, Cancel and
// Close, the carried login values of the password prompt, and both without a listener.
#include <gtest/gtest.h>

#include "RoomWindowsFixture.h"
#include "vela_forms/forms/lobby_room_stage/FormCreateGreenRoom.h"
#include "vela_forms/forms/lobby_room_stage/FormRoomPswConfirm.h"

namespace formstest {
namespace {

// Each test drives the dialogs as a user would, by typing and pressing, and then compares window
// state and recorded calls with expected values. SetUp registers the two recorders and fetches
// both dialogs from the window manager. A recorder turns each callback into one line of text, so
// comparing string vectors checks the arguments, order and number of calls at once. A dialog
// counts as closed when its panel is hidden and no modal window is left.
const std::string kCreate = "FormCreateGreenRoomPanel";
const std::string kPassword = "FormRoomPSWPanel";

// The brackets make an empty or untrimmed string visible. The two switches are printed without a
// space, so "create [room] [a] 11 2" means both switches on and mode 2.
struct CreateHeard : IGuiCreateGreenRoom::IListener, CallLog {
  void onCreateRoom(IGuiCreateGreenRoom::_tCreateInfo info) override {
    add("create [" + info.roomName + "] [" + info.password + "] " + std::to_string(info.switchA) +
        std::to_string(info.switchB) + " " + std::to_string(info.mode));
  }
  void onCancel() override { add("cancel"); }
};

struct PasswordHeard : IGuiRoomPswConfirm::IListener, CallLog {
  void onConfirm(const std::string& address, unsigned short port, int roomId, const std::string& password) override {
    add("confirm " + address + " " + std::to_string(port) + " " + std::to_string(roomId) + " [" + password + "]");
  }
  void onCancel() override { add("cancel"); }
};

class RoomDialogs : public RoomWindows {
 protected:
  // A failed ASSERT in the base SetUp only returns from that function, so the fatal failure is
  // checked here before m_mgr is used.
  void SetUp() override {
    RoomWindows::SetUp();
    if (HasFatalFailure()) return;
    m_mgr->registerListener(53, &created);
    m_mgr->registerListener(42, &confirmed);
    dialog = dynamic_cast<CGuiFormCreateGreenRoom*>(m_mgr->getCreateGreenRoom());
    prompt = dynamic_cast<CGuiFormRoomPswConfirm*>(m_mgr->getRoomPswConfirm());
    ASSERT_TRUE(dialog && prompt);
  }
  CEGUI::Combobox* modes() const { return dynamic_cast<CEGUI::Combobox*>(cegui(kCreate + "/Combobox1")); }
  // A mode chosen as the user does: selected and shown.
  void pick(size_t position) {
    // The position counts from 0, so pick(3) takes the fourth mode. Clearing first keeps an
    // earlier choice from staying selected beside the new one.
    modes()->clearAllSelections();
    modes()->setItemSelectState(position, true);
    modes()->setText(modes()->getListboxItemFromIndex(position)->getText());
  }
  bool open(const std::string& name) const { return visible(name) && modalWindow() == cegui(name); }

  CreateHeard created;
  PasswordHeard confirmed;
  CGuiFormCreateGreenRoom* dialog = nullptr;
  CGuiFormRoomPswConfirm* prompt = nullptr;
};

TEST_F(RoomDialogs, TypingKeepsSixLettersOrDigitsAndTwentyNameBytes) {
  const std::string twenty = "abcdefghijklmnopqrst";
  // What follows a refused character is lost too: "ab#cd" leaves "ab", not "abcd". The name limit
  // counts bytes: ten double-byte characters fill all 20, while nineteen letters plus one such
  // character would need 21, so that character is dropped whole.
  const struct {
    const char* box;
    std::string typed;
    std::string kept;
  } cases[] = {
      {"/Edit1", "ab#cd", "ab"},
      {"/Edit1", "abcdefgh", "abcdef"},
      {"/Edit1", "a1B2c3", "a1B2c3"},
      {"/Edit1", "12 34", "12"},
      {"/Edit1", "密码", ""},
      {"/Edit2", twenty, twenty},
      {"/Edit2", twenty + "u", twenty},
      {"/Edit2", "房间名字", "房间名字"},
      // The cut never halves a double-byte character.
      {"/Edit2", "abcdefghijklmnopqrs房", "abcdefghijklmnopqrs"},
      {"/Edit2", "一二三四五六七八九十百", "一二三四五六七八九十"},
  };
  dialog->show();
  for (const auto& c : cases) {
    type(kCreate + c.box, c.typed);
    EXPECT_EQ(text(kCreate + c.box), c.kept) << c.typed;
  }
}

TEST_F(RoomDialogs, ShowResetsPasswordAndModeAndKeepsTheName) {
  dialog->setRoomName("歌手的房间");
  dialog->show();
  EXPECT_TRUE(open(kCreate));
  ASSERT_NE(modes(), nullptr);
  EXPECT_EQ(modes()->getItemCount(), 4u);
  type(kCreate + "/Edit1", "abc");
  pick(3);
  EXPECT_EQ(text(kCreate + "/Combobox1"), "五人房");
  dialog->hide();
  EXPECT_FALSE(visible(kCreate));
  dialog->show();
  EXPECT_EQ(text(kCreate + "/Combobox1"), "双人房");
  EXPECT_EQ(text(kCreate + "/Edit1"), "");
  EXPECT_EQ(text(kCreate + "/Edit2"), "歌手的房间");
  // The modes by name, each carrying the most singers it allows.
  const char* const names[] = {"双人房", "三人房", "四人房", "五人房"};
  // Still four after the second show, so refilling must not append the modes again. The check is
  // fatal because the loop below relies on these positions.
  ASSERT_EQ(modes()->getItemCount(), 4u);
  for (unsigned i = 0; i < 4; ++i) {
    EXPECT_EQ(Ci::CUtility::CeguiString2mbc(modes()->getListboxItemFromIndex(i)->getText()), names[i]);
    // The ID is the position plus 2: the first mode carries 2 and the fourth 5. This is the number
    // that OK hands over as the mode.
    EXPECT_EQ(modes()->getListboxItemFromIndex(i)->getID(), i + 2);
  }
  // The edit box itself would admit 20 characters, so the limit of six does not come from this
  // length.
  EXPECT_EQ(dynamic_cast<CEGUI::Editbox*>(cegui(kCreate + "/Edit1"))->getMaxTextLength(), 20u);
  const CEGUI::ListboxItem* item = modes()->getListboxItemFromIndex(0);
  ASSERT_NE(item, nullptr);
  ASSERT_NE(item->getSelectionBrushImage(), nullptr);
  EXPECT_EQ(item->getSelectionBrushImage()->getName(), "Skin2/ImageSelectionBrush");
}

TEST_F(RoomDialogs, OkHandsTheRecordOverAndCloses) {
  // White space at the ends of the name is removed, and a blank name goes out empty instead of
  // stopping OK. Position 2 gives mode 4 (2 + 2); with nothing selected the record still carries
  // mode 2. Both switches come out as 1 in each row.
  const struct {
    const char* name;
    const char* password;
    int mode;  // position to select, -1 for none
    std::string heard;
  } cases[] = {
      {"  我的房间 ", "pw12", 2, "create [我的房间] [pw12] 11 4"},
      {"   ", "", 0, "create [] [] 11 2"},
      {"room", "a", -1, "create [room] [a] 11 2"},
      {"\troom\n", "", 3, "create [room] [] 11 5"},
  };
  for (const auto& c : cases) {
    created.calls.clear();
    dialog->setRoomName(c.name);
    dialog->show();
    type(kCreate + "/Edit1", c.password);
    if (c.mode < 0)
      modes()->clearAllSelections();
    else
      pick(static_cast<size_t>(c.mode));
    press(kCreate + "/ButtonOK");
    EXPECT_EQ(created.calls, (std::vector<std::string>{c.heard})) << c.name;
    EXPECT_FALSE(visible(kCreate)) << c.name;
    EXPECT_EQ(modalWindow(), nullptr) << c.name;
  }
}

TEST_F(RoomDialogs, CancelReportsAndClosesCloseOnlyCloses) {
  dialog->show();
  press(kCreate + "/ButtonCancel");
  EXPECT_EQ(created.calls, (std::vector<std::string>{"cancel"}));
  EXPECT_FALSE(visible(kCreate));
  EXPECT_EQ(modalWindow(), nullptr);
  dialog->show();
  press(kCreate + "/ButtonClose");
  EXPECT_EQ(created.calls.size(), 1u);
  EXPECT_FALSE(visible(kCreate));
  EXPECT_EQ(modalWindow(), nullptr);
  // The client's switches.
  dialog->setModeEnabled(false);
  EXPECT_TRUE(cegui(kCreate + "/Combobox1")->isDisabled());
  dialog->setCancelEnabled(false);
  EXPECT_TRUE(cegui(kCreate + "/ButtonCancel")->isDisabled());
  dialog->setModeEnabled(true);
  dialog->setCancelEnabled(true);
  EXPECT_FALSE(cegui(kCreate + "/Combobox1")->isDisabled());
  EXPECT_FALSE(cegui(kCreate + "/ButtonCancel")->isDisabled());
}

TEST_F(RoomDialogs, TitleBandDragsTheDialog) {
  dialog->show();
  const CEGUI::Rectf before = rect(kCreate);
  const CEGUI::Rectf title = rect(kCreate + "/title");
  const float x = title.left() + 40, y = title.top() + 10;
  // The pointer must be over the title before the button goes down, since a button event acts at
  // the current position. The dialog then has to follow the pointer by the same 30 and 20 pixels.
  context().injectMousePosition(x, y);
  context().injectMouseButtonDown(CEGUI::LeftButton);
  context().injectMousePosition(x + 30, y + 20);
  context().injectMouseButtonUp(CEGUI::LeftButton);
  EXPECT_FLOAT_EQ(rect(kCreate).left(), before.left() + 30);
  EXPECT_FLOAT_EQ(rect(kCreate).top(), before.top() + 20);
}

TEST_F(RoomDialogs, PasswordPromptReturnsTheLoginValuesUnchanged) {
  prompt->show("10.1.2.3", 6001, 4242);
  EXPECT_TRUE(open(kPassword));
  // Unlike the password box of the creation dialog, this one keeps Chinese characters.
  type(kPassword + "/Edit1", "秘密pw");
  press(kPassword + "/ButtonOK");
  EXPECT_EQ(confirmed.calls, (std::vector<std::string>{"confirm 10.1.2.3 6001 4242 [秘密pw]"}));
  EXPECT_FALSE(visible(kPassword));
  EXPECT_EQ(modalWindow(), nullptr);
  // show empties the box; an empty password goes as it is.
  prompt->show("host", 65535, -1);
  EXPECT_EQ(text(kPassword + "/Edit1"), "");
  press(kPassword + "/ButtonOK");
  EXPECT_EQ(confirmed.calls.back(), "confirm host 65535 -1 []");
  for (const char* button : {"/ButtonCancel", "/ButtonClose"}) {
    prompt->show("host", 1, 2);
    press(kPassword + button);
    EXPECT_FALSE(visible(kPassword)) << button;
    EXPECT_EQ(modalWindow(), nullptr) << button;
  }
  // Cancel and Close of the prompt have added nothing, although the recorder would log onCancel;
  // the two entries are the confirms above.
  EXPECT_EQ(confirmed.calls.size(), 2u);
  prompt->show("host", 1, 2);
  prompt->hide();
  EXPECT_FALSE(visible(kPassword));
  EXPECT_EQ(modalWindow(), nullptr);
}

TEST_F(RoomDialogs, WithoutAListenerTheButtonsStillClose) {
  // The recorders still exist, so a call that reached them after this would show up in the checks
  // at the end.
  dialog->setListener(nullptr);
  prompt->setListener(nullptr);
  for (const char* button : {"/ButtonOK", "/ButtonCancel", "/ButtonClose"}) {
    dialog->show();
    press(kCreate + button);
    EXPECT_FALSE(visible(kCreate)) << button;
    prompt->show("host", 1, 2);
    press(kPassword + button);
    EXPECT_FALSE(visible(kPassword)) << button;
  }
  EXPECT_EQ(modalWindow(), nullptr);
  EXPECT_TRUE(created.calls.empty());
  EXPECT_TRUE(confirmed.calls.empty());
}

}  // namespace
}  // namespace formstest
