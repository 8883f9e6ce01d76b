/*
 * Handles the events that need the same answer in different game states: the frame tick, keys and
 * window messages, closing the program, console commands, sounds and network notices. Handlers
 * take the shared services from box() and the program from StateHost::get(), and test what they
 * use for null, so an event that comes before a service exists is dropped. The frame tick drives
 * the services' queues, and a state change requested there holds back further network messages.
 * Closing passes through two events: the window's close request shows a question, and its OK
 * button closes for good.
 */
#include "lumora/states/CStateGameNew.h"

#include "base/ICommonMgr.h"
#include "lumora/features/CGameInfo.h"
#include "lumora/features/CGuiMgr.h"
#include "lumora/features/CPlayerMgr.h"
#include "lumora/frame/CFrameMedia.h"
#include "lumora/frame/ChannelLog.h"
#include "lumora/frame/FrameHelpers.h"
#include "lumora/frame/GameEventPort.h"
#include "lumora/net/CNetMgr.h"
#include "lumora/states/IStateHost.h"
#include "lumora/states/LogUploader.h"
#include "lumora/stores/CDownloadUtil.h"
#include "lumora/stores/CShop.h"
#include "lumora/stores/CSongStorage.h"
#include "lumora/stores/CUpdate.h"
#include "lumora/stores/CUploadHttp.h"
#include "lumora/transactions/RoomTransactions.h"
#include "oskit/Path.h"
#include "oskit/Text.h"
#include "scene/ISceneBase.h"

namespace {

// Input-system key codes of F1 and F2; window messages of the main window.
const uint16_t kKeyF1 = 59;
const uint16_t kKeyF2 = 60;
// These are the numbers of the Windows messages WM_SETFOCUS and WM_KILLFOCUS; eventWindowMessage
// compares against them directly.
const uint32_t kSetFocus = 7;
const uint32_t kKillFocus = 8;

// Whether the frame-statistics window is shown; one for the process, flipped by F1.
bool g_frameStatsShown = false;

// Log lines of the client frame.

// The words of a console line: runs of blanks separate, none is empty.
std::vector<std::string> splitWords(const std::string& line) {
  std::vector<std::string> words;
  size_t at = 0;
  // Only the space character separates; a tab stays inside its word. The line "gui  show " gives
  // "gui" and "show".
  while ((at = line.find_first_not_of(' ', at)) != std::string::npos) {
    const size_t end = line.find(' ', at);
    words.push_back(line.substr(at, end == std::string::npos ? std::string::npos : end - at));
    // After a last word with no blank behind it, `at` becomes npos; the next search starting there
    // finds nothing and ends the loop.
    at = end;
  }
  return words;
}

// Puts one blank between words, so the spacing of the typed line is not restored: "tools  a   b"
// split and joined again is "tools a b".
std::string joinWords(const std::vector<std::string>& words) {
  std::string line;
  for (const std::string& word : words) line += (line.empty() ? "" : " ") + word;
  return line;
}

// "<media root>/Sound/<file>" in the sound engine's GBK, with '/' separators.
std::string soundPath(const std::string& file) {
  IStateHost* app = StateHost::get();
  if (!app) return std::string();
  // The media folder is held as wide text, so it is converted to GBK before it is joined with the
  // file name, which is taken as bytes already.
  const std::string root = Os::toSlashes(Os::wideToGbk(app->media().get(CFrameMedia::DirMedia)));
  return Frame::joinPath(Frame::joinPath(root, "Sound"), Os::toSlashes(file));
}

// The catalogue name of a gift by its goods-id range; empty for other ids and for ids the
// catalogue does not hold.
std::string giftName(const CShop* shop, int goodsId) {
  if (!shop) return std::string();
  // Each range leaves out its lower bound and includes its upper one: 200000 is looked up as a
  // gift, 200001 as a gift prop, and 100000 has no name. The ranges do not overlap, so the order
  // of the tests does not matter.
  if (goodsId > 100000 && goodsId <= 200000) {
    const tShopGift* gift = shop->findGift(goodsId);
    return gift ? gift->name : std::string();
  }
  if (goodsId > 200000 && goodsId <= 300000) {
    const tShopGiftProp* prop = shop->findGiftProp(goodsId);
    return prop ? prop->title : std::string();
  }
  if (goodsId > 300000 && goodsId <= 400000) {
    const tShopStampItem* stamp = shop->findItem(goodsId);
    return stamp ? stamp->name : std::string();
  }
  return std::string();
}

// Gives one line per item in the order of the list. An item whose name is not found, or a missing
// shop, still gets its line, so no statistics are lost for want of a catalogue entry.
std::vector<Gui::_GiftStatInfo> giftStatLines(const CShop* shop, const std::vector<Net::_tNetGiftStatItem>& list) {
  std::vector<Gui::_GiftStatInfo> lines(list.size());
  for (size_t i = 0; i < list.size(); ++i) {
    lines[i].text1 = giftName(shop, static_cast<int>(list[i].giftIdx));
    assignGiftStatRecord(list[i], lines[i]);
  }
  return lines;
}

}  // namespace

// ---- Life cycle ---------------------------------------------------------------------------

void CStateGameNew::entry() { Frame::stateLine("CStateGame - entry()"); }

void CStateGameNew::exit() { Frame::stateLine("CStateGame - exit()"); }

void CStateGameNew::init() { Frame::stateLine("CStateGame - init() "); }

void CStateGameNew::eventAppStart() { setState<CStateInit>(); }

void CStateGameNew::eventAppRelease() { setState<CStateReleaseNew>(); }

// ---- The frame ----------------------------------------------------------------------------

// Every service that queues work for the main thread, in this order; a missing one is
// skipped. Each step reads its field again: an event of an earlier step may change them.
void CStateGameNew::eventFrameUpdate(float seconds) {
  if (Box* services = box()) {
    if (services->mShop) services->mShop->update(seconds);
    // The messages after one that asks for another state wait for that state.
    if (services->mNetMgr)
      services->mNetMgr->processMsgQueue(seconds, [this] { return _machine().pending() != nullptr; });
    // Only the network queue stops for a requested state change; this step and the ones after it
    // still run in the same frame.
    if (services->mGuiMgr) services->mGuiMgr->update(seconds);
    if (services->mGui) services->mGui->update(seconds);
    if (services->mSongStorage) services->mSongStorage->update(seconds);
    if (services->mAv) services->mAv->update(seconds);
    if (services->mScene) services->mScene->update(seconds);
    if (services->mUpdate) services->mUpdate->processFinished();
  }
  // Last, the finished upload and the finished downloads.
  if (CUploadHttp* upload = CUploadHttp::getSingletonPtr()) upload->update();
  // The upload and the downloads are singletons outside the box, so they are also updated while
  // there are no services.
  if (CDownloadUtil* downloads = CDownloadUtil::getSingletonPtr()) downloads->update();
}

void CStateGameNew::eventFrameEnded() {
  IStateHost* app = StateHost::get();
  Gui::_tGuiFrameStats stats;
  // The host fills `stats` only when it returns true; without a render window nothing is passed
  // on.
  if (!app || !app->frameStats(stats)) return;
  Box* services = box();
  if (!services) return;
  if (services->mGui)
    if (IGuiFPS* fps = services->mGui->getFPS()) fps->setFrameStats(stats);
  // The average frame rate goes to the audio/video service whether or not the statistics window is
  // shown.
  if (services->mAv) services->mAv->setFrameRate(stats.avgFPS);
}

// ---- Keys, mouse and window messages ------------------------------------------------------

void CStateGameNew::eventKeyInput(uint16_t key) {
  Box* services = box();
  if (key == kKeyF1 && services && services->mGui) {
    Frame::stateLine("键F1: 显示帧数信息 ");
    const bool wasShown = g_frameStatsShown;
    // The flag lies outside the class, so it keeps its value whichever state object handles the
    // next F1.
    g_frameStatsShown = !wasShown;
    if (IGuiFPS* fps = services->mGui->getFPS()) {
      if (wasShown)
        fps->hide();
      else
        fps->show();
    }
  } else if (key == kKeyF2) {
    Frame::stateLine("键F2：开关帧数限制");
    if (IStateHost* app = StateHost::get()) {
      // With a configured limit of 30, the first press passes -1 and switches the limit off; the
      // next press finds no positive limit and has the host restore 30. This works without any
      // services.
      if (app->frameLimit() > 0)
        app->setFrameLimit(-1);
      else
        app->resetFrameLimit();
    }
  }
  // Not part of the chain above: F1 and F2 reach the scene as well as every other key.
  if (services && services->mScene) services->mScene->onDebugKey(key);
}

void CStateGameNew::eventMouseInput(const OIS::MouseEvent& event) {
  Box* services = box();
  if (services && services->mScene) services->mScene->onMouseMove(event);
}

bool CStateGameNew::eventWindowMessage(uintptr_t window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  Box* services = box();
  IGuiMgr* gui = services ? services->mGui : nullptr;
  if (!gui) return false;
  bool handled = false;
  // Only the input system decides the returned value; the focus handling below runs in addition
  // and leaves it unchanged.
  if (IGuiInputSystem* input = gui->getInputSystem()) handled = input->handleMessage(window, message, wParam, lParam);
  // Without the focus the system menu's popup closes and the login button is ignored.
  if (message == kKillFocus) {
    if (IGuiSystemMenu* menu = gui->getSystemMenu()) menu->cancelDrag();
    if (IGuiLogin* login = gui->getLogin()) login->setSoundMuted(true);
  } else if (message == kSetFocus) {
    if (IGuiLogin* login = gui->getLogin()) login->setSoundMuted(false);
  }
  return handled;
}

// ---- Closing the program ------------------------------------------------------------------

void CStateGameNew::eventWindowClose() {
  Box* services = box();
  IGuiMgr* gui = services ? services->mGui : nullptr;
  if (!gui) {
    // No window can ask: the exit is confirmed at once.
    IStateHost* app = StateHost::get();
    if (!app) return;
    Frame::stateLine("Exit confirmed.");
    // The flag has to be set before close(); otherwise the close would come back as this event and
    // never end the program.
    app->setCloseDirectly(true);
    app->close();
    return;
  }
  // Nothing is closed on this path. The program goes on running until one of the two button
  // handlers below is called.
  if (IGuiMsgBoxConfirm* confirm = gui->getMsgBoxConfirm()) confirm->show("是否确认退出游戏");
  if (IGuiWndNotice* notice = gui->getWndNotice()) notice->hide();
}

// The second half of a close that was asked about: with the direct flag set first, this close() no
// longer leads back to eventWindowClose.
void CStateGameNew::eventGuiMsgBoxConfirmOnClickBtnOK() {
  IStateHost* app = StateHost::get();
  if (!app) return;
  Frame::stateLine("Exit confirmed.");
  app->setCloseDirectly(true);
  app->close();
}

void CStateGameNew::eventGuiMsgBoxConfirmOnClickBtnCancel() {
  Box* services = box();
  IGuiMgr* gui = services ? services->mGui : nullptr;
  if (!gui) return;
  if (IGuiMsgBoxConfirm* confirm = gui->getMsgBoxConfirm()) confirm->hide();
  // Brings back the notice that eventWindowClose hid to make room for the question.
  if (IGuiWndNotice* notice = gui->getWndNotice()) notice->show();
}

// The close request comes back as eventWindowClose, which asks first.
void CStateGameNew::eventGuiSystemMenuOnClickBtnExit() {
  IStateHost* app = StateHost::get();
  if (!app) return;
  // Clears the flag explicitly, so that the close is asked about even if the flag was set before.
  app->setCloseDirectly(false);
  app->close();
}

// ---- Console and link commands ------------------------------------------------------------

void CStateGameNew::eventGuiConsoleOnCommand(const std::string& line) {
  const std::vector<std::string> words = splitWords(line);
  // A line that is empty or all blanks stops here, which also makes the front() below valid.
  if (words.empty()) return;
  Box* services = box();
  IGuiMgr* gui = services ? services->mGui : nullptr;
  std::string result;
  const std::string& first = words.front();
  if (first == "game") {
    // The qualified name calls this class's version even where a derived state overrides it; the
    // announcement inside it is called unqualified and can still reach an override.
    CStateGameNew::eventLinkCommand(words);
  } else if (first == "net") {
    Frame::stateLine("控制台命令：(网络模块无接口，未派发，未处理)" + line);
  } else if (first == "gui") {
    // The words are passed with the leading "gui" included. This is the only branch that can fill
    // `result`, so the others print nothing on the console.
    if (gui) gui->executeCommand(words, &result);
  } else if (first == "tools") {
    if (services && services->mScene) services->mScene->execToolsCommand(joinWords(words));
  } else if (first == "downloader") {
    Frame::stateLine("控制台命令：(下载模块无接口，未派发，未处理)" + line);
  }
  if (result.empty() || !gui) return;
  // The command's answer is GBK bytes while the console takes wide text.
  if (IGuiConsole* console = gui->getConsole()) console->print(Os::gbkToWide(result));
}

// The announcement goes to this state object, so that the current state's handler shows it.
void CStateGameNew::eventLinkCommand(const std::vector<std::string>& words) {
  // Exactly three words are needed. "game system_announcement hello" shows "hello", but a typed
  // text of two words makes four and is ignored. The first word is not checked here, as the
  // console has already done so.
  if (words.size() == 3 && words[1] == "system_announcement") eventNetSystemAnnouncement(0, words[2]);
}

// ---- Sounds -------------------------------------------------------------------------------

void CStateGameNew::eventPlayBackgroundMusic(bool play) {
  IStateHost* app = StateHost::get();
  Box* services = box();
  if (!app || !app->isSoundEffectOn() || !services || !services->mAv) return;
  if (play)
    services->mAv->playSoundBG(soundPath("bgm.ogg").c_str(), 1, 1, 0.0f, 0.0f);
  else
    services->mAv->stopSoundBG();
}

void CStateGameNew::eventPlaySound(const std::string&, const std::string& file, int, int) {
  IStateHost* app = StateHost::get();
  Box* services = box();
  if (!app || !app->isSoundEffectOn() || !services || !services->mAv) return;
  // Only the file name counts; the sound's name and the two numbers are unused. "ui\click.ogg"
  // becomes "<media root>/Sound/ui/click.ogg". The temporary string behind c_str() lives until the
  // call returns, no longer.
  services->mAv->playSound(soundPath(file).c_str());
}

void CStateGameNew::eventGuiLoginOnPlaySound(const std::string& name, const std::string& file) {
  // Goes through eventPlaySound so that the login window's sounds obey the same setting and folder
  // rule.
  eventPlaySound(name, file, 0, 0);
}

// ---- Forwarding to the network plug-in ----------------------------------------------------

void CStateGameNew::eventGuiRankingListOnRefresh() {
  Box* services = box();
  if (services && services->mNet) services->mNet->getGiftTopList();
}

void CStateGameNew::eventGuiRoomManagerAction17() {
  Box* services = box();
  if (services && services->mNet) services->mNet->showRoomIncome();
}

void CStateGameNew::eventGuiRoomManagerAction16() {
  Box* services = box();
  if (services && services->mNet) services->mNet->getRoomIncome();
}

// ---- Network notices ----------------------------------------------------------------------

void CStateGameNew::eventNetOnLoginElsewhere(int, const std::string&) {
  Box* services = box();
  if (!services || !services->mGui) return;
  IGuiMsgTips* tips = services->mGui->getMsgBoxLoginElsewhere();
  if (!tips) return;
  Gui::_tGuiMsgTipsStatus tip;
  tip.anchor = "FrameRoom";
  tip.text = "有人在别的地方登录了您的帐号";
  tip.caption = "系统提示";
  tip.seconds = 0;
  tip.flags = 289;
  tips->addTipStatus(tip);
}

void CStateGameNew::eventGuiMsgBoxLoginElsewhereOnClickBtnOK() {
  // The change is requested first and does not depend on the network, so the login state is
  // entered even without services. The request stays pending while this handler runs, which is why
  // the box can still be used below.
  setState<CStateLoginNew>();
  Box* services = box();
  if (!services || !services->mNet) return;
  services->mNet->clearRoomData();
  services->mNet->resetData();
}

void CStateGameNew::eventNetOnReceiveSystemNotice(const std::string& text, const int& seconds) {
  Box* services = box();
  if (!services || !services->mGui) return;
  if (IGuiStage* stage = services->mGui->getStage()) stage->showStageNotice(text, seconds);
}

void CStateGameNew::eventNetOnWebToken(const std::string& token) {
  Box* services = box();
  if (services && services->mShop) services->mShop->postSetWebToken(token);
}

void CStateGameNew::eventNetOnGiftStatList1(const std::vector<Net::_tNetGiftStatItem>& list) {
  Box* services = box();
  if (!services || !services->mGui) return;
  // The first list is what the player sent; the second, in the next handler, is what was received.
  // Swapping the two would fill the wrong half of the window.
  if (IGuiGiftStat* stat = services->mGui->getGiftStat()) stat->setSentStat(giftStatLines(services->mShop, list));
}

void CStateGameNew::eventNetOnGiftStatList2(const std::vector<Net::_tNetGiftStatItem>& list) {
  Box* services = box();
  if (!services || !services->mGui) return;
  if (IGuiGiftStat* stat = services->mGui->getGiftStat()) stat->setReceivedStat(giftStatLines(services->mShop, list));
}

// Through the machine's guard, so that a transition it requests runs.
void CStateGameNew::eventGuiMsgBoxSpeakerPaidOnClickBtnOK() {
  GameEvents::raise<GameEvents::eventGuiOpenRechargePage>();
}

// ---- The log uploader ---------------------------------------------------------------------

void CStateGameNew::eventNetUploadLog(const std::string& address, const unsigned short& port) {
  // An empty address or port 0 is dropped without a log line, unlike a malformed address, which is
  // logged.
  if (address.empty() || port == 0) return;
  // The address goes into a ';'-separated line: only a host name or an IP address.
  if (!LogUploader::isServerAddress(address)) {
    Frame::gameLog().error("The log server address is refused: " + address);
    return;
  }
  IStateHost* app = StateHost::get();
  if (!app) return;
  Box* services = box();
  // The user id is 0 when there is no game information; the log is still sent.
  const int userId = services && services->mGameInfo ? services->mGameInfo->getSelfInfo()->idx : 0;
  const CFrameMedia& media = app->media();
  const std::string line =
      LogUploader::commandLine(address, port, userId, Os::wideToGbk(media.get(CFrameMedia::DirProgram)),
                               Os::wideToGbk(media.get(CFrameMedia::DirUserLog)));
  // The program folder is used in two forms: GBK inside the line, and the path from media.path()
  // to find the uploader. The result is not needed, since start() logs its own failure.
  LogUploader::start(media.path(CFrameMedia::DirProgram), line);
}
