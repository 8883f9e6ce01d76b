// The start-up and release states on the program's frame over a temporary client tree:
// the kit's recording windows, scene, facade and loader from the service makers, the real
// services (recording subclasses where a call is watched), one trace of what is made,
// called and deleted.
#include <cxxabi.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ProgramTree.h"
#include "clientkit/Doubles.h"
#include "clientkit/MediaDoubles.h"
#include "clientkit/StoreDoubles.h"
#include "lumora/features/CAvListener.h"
#include "lumora/features/CFaces.h"
#include "lumora/features/CFontColor.h"
#include "lumora/features/CFriendList.h"
#include "lumora/features/CGameInfo.h"
#include "lumora/features/CGameMenu.h"
#include "lumora/features/CGameSetting.h"
#include "lumora/features/CGiftEffect.h"
#include "lumora/features/CGuiMgr.h"
#include "lumora/features/CPhrase.h"
#include "lumora/features/CPlayerMgr.h"
#include "lumora/features/CRoomManager.h"
#include "lumora/features/CSceneListener.h"
#include "lumora/features/CSpeakerSend.h"
#include "lumora/frame/CMsgCenter.h"
#include "lumora/frame/CTransaction.h"
#include "lumora/frame/FrameHelpers.h"
#include "lumora/main/CFrameApp.h"
#include "lumora/main/ClientMachine.h"
#include "lumora/net/CNetMgr.h"
#include "lumora/states/ServiceMakers.h"
#include "lumora/stores/CShop.h"
#include "lumora/stores/CSongStorage.h"
#include "lumora/stores/CUpdate.h"
#include "support/NullGui.h"
#include "support/TempDir.h"
#include "vela_root/testing/RecordingLog.h"

namespace {

namespace fs = std::filesystem;
typedef std::vector<std::string> Lines;

// One log for the whole test binary, built on first use. The doubles write into it, and so do
// note() and the Watch objects, which have no pointer to the fixture. That puts made, called and
// deleted entries into one sequence. It outlives each case, so SetUp and TearDown both clear it.
kit::CallLog& trace() {
  static kit::CallLog log;
  return log;
}

// The pointer fields of the record that are set.
int setFields() {
  ClientMachine::Machine* machine = ClientMachine::get();
  CStateGameNew::Box* s = machine ? machine->box() : nullptr;
  // -1 keeps a missing machine or record apart from an empty one: a case that expects 0 after the
  // release also proves that the record is still there.
  if (!s) return -1;
  // 37 pointers, listed by hand. A pointer added to the record has to be added here too, or the
  // counts in the trace and the 0 expected after the release say nothing about it. Plain values
  // such as mServerClock stay out, since the release leaves them as they are.
  const void* fields[] = {s->mNetMgr,
                          s->mNet,
                          s->mGuiMgr,
                          s->mGui,
                          s->mScene,
                          s->mSceneListener,
                          s->mAv,
                          s->mAvListener,
                          s->mGameInfo,
                          s->mPlayerMgr,
                          s->mSongStorage,
                          s->mChat,
                          s->mFaces,
                          s->mPhrase,
                          s->mChatSet,
                          s->mSpeaker,
                          s->mSpeakerSet,
                          s->mSpeakerSend,
                          s->mFontColor,
                          s->mFriendList,
                          s->mShop,
                          s->mGameMenu,
                          s->mGameSetting,
                          s->mRoomManager,
                          s->mGiftEffect,
                          s->mTransactionMgr,
                          s->mMsgCenter,
                          s->mStorageDb,
                          s->mPermissionMgr,
                          s->mUpdate,
                          s->mFriendSearch,
                          s->mRoomPlayerSearch,
                          s->mRoomManageSearch,
                          s->mRoomSearch,
                          s->mGreenRoomSearch,
                          s->mMemberManageSearch,
                          s->mMemberCheckSearch};
  int n = 0;
  for (const void* field : fields) n += field != nullptr;
  return n;
}

// Writes an entry that looks like a call, with "new", "delete", "make" or "exit" in the place of
// the interface. traced() then prints it like the doubles' calls: note("new", "CStorageDb", true)
// with three fields set becomes "new.CStorageDb(3)", and without the count the brackets stay
// empty.
void note(const std::string& what, const std::string& name, bool withCount) {
  kit::Call call{what, name, name, {}};
  if (withCount) call.args.push_back(setFields());
  trace().calls.push_back(call);
}

// "kit::RecCChat" and "CChat" both as "CChat".
template <class T>
std::string nameOf() {
  int status = 0;
  // The demangler returns a buffer from malloc, or null when it fails. The raw type name stands in
  // for a null, and free() accepts the null as well.
  char* text = abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status);
  std::string name = text ? text : typeid(T).name();
  std::free(text);
  // "kit::Rec" is 8 characters long, so the rest is the plain class name. Other namespaces stay:
  // the network manager is traced as "Net::CNetMgr", and the expected lists spell it that way.
  if (name.rfind("kit::Rec", 0) == 0) name = name.substr(8);
  return name;
}

// The searches by their record names.
#define STARTUP_SEARCH_NAME(T) \
  template <>                  \
  std::string nameOf<T>() {    \
    return #T;                 \
  }
// These specializations have to stand before the first Watch of a search type. Once the general
// template has been instantiated for a type, specializing it is an error. The text is the macro's
// argument as written, not the demangled type.
STARTUP_SEARCH_NAME(CFriendSearch)
STARTUP_SEARCH_NAME(CRoomPlayerSearch)
STARTUP_SEARCH_NAME(CRoomManageSearch)
STARTUP_SEARCH_NAME(CRoomSearch)
STARTUP_SEARCH_NAME(CGreenRoomSearch)
STARTUP_SEARCH_NAME(CMemberManageSearch)
STARTUP_SEARCH_NAME(CMemberCheckSearch)
#undef STARTUP_SEARCH_NAME

// A service whose making (with the count of fields already set) and deletion are traced.
template <class T>
class Watch : public T {
 public:
  // Hands its arguments on unchanged, so a maker can build the watched class just as it would
  // build the plain one.
  template <class... A>
  explicit Watch(A&&... args) : T(std::forward<A>(args)...) {
    // Runs after T is complete but before the maker has returned, so the state can't have stored
    // the new pointer yet. The count is therefore the number of services set earlier, without this
    // one: the first service reports 0.
    note("new", nameOf<T>(), true);
  }
  // Runs before T's own destructor, so calls traced by that destructor would follow the "delete"
  // entry. The override compiles only if T has a virtual destructor, and that is also what lets a
  // delete through a plain T pointer reach this line.
  ~Watch() override { note("delete", nameOf<T>(), false); }
};

// The frame without an engine: its close requests and its quit are visible.
class StartUpFrame : public CFrameApp {
 public:
  // Starts at the root of the game's states. The fixture's start() then checks that the machine
  // has come to rest in CStateInit.
  void start() { _startMachine(StateMachine::makeAlias<CStateGameNew>()); }
  // Looks at the messages still waiting in the queue, so a case reads it before serveAndQuit()
  // dispatches them.
  size_t closeRequests() const {
    size_t n = 0;
    for (const Posted& p : m_posted) n += p.message == WM_CLOSE;
    return n;
  }
  // Serves the posted messages as the message loop does; true once the loop would end.
  bool serveAndQuit() { return !_dispatchPosted(); }
};

// The services a case looks at once made.
struct Made {
  kit::RecCStorageDb* storageDb = nullptr;
};

// A room below the multi-user room: its exit is traced with the services it still sees.
struct RoomProbe : StateMachine::Link<RoomProbe, CStateRoomHundredNew> {
  // The count shows whether the release lets a room leave while its services are still set. If
  // services were deleted before the exits ran, the number would drop.
  void exit() override { note("exit", "RoomProbe", true); }
};

class StartUpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.ok());
    statetest::writeProgramTree(dir,
                                "<DirConfig Path=\"config\"/><DirUserConfig Path=\"userdata/config\"/>"
                                "<DirGoodsImage Path=\"goods\"/><DirUIConfig Path=\"ui\"/>"
                                "<DirUserSong Path=\"userdata/song\"/><DirUserLog Path=\"userdata/log\"/>",
                                "<FileCfgUILoader Name=\"uiloader.xml\"/><FileStorageDb Name=\"storage.db\"/>"
                                "<FileCfgSongStorage Name=\"songstorage.xml\"/>"
                                "<FileUserCfgSongStorageDb Name=\"song.db\"/><FileUserCfgSong Name=\"songs.xml\"/>"
                                "<FileUserCfgSongEx Name=\"songsex.xml\"/><FileUserCfgGood Name=\"goods.xml\"/>",
                                {"config", "userdata/config", "userdata/song", "userdata/log", "goods", "ui"});
    saved = ServiceMakers::current();
    // The makers are a global setting, so they are swapped before a case builds its frame and put
    // back in TearDown. A case that wants a real maker, as the one with the missing imageset does,
    // overwrites single entries after this point.
    ServiceMakers::current() = recordingMakers();
    // By default the loader starts and is done at once, so one frameUpdate() carries the start-up
    // through to the login state. Cases about slow or failed loads change these answers.
    loader.answer("start", true);
    loader.answer("isLoaded", true);
    trace().clear();
  }
  void TearDown() override {
    // The frame goes first, while the recording makers are installed and the doubles are alive, so
    // whatever its destruction reaches still finds them. The trace is cleared last, which also
    // drops entries written on the way down.
    frame.reset();
    ServiceMakers::current() = saved;
    Frame::setProgramFolderOverride("");
    trace().clear();
  }

  // The "config" and "userdata/config" entries of the tree written in SetUp lie under
  // media/Sonara, so this path and the next have to change along with those entries.
  std::string config() const { return dir.file("media/Sonara/config"); }
  std::string userPartial() const { return dir.file("media/Sonara/userdata/config/user_partial.xml"); }
  // Has to run before the start-up loads its network module. Without it the library is absent and
  // mNet stays null. create_symlink throws if it fails, for instance when the name is already
  // taken.
  void withPlugin() const { fs::create_symlink(STARTUP_PLUGIN, dir.file("bin/release/libroomlink.so")); }

  // The program's makers, each traced; a few make recording subclasses.
  ServiceMakers recordingMakers() {
    // Begins as a copy of the real makers, so a maker that isn't replaced below goes on building
    // the real object without a trace entry.
    ServiceMakers m = ServiceMakers::real();
    kit::CallLog* log = &trace();
    // The loader, scene, window manager and facade are members of the fixture and are handed out
    // by address. Their destroy makers therefore only write a trace entry, and deleting there
    // would free memory that isn't on the heap.
    m.createLoader = [this] {
      note("make", "createLoader", false);
      return &loader;
    };
    m.destroyLoader = [](IGuiResourceLoader*) { note("make", "destroyLoader", false); };
    m.createScene = [this](ISceneListener* listener, Ci::CCoreApp* app) {
      note("make", "createScene", true);
      // Keeps what the start-up passed in, so a case can compare it with the record's scene
      // listener and with the frame.
      sceneArgs = {listener, app};
      return &scene;
    };
    m.destroyScene = [this](ISceneBase*) {
      note("make", "destroyScene", false);
      // The hook runs after the entry is written and while the release waits, which lets a case
      // act at exactly this step. It is empty unless a case sets it, and calling an empty
      // std::function would throw.
      if (onDestroyScene) onDestroyScene();
    };
    m.createGui = [this](Ci::CUiMgr*) {
      note("make", "createGui", true);
      return &gui;
    };
    m.destroyGui = [](IGuiMgr*) { note("make", "destroyGui", false); };
    m.createAv = [this](Av::IAvListener* listener) {
      note("make", "createAv", true);
      avListener = listener;
      return &av;
    };
    m.destroyAv = [this](Av::IAv*) {
      note("make", "destroyAv", false);
      if (onDestroyAv) onDestroyAv();
    };
    // From here on the makers return heap objects that the fixture doesn't own. The release states
    // delete them, which is why the cases that reach the login state end by dispatching
    // eventAppRelease.
    m.permissions = [log] { return new Watch<kit::RecCPermissionManagerEx>(log); };
    m.transactions = [] { return new Watch<CTransactionMgr>(); };
    m.msgCenter = [] { return new Watch<CMsgCenter>(); };
    m.storageDb = [this, log] {
      auto* store = new Watch<kit::RecCStorageDb>(log);
      made.storageDb = store;
      return store;
    };
    m.playerMgr = [](CStorageDb* store) { return new Watch<CPlayerMgr>(store); };
    m.netMgr = [] { return new Watch<Net::CNetMgr>(); };
    m.sceneListener = [] { return new Watch<CSceneListener>(); };
    m.guiMgr = [](ISceneBase* scene, IGuiMgr* gui) { return new Watch<CGuiMgr>(scene, gui); };
    m.gameInfo = [] { return new Watch<CGameInfo>(); };
    m.chat = [log](IGuiMgr* gui, Net::INet* net, CGameInfo* info, CPlayerMgr* players) {
      return new Watch<kit::RecCChat>(log, gui, net, info, players);
    };
    m.avListener = [](IGuiMgr* gui, CChat* chat, CGameInfo* info, Ci::CUiMgr* ui) {
      return new Watch<Av::CAvListener>(gui, chat, info, ui);
    };
    m.faces = [](IGuiMgr* gui) { return new Watch<CFaces>(gui); };
    m.phrase = [](IGuiMgr* gui) { return new Watch<CPhrase>(gui); };
    m.chatSet = [log](IGuiMgr* gui) { return new Watch<kit::RecCChatSet>(log, gui); };
    m.speaker = [log](IGuiMgr* gui, Net::INet* net, CPlayerMgr* players) {
      return new Watch<kit::RecCSpeaker>(log, gui, net, players);
    };
    m.speakerSet = [log](IGuiMgr* gui) { return new Watch<kit::RecCSpeakerSet>(log, gui); };
    m.speakerSend = [](IGuiMgr* gui) { return new Watch<CSpeakerSend>(gui); };
    m.fontColor = [](IGuiMgr* gui) { return new Watch<CFontColor>(gui); };
    m.friendList = [](IGuiMgr* gui) { return new Watch<CFriendList>(gui); };
    m.shop = [](IGuiMgr* gui, Net::INet* net, CChat* chat, CPlayerMgr* players) {
      return new Watch<CShop>(gui, net, chat, players);
    };
    m.gameMenu = [](IGuiMgr* gui, CShop* shop, Net::INet* net, CGameInfo* info, CChat* chat,
                    CPermissionManagerEx* rights,
                    CGuiMgr* adapters) { return new Watch<CGameMenu>(gui, shop, net, info, chat, rights, adapters); };
    m.roomManager = [](IGuiMgr* gui, Net::INet* net, CGameInfo* info, CPermissionManagerEx* rights, CChat* chat,
                       CGuiMgr* adapters) { return new Watch<CRoomManager>(gui, net, info, rights, chat, adapters); };
    m.giftEffect = [](Net::INet* net, IGuiMgr* gui, ISceneBase* scene, CGameInfo* info, CChat* chat, CShop* shop,
                      CChatSet* chatSet) { return new Watch<CGiftEffect>(net, gui, scene, info, chat, shop, chatSet); };
    m.gameSetting = [](Av::IAv* av, IGuiMgr* gui, ISceneBase* scene, CGameInfo* info) {
      return new Watch<CGameSetting>(av, gui, scene, info);
    };
    return m;
  }

  // The frame with its machine in the start-up state.
  ClientMachine::Machine* start() {
    // The new frame is built before the old one is destroyed, so a case that starts more than once
    // resets the frame in between. The result is null unless the machine rests in CStateInit, and
    // the cases assert on that before they go on.
    frame = std::make_unique<StartUpFrame>();
    frame->start();
    ClientMachine::Machine* machine = frame->machine();
    return machine && machine->isCurrent<CStateInit>() ? machine : nullptr;
  }
  // Dispatches to the machine set in ClientMachine. The step of 0.016 shows up again in the trace
  // as the loader's "reserved(0.016)".
  void frameUpdate() { ClientMachine::dispatch(&CStateGameNew::eventFrameUpdate, 0.016f); }
  CStateGameNew::Box* services() const { return frame->machine()->box(); }
  int phase() const {
    // Reads the phase from the machine's own CStateInit object. -1 means that no such object was
    // found, so it can't be mistaken for the phase 1 that a busy loader leaves.
    const auto* state = dynamic_cast<const CStateInit*>(CStateInit::getInstance(*frame->machine()).stateObject());
    return state ? state->phase() : -1;
  }

  // The trace without the calls no case looks at: of the window manager only its paths,
  // its experience table and the listeners of the adapters' login window (1), the friend
  // list (3), the menu (12), the room manager (22) and the sound panel (29).
  Lines traced() const {
    // IGuiMgr and IGuiSystemMenu have their own branches ahead of the general "IGui" test, which
    // would otherwise drop them completely. A call that no branch skips is printed, so calls of
    // the services themselves, such as "CStorageDb.open()", come through.
    Lines out;
    for (const kit::Call& call : trace().calls) {
      if (call.iface == "IGuiMgr") {
        if (call.op == "registerListener") {
          const unsigned short id = call.arg<unsigned short>(0);
          if (id != 1 && id != 3 && id != 12 && id != 22 && id != 29) continue;
          // Prints the window id alone and leaves out the listener's address, which would differ
          // from run to run.
          out.push_back("IGuiMgr.registerListener(" + std::to_string(id) + ")");
          continue;
        }
        if (call.op != "loadExpTable" && call.op != "setFilePaths") continue;
      } else if (call.iface == "IGuiSystemMenu") {
        if (call.op != "setMouseStateTarget" && call.op != "setDragDisabled") continue;
      } else if (call.iface == "IAv") {
        if (call.op != "stopSoundBG") continue;
      } else if (call.iface == "ISceneBase" || call.iface.rfind("IGui", 0) == 0) {
        // The scene and the other windows are dropped here. The loader shares the "IGui" prefix
        // but is kept, because its start and polling are part of the expected order.
        if (call.iface != "IGuiResourceLoader") continue;
      }
      out.push_back(call.iface + "." + call.text());
    }
    return out;
  }
  // Skips what the states trace before the step of interest. If that step never happened the
  // result is empty, so the comparison with the expected list fails and doesn't pass by accident.
  Lines tracedFrom(const std::string& first) const {
    Lines all = traced();
    for (size_t i = 0; i < all.size(); ++i)
      if (all[i] == first) return Lines(all.begin() + static_cast<std::ptrdiff_t>(i), all.end());
    return {};
  }

  testlog::Scope log;
  // The tree belongs to one fixture object, so each case starts with fresh folders and can add
  // files before start().
  testsupport::TempDir dir{"startup"};
  ServiceMakers saved;
  // The doubles take the shared log in their initializers, so their calls land between the makers'
  // entries and one list can check both.
  kit::RecIGuiResourceLoader loader{&trace()};
  kit::RecIGuiMgr gui{&trace()};
  kit::RecISceneBase scene{&trace()};
  kit::RecIAv av{&trace()};
  std::pair<ISceneListener*, Ci::CCoreApp*> sceneArgs{nullptr, nullptr};
  Av::IAvListener* avListener = nullptr;
  std::function<void()> onDestroyScene;
  std::function<void()> onDestroyAv;
  Made made;
  // Declared last, so it would be destroyed before the doubles, whose addresses its services hold,
  // even without the reset in TearDown.
  std::unique_ptr<StartUpFrame> frame;
};

// What the start-up makes and calls with the plug-in missing; with it the counts after
// the bridge are one higher (mNet).
Lines madeInOrder(const std::string& config, const std::string& userPartial, int net) {
  // The counts up to the network manager's 5 don't depend on the plug-in. After it, mNetMgr makes
  // 6, and a loaded plug-in adds mNet to make 7. Each further service adds one, up to 26 or 27
  // before CGameSetting, whose own field brings the total to 27 or 28.
  auto n = [&](int count) { return std::to_string(count); };
  return {
      "make.createLoader()",
      "IGuiResourceLoader.start(" + config.substr(0, config.rfind('/')) + "/ui/uiloader.xml)",
      "IGuiResourceLoader.reserved(0.016)",
      "IGuiResourceLoader.isLoaded()",
      "make.destroyLoader()",
      "new.CPermissionManagerEx(0)",
      "CPermissionManagerEx.load()",
      "new.CTransactionMgr(1)",
      "new.CMsgCenter(2)",
      "new.CStorageDb(3)",
      "CStorageDb.open()",
      "new.CPlayerMgr(4)",
      "new.Net::CNetMgr(5)",
      "new.CSceneListener(" + n(6 + net) + ")",
      "make.createScene(" + n(7 + net) + ")",
      "make.createGui(" + n(8 + net) + ")",
      "new.CGuiMgr(" + n(9 + net) + ")",
      "IGuiMgr.registerListener(1)",
      "IGuiSystemMenu.setMouseStateTarget({})",
      "new.CGameInfo(" + n(10 + net) + ")",
      "new.CChat(" + n(11 + net) + ")",
      "CChat.loadConfig(" + config + ", " + config + "/gui_chat.xml, " + config + "/chat_ani.cfg, " + userPartial + ")",
      "IGuiMgr.loadExpTable(" + config + ")",
      "new.Av::CAvListener(" + n(12 + net) + ")",
      "make.createAv(" + n(13 + net) + ")",
      "new.CFaces(" + n(14 + net) + ")",
      "new.CPhrase(" + n(15 + net) + ")",
      "new.CChatSet(" + n(16 + net) + ")",
      "CChatSet.load(" + userPartial + ")",
      "IGuiMgr.setFilePaths(" + config + ", " + userPartial + ")",
      "new.CSpeaker(" + n(17 + net) + ")",
      "CSpeaker.loadConfig(" + config + ", " + config + "/gui_speaker.xml, " + config + "/chat_ani.cfg, " +
          userPartial + ")",
      "new.CSpeakerSet(" + n(18 + net) + ")",
      "CSpeakerSet.load(" + userPartial + ")",
      "new.CSpeakerSend(" + n(19 + net) + ")",
      "new.CFontColor(" + n(20 + net) + ")",
      "new.CFriendList(" + n(21 + net) + ")",
      "IGuiMgr.registerListener(3)",
      "new.CShop(" + n(22 + net) + ")",
      "new.CGameMenu(" + n(23 + net) + ")",
      "IGuiMgr.registerListener(12)",
      "new.CRoomManager(" + n(24 + net) + ")",
      "IGuiMgr.registerListener(22)",
      "new.CGiftEffect(" + n(25 + net) + ")",
      "new.CGameSetting(" + n(26 + net) + ")",
      "IGuiMgr.registerListener(29)",
      "IGuiSystemMenu.setDragDisabled(false)"};
}

// The names of the files in a folder.
std::set<std::string> filesIn(const std::string& folder) {
  // A set, because directory_iterator promises no order. It doesn't look into subfolders, so a new
  // folder shows by its name but changes inside an existing one don't. A missing folder throws.
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// The release's steps for the services of the start-up, in their order.
const Lines kReleasedInOrder = {
    "delete.CGameSetting()",    "delete.CGiftEffect()",     "delete.CRoomManager()",   "delete.CShop()",
    "delete.CGameMenu()",       "delete.CFriendList()",     "delete.CFontColor()",     "delete.CSpeakerSend()",
    "delete.CSpeakerSet()",     "delete.CSpeaker()",        "delete.CChatSet()",       "delete.CPhrase()",
    "delete.CFaces()",          "delete.CChat()",           "delete.CGameInfo()",      "delete.CGuiMgr()",
    "make.destroyGui()",        "make.destroyScene()",      "delete.CSceneListener()", "make.destroyAv()",
    "delete.Av::CAvListener()", "delete.CPlayerMgr()",      "CStorageDb.close()",      "delete.CStorageDb()",
    "delete.Net::CNetMgr()",    "delete.CTransactionMgr()", "delete.CMsgCenter()",     "delete.CPermissionManagerEx()"};

TEST_F(StartUpTest, ALoaderDoneAtTheFirstFrameLetsTheWholeStartUpRunInThatFrame) {
  withPlugin();
  dir.write("media/Sonara/config/err_msg.ini", "[MSG]\nAUTH_OK=ok\n");
  // Taken before the start-up runs, so the comparison further down shows whether it added or
  // removed anything in the program's configuration folder.
  const std::set<std::string> shipped = filesIn(config());
  ClientMachine::Machine* machine = start();
  ASSERT_NE(machine, nullptr);
  EXPECT_TRUE(log.contains(0, "game  ：CStateInit - entry()"));
  // While this flag is set a close asks no one. It holds until the services exist and is expected
  // to be off once the login state is reached.
  EXPECT_TRUE(frame->isCloseDirectly());
  frameUpdate();
  // Compared before anything else in the case touches the doubles. The list fixes the order as
  // well as the calls, so moving a service in the start-up means moving its line in madeInOrder()
  // and checking the counts around it.
  EXPECT_EQ(traced(), madeInOrder(config(), userPartial(), 1));
  CStateGameNew::Box* s = services();
  ASSERT_NE(s->mNetMgr, nullptr);
  EXPECT_TRUE(s->mNetMgr->isLoaded());
  EXPECT_NE(s->mNet, nullptr);
  EXPECT_EQ(s->mNet, s->mNetMgr->getPlugin());
  // The plug-in was started with a folder of its own under the user's configuration folder,
  // which holds a copy of the shipped texts and has beside it the folders of the plug-in's
  // server-data cache and log; nothing came into the program's configuration folder.
  void* plugin = dlopen(dir.file("bin/release/libroomlink.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
  // RTLD_NOLOAD gives a handle only if the library is already loaded. A non-null result thus
  // proves that the start-up loaded it, and dlsym then reads the folder kept by that same
  // instance, not by a second one.
  ASSERT_NE(plugin, nullptr);
  auto directory = reinterpret_cast<const char* (*)()>(dlsym(plugin, "startUpPluginDirectory"));
  ASSERT_NE(directory, nullptr);
  const std::string pluginRoot = dir.file("media/Sonara/userdata/config/netplugin");
  EXPECT_EQ(std::string(directory()), pluginRoot + "/bin");
  // The RTLD_NOLOAD open took a reference of its own. If it were kept, the library would stay in
  // memory after the release closes its own handle. The folder's text has already been copied into
  // a std::string by then.
  dlclose(plugin);
  // The plug-in keeps "ServerData.db" in "UserData/config" and its log in "UserData/log" of
  // its folder's parent: without them its room groups are never kept.
  EXPECT_TRUE(fs::is_directory(pluginRoot + "/UserData/config"));
  EXPECT_TRUE(fs::is_directory(pluginRoot + "/UserData/log"));
  std::ifstream copied(pluginRoot + "/bin/err_msg.ini");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copied), {}), "[MSG]\nAUTH_OK=ok\n");
  EXPECT_EQ(filesIn(config()), shipped);
  EXPECT_TRUE(log.contains(0, "game  ：网络模块创建完成"));
  // The scene on the frame with its listener, the facade with its listener; the cursor.
  EXPECT_EQ(sceneArgs.first, s->mSceneListener);
  EXPECT_EQ(sceneArgs.second, static_cast<Ci::CCoreApp*>(frame.get()));
  EXPECT_EQ(avListener, s->mAvListener);
  const std::vector<kit::Call> cursor = trace().of("IGuiSystemMenu", "setMouseStateTarget");
  ASSERT_EQ(cursor.size(), 1u);
  // The trace prints this pointer only as "{}", so its value has to be checked here: the menu must
  // write into the frame's own cursor index.
  EXPECT_EQ(cursor[0].arg<int*>(0), frame->cursorIndexAddress());
  EXPECT_EQ(*frame->cursorIndexAddress(), 0);
  // Phase 3: the main window, the flags, and the login state.
  EXPECT_FALSE(frame->isCloseDirectly());
  EXPECT_TRUE(frame->isServicesCreated());
  EXPECT_TRUE(machine->isCurrent<CStateLoginNew>());
  EXPECT_TRUE(log.contains(0, "game  ：CStateInit - exit()"));
  trace().clear();
  // One frame more, now in the login state. An empty trace shows that the start-up's frame handler
  // doesn't run again after the change of state.
  frameUpdate();
  EXPECT_TRUE(traced().empty()) << "the start-up ran again";
  // The plug-in is unloaded by the release; the fields are null again.
  ClientMachine::dispatch(&CStateGameNew::eventAppRelease);
  EXPECT_EQ(setFields(), 0);
}

// The real plug-in opens its server-data cache (the lobby's room groups) where the client's
// folder lets it: in the user's folder, not in the program's.
TEST_F(StartUpTest, TheRealPluginKeepsItsServerDataCacheInTheUsersFolder) {
  // Links the real library under the name the start-up loads, in place of the quiet one. The cache
  // file is made by the plug-in itself, so this case covers what the quiet one can't show.
  fs::create_symlink(REAL_PLUGIN, dir.file("bin/release/libroomlink.so"));
  dir.write("media/Sonara/config/err_msg.ini", "[MSG]\nAUTH_OK=ok\n");
  const std::set<std::string> shipped = filesIn(config());
  ASSERT_NE(start(), nullptr);
  frameUpdate();
  CStateGameNew::Box* s = services();
  ASSERT_NE(s->mNetMgr, nullptr);
  ASSERT_NE(s->mNet, nullptr);
  EXPECT_TRUE(fs::is_regular_file(dir.file("media/Sonara/userdata/config/netplugin/UserData/config/ServerData.db")));
  EXPECT_EQ(filesIn(config()), shipped);
  ClientMachine::dispatch(&CStateGameNew::eventAppRelease);
  EXPECT_EQ(setFields(), 0);
}

TEST_F(StartUpTest, WhileTheLoaderIsBusyEachFrameOnlyStepsIt) {
  ClientMachine::Machine* machine = start();
  ASSERT_NE(machine, nullptr);
  // Not loaded and not failed means still busy. Each of the three frames then steps the loader
  // once and asks once whether it failed, while start stays at one call.
  loader.answer("isLoaded", false);
  for (int i = 0; i < 3; ++i) frameUpdate();
  EXPECT_EQ(trace().count("IGuiResourceLoader", "reserved"), 3u);
  EXPECT_EQ(trace().count("IGuiResourceLoader", "start"), 1u);
  EXPECT_EQ(trace().count("IGuiResourceLoader", "isFailed"), 3u);
  EXPECT_EQ(trace().count("new"), 0u);
  // Nothing may be made before the resources are there, so both the number of "new" entries and
  // the number of set fields stay at zero.
  EXPECT_EQ(setFields(), 0);
  EXPECT_EQ(phase(), 1);
  EXPECT_TRUE(frame->isCloseDirectly());
  loader.answer("isLoaded", true);
  // A single frame is enough after the loader reports that it is done: it destroys the loader,
  // makes the services and changes to the login state.
  frameUpdate();
  EXPECT_EQ(trace().count("make", "destroyLoader"), 1u);
  EXPECT_TRUE(machine->isCurrent<CStateLoginNew>());
}

TEST_F(StartUpTest, WithoutThePluginTheStartUpCompletesAndLeavesTheLobbysServicesUnset) {
  ClientMachine::Machine* machine = start();
  ASSERT_NE(machine, nullptr);
  frameUpdate();
  EXPECT_EQ(traced(), madeInOrder(config(), userPartial(), 0));
  CStateGameNew::Box* s = services();
  ASSERT_NE(s->mNetMgr, nullptr);
  EXPECT_EQ(s->mNet, nullptr);
  EXPECT_TRUE(machine->isCurrent<CStateLoginNew>());
  // What only the lobby states and the lists make.
  const void* unset[] = {s->mSongStorage,      s->mUpdate,     s->mFriendSearch,    s->mRoomPlayerSearch,
                         s->mRoomManageSearch, s->mRoomSearch, s->mGreenRoomSearch, s->mMemberManageSearch,
                         s->mMemberCheckSearch};
  for (const void* field : unset) EXPECT_EQ(field, nullptr);
  EXPECT_EQ(s->mServerClock, 0);
  EXPECT_EQ(s->mOnlineMinutes, 0);
  // 37 listed fields less mNet and the nine in the array above leave 27. The total catches a
  // service that went missing, and the array names the ones that have to be null.
  EXPECT_EQ(setFields(), 27);
  ClientMachine::dispatch(&CStateGameNew::eventAppRelease);
}

TEST_F(StartUpTest, TheCataloguesAndTheChatFilesComeFromTheConfigurationFolder) {
  // The files have to be in place before start(), since the catalogues are read while the services
  // are made. The three lookups below use one index from each file, so a catalogue that wasn't
  // loaded shows as its own failure.
  dir.write("media/Sonara/config/shop_gift.xml",
            "<shopgift><item><index>100007</index><type>1</type><itemname>rose</itemname></item></shopgift>");
  dir.write("media/Sonara/config/shop_gift_prop.xml",
            "<shopgiftprop><item><index>200003</index><title>drum</title></item></shopgiftprop>");
  dir.write("media/Sonara/config/stamp_items.xml",
            "<stamps><character><item><index>300002</index><name>star</name></item></character></stamps>");
  dir.write("media/Sonara/config/gui_speaker.xml",
            "<speaker><Sound><Big name=\"big\" file=\"big.wav\"/><Small name=\"small\" file=\"small.wav\"/>"
            "</Sound></speaker>");
  ASSERT_NE(start(), nullptr);
  frameUpdate();
  CStateGameNew::Box* s = services();
  ASSERT_NE(s->mShop, nullptr);
  EXPECT_NE(s->mShop->findGift(100007), nullptr);
  EXPECT_NE(s->mShop->findGiftProp(200003), nullptr);
  EXPECT_NE(s->mShop->findItem(300002), nullptr);
  // The chat, chat-settings and loudspeaker objects share the user's settings file.
  for (const char* user : {"CChat", "CChatSet", "CSpeaker"}) {
    // Making an object is traced under "new", so this finds only calls made on the object itself.
    // The start-up makes exactly one on each of the three, the one that loads its settings.
    const std::vector<kit::Call> calls = trace().of(user);
    ASSERT_EQ(calls.size(), 1u) << user;
    // Reports a wrong type with the object's name before any_cast on the next line would throw for
    // it.
    EXPECT_EQ(calls[0].args.back().type(), typeid(std::string)) << user;
    EXPECT_EQ(std::any_cast<std::string>(calls[0].args.back()), userPartial()) << user;
  }
  ClientMachine::dispatch(&CStateGameNew::eventAppRelease);
}

// ---- Failed loads --------------------------------------------------------------------------

TEST_F(StartUpTest, ALoadThatFailsEndsTheProgramWithAnErrorAndNoService) {
  const struct {
    const char* what;
    bool started;
    bool failed;
  } cases[] = {{"start refused", false, false}, {"failed while loading", true, true}};
  for (const auto& c : cases) {
    // Both passes share the log, so entries of the first would otherwise add to the counts of the
    // second.
    trace().clear();
    loader.answer("start", c.started);
    // With isLoaded false, the first pass fails through the refused start alone and the second
    // through isFailed. Both must lead to the same end.
    loader.answer("isLoaded", false);
    loader.answer("isFailed", c.failed);
    ClientMachine::Machine* machine = start();
    ASSERT_NE(machine, nullptr) << c.what;
    // Three frames, although one may be enough to notice the failure. The loader's single
    // destruction and the single close request below show that later frames don't handle it a
    // second time.
    for (int i = 0; i < 3; ++i) frameUpdate();
    EXPECT_EQ(trace().count("make", "destroyLoader"), 1u) << c.what;
    EXPECT_EQ(trace().count("new"), 0u) << c.what;
    EXPECT_EQ(setFields(), 0) << c.what;
    EXPECT_EQ(phase(), CStateInit::kFailed) << c.what;
    EXPECT_TRUE(
        log.contains(1, "CStateInit - the window resources did not load: " + dir.file("media/Sonara/ui/uiloader.xml")))
        << c.what;
    EXPECT_EQ(frame->exitCode(), CStateInit::kLoadFailedExit) << c.what;
    EXPECT_EQ(frame->closeRequests(), 1u) << c.what;
    // The close asks no one: the flag is still set.
    EXPECT_TRUE(frame->serveAndQuit()) << c.what;
    EXPECT_TRUE(machine->isCurrent<CStateInit>()) << c.what;
    // start() builds the next frame before it lets go of the old one, so without this two frames
    // would exist at once in the second pass.
    frame.reset();
  }
}

TEST_F(StartUpTest, ALoaderListNamingAMissingImagesetEndsTheProgram) {
  // The real loader needs a running CEGUI. This local is gone when the case ends, before TearDown,
  // which is why the frame is reset by hand on the last line.
  testsupport::NullGui cegui("startup_cegui.log");
  dir.write("media/Sonara/ui/uiloader.xml",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><GUILoader><Pack CEGUI::String=\"P\">"
            "<Imageset CEGUI::String=\"Gone\" Filename=\"Gone.imageset\"/></Pack></GUILoader>");
  // Both makers have to be swapped together. The recording destroyer would not free a real loader,
  // and the real one must not be given the fixture's member.
  ServiceMakers::current().createLoader = ServiceMakers::real().createLoader;
  ServiceMakers::current().destroyLoader = ServiceMakers::real().destroyLoader;
  ASSERT_NE(start(), nullptr);
  // The real loader needs time, so the loop runs frames until the phase reaches kDone or beyond.
  // It gives up after 2000 rounds of at least 2 ms each, so a load that hangs fails the checks
  // after some 4 seconds or more and doesn't block the run.
  for (int i = 0; i < 2000 && phase() < CStateInit::kDone; ++i) {
    frameUpdate();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(phase(), CStateInit::kFailed);
  EXPECT_TRUE(log.contains(1, "the window resources did not load: " + dir.file("media/Sonara/ui/uiloader.xml")));
  EXPECT_EQ(trace().count("new"), 0u);
  EXPECT_EQ(frame->exitCode(), CStateInit::kLoadFailedExit);
  EXPECT_TRUE(frame->serveAndQuit());
  frame.reset();
}

// ---- The release ---------------------------------------------------------------------------

TEST_F(StartUpTest, TheReleaseFromTheLoginStateRunsItsStepsInOrderAndClearsEveryField) {
  ClientMachine::Machine* machine = start();
  ASSERT_NE(machine, nullptr);
  frameUpdate();
  ASSERT_TRUE(machine->isCurrent<CStateLoginNew>());
  // Drops the start-up's entries, so what follows belongs to the release.
  trace().clear();
  frame->config().bOpenSoundEffect = true;
  ClientMachine::dispatch(&CStateGameNew::eventAppRelease);
  EXPECT_TRUE(machine->isCurrent<CStateReleaseNew>());
  EXPECT_TRUE(log.contains(0, "game  ：CStateRelease - entry()"));
  EXPECT_TRUE(log.contains(0, "game  ：CStateRelease - init()"));
  // The background music stops first, while the facade is there.
  Lines expected = kReleasedInOrder;
  expected.insert(expected.begin(), "IAv.stopSoundBG()");
  // Starts at the music's stop because leaving the login state may trace calls of its own first.
  // From there to the end the list must match exactly, so an extra step fails as well.
  EXPECT_EQ(tracedFrom("IAv.stopSoundBG()"), expected);
  EXPECT_EQ(setFields(), 0);
}

TEST_F(StartUpTest, TheReleaseFromARoomRunsTheRoomsExitsFirstAndReleasesTheLobbysServicesToo) {
  ClientMachine::Machine* machine = start();
  ASSERT_NE(machine, nullptr);
  frameUpdate();
  CStateGameNew::Box* s = services();
  // What the lobby, the lists and the room made.
  s->mSongStorage = new Watch<CSongStorage>(s->mGui, s->mNet, s->mGameInfo, s->mChat);
  // Not a Watch, so its deletion never shows in the trace. That it is released at all is seen only
  // in setFields() coming back to 0.
  s->mUpdate = new CUpdate(s->mGui, s->mPermissionMgr, s->mSongStorage, s->mStorageDb, s->mShop);
  s->mFriendSearch = new Watch<CFriendSearch>();
  s->mRoomPlayerSearch = new Watch<CRoomPlayerSearch>();
  s->mRoomManageSearch = new Watch<CRoomManageSearch>();
  s->mRoomSearch = new Watch<CRoomSearch>();
  s->mGreenRoomSearch = new Watch<CGreenRoomSearch>();
  s->mMemberManageSearch = new Watch<CMemberManageSearch>();
  s->mMemberCheckSearch = new Watch<CMemberCheckSearch>();
  // Two values that aren't pointers, given numbers other than zero so that the checks at the end
  // can tell "left alone" from "reset".
  s->mServerClock = 1234;
  s->mOnlineMinutes = 5;
  machine->start(StateMachine::makeAlias<RoomProbe>());
  ASSERT_TRUE(machine->isCurrent<RoomProbe>());
  // Drops the entries from making the extra services and from the change into the room.
  trace().clear();
  ClientMachine::dispatch(&CStateGameNew::eventAppRelease);
  // 36 is the 27 services of a start-up without the plug-in plus the nine made above, so the room
  // leaves before the first deletion. The setting object goes next, and five of the searches
  // follow it.
  Lines expected = {"exit.RoomProbe(36)",        "delete.CGameSetting()",      "delete.CRoomSearch()",
                    "delete.CGreenRoomSearch()", "delete.CRoomPlayerSearch()", "delete.CRoomManageSearch()",
                    "delete.CFriendSearch()"};
  Lines rest = kReleasedInOrder;
  // CGameSetting already stands ahead of the searches in the list above, so it is taken out of the
  // common order before the two are joined.
  rest.erase(rest.begin());
  expected.insert(expected.end(), rest.begin(), rest.end());
  // The song storage was built on the window manager, the chat and the game information. Its place
  // is after the last two and directly before the adapters.
  expected.insert(std::find(expected.begin(), expected.end(), "delete.CGuiMgr()"), "delete.CSongStorage()");
  expected.push_back("delete.CMemberManageSearch()");
  expected.push_back("delete.CMemberCheckSearch()");
  // Keeps only exits, deletions, destroy makers and the store's close. Entering and leaving a room
  // calls other things on the doubles, and this case makes no claim about them.
  Lines got;
  for (const std::string& line : traced())
    if (line.rfind("delete.", 0) == 0 || line.rfind("exit.", 0) == 0 || line.rfind("make.destroy", 0) == 0 ||
        line == "CStorageDb.close()")
      got.push_back(line);
  EXPECT_EQ(got, expected);
  EXPECT_EQ(setFields(), 0);
  EXPECT_EQ(s->mServerClock, 1234);
  EXPECT_EQ(s->mOnlineMinutes, 5);
}

// The transport's thread reports received sequences until the facade goes, after the game
// information: the listener must let go of it first.
TEST_F(StartUpTest, SequencesArrivingDuringTheReleaseNeverReachTheDeletedGameInformation) {
  ClientMachine::Machine* machine = start();
  ASSERT_NE(machine, nullptr);
  frameUpdate();
  // Fetched before the release, which sets the field to null. The thread needs the object itself
  // up to the moment the facade goes.
  Av::CAvListener* listener = services()->mAvListener;
  ASSERT_NE(listener, nullptr);
  std::atomic<bool> run{true};
  std::atomic<int> calls{0};
  std::thread transport([&] {
    for (int sequence = 1; run.load(); ++sequence) {
      listener->onRecvSequence(sequence);
      ++calls;
    }
  });
  // Between the game information's step and the facade's, the thread keeps calling.
  onDestroyScene = [&] {
    // At this step the game information is deleted and the listener still exists, which is the
    // span the case is about. It waits for 200 more calls, but for no more than 5000 sleeps of 100
    // microseconds or longer, so a starved thread can't hang the release.
    const int seen = calls.load();
    for (int i = 0; i < 5000 && calls.load() < seen + 200; ++i)
      std::this_thread::sleep_for(std::chrono::microseconds(100));
  };
  onDestroyAv = [&] {
    // The listener is deleted right after the facade, so the thread has to be stopped and joined
    // here. Both hooks hold references to locals of this case and must not be called after it
    // returns.
    run = false;
    transport.join();
  };
  ClientMachine::dispatch(&CStateGameNew::eventAppRelease);
  // Covers a release that never reached the facade's step. Destroying a std::thread that is still
  // joinable ends the whole program, which would hide the real failure.
  if (transport.joinable()) {
    run = false;
    transport.join();
  }
  // Guards against an empty pass: with few calls the thread hardly ran and the case has shown
  // nothing. No expectation looks at the deleted object itself, so a late access would show as a
  // crash or in a memory checker.
  EXPECT_GT(calls.load(), 200);
  EXPECT_EQ(setFields(), 0);
}

}  // namespace
