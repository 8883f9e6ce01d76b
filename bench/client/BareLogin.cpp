/*
 * Shows the client's login, lobby and room layouts with only OGRE and CEGUI, at the frame rate
 * named in the stage's configuration. Set-up runs in a fixed order: OGRE's root and window, the
 * resource groups, CEGUI on that window, the looks and schemes, then the login layouts. A loop
 * then draws frames until SIGTERM, and SIGUSR1 moves it on by one screen. The signal handlers only
 * change two atomics, which the loop reads once a frame.
 */
#include "BareLogin.h"

#include <signal.h>
#include <unistd.h>

#include <CEGUI/CEGUI.h>
#include <CEGUI/RendererModules/Ogre/Renderer.h>
#include <CEGUI/falagard/XMLHandler.h>
#include <OgreConfigFile.h>
#include <OgreRenderWindow.h>
#include <OgreResourceGroupManager.h>
#include <OgreRoot.h>
#include <OgreViewport.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <thread>
#include <vector>

namespace clientbench {

// The order matters: the first layout that loads becomes the root sheet and the later ones its
// children. Those marked false are loaded but hidden, so they still take memory.
const LoginLayout kLoginLayouts[] = {
    {"UIRoot", true},          {"UIModalRoot", true},         {"FrameLogin", true},
    {"FormLoginPanel", true},  {"FormSystemMenuPanel", true}, {"FormMsgTipsPanel", false},
    {"FormMsgBoxPanel", false}};
const int kLoginLayoutCount = int(sizeof kLoginLayouts / sizeof kLoginLayouts[0]);
// The lobby's and the room's frame windows, as the client switches to them; each frame
// itself is a backdrop behind the sheet's other windows.
const char* const kLobbyLayouts[] = {"FrameLobby", "FormLobbyAvatarPanel", "FormLobbyControlPanel",
                                     "FormLobbyMessagePanel", "FormRoomlistPanel"};
const char* const kRoomLayouts[] = {"FrameRoom",        "FormStagePanel",      "FormRoomControlPanel",
                                    "FormMessagePanel", "FormGiftsPanel",      "FormPlayerVideoPanel",
                                    "FormSpeakerPanel", "FormMasterVideoPanel"};

namespace {

const int kWidth = 1024, kHeight = 768;

std::atomic<bool> g_stop{false};
// Counts the screen changes asked for; the loop compares it with the number it has carried out.
std::atomic<int> g_screen{0};

void onTerm(int) { g_stop = true; }
void onNext(int) { ++g_screen; }

// Returns null when CEGUI refuses the layout, and the callers skip it, so one bad layout does not
// end the run.
CEGUI::Window* loadLayout(const char* name) {
  try {
    return CEGUI::WindowManager::getSingleton().loadLayoutFromFile(std::string(name) + ".layout");
  } catch (const CEGUI::Exception& e) {
    std::fprintf(stderr, "bare: layout %s not loaded: %s\n", name, e.getMessage().c_str());
    return nullptr;
  }
}

// A file that cannot be opened gives an empty string, which the callers treat like a file without
// matching entries.
std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The frame limit of the tree's configuration, 30 when it names none.
int frameLimit(const std::string& config) {
  std::smatch m;
  // Kept in a variable because the match refers into this text and is read after the search.
  const std::string text = readAll(config);
  // A limit of 0 also falls back to 30; the frame period is later computed by dividing by this
  // value.
  if (std::regex_search(text, m, std::regex(R"re(<FrameLimit\s+Frame="([0-9]+)")re")) && std::stoi(m[1]) > 0)
    return std::stoi(m[1]);
  return 30;
}

// The loader list's window resources, in its order: imagesets, looks and schemes.
void loadPacks(const std::string& list) {
  const std::string text = readAll(list);
  // The first group gives the kind of resource and the second its file name, whatever attributes
  // stand between them.
  const std::regex entry(R"re(<(Imageset|LookNFeel|Scheme)\s[^>]*Filename="([^"]+)")re");
  for (std::sregex_iterator it(text.begin(), text.end(), entry), end; it != end; ++it) {
    const std::string kind = (*it)[1], file = (*it)[2];
    // Caught for each entry, so a resource that fails is reported and the rest of the list still
    // loads.
    try {
      if (kind == "Scheme")
        CEGUI::SchemeManager::getSingleton().createFromFile(file, "", CEGUI::XREA_RETURN);
      else if (kind == "LookNFeel") {
        // As the client's loader reads a look file: the look handler over the system's parser.
        CEGUI::Falagard_xmlHandler handler(&CEGUI::WidgetLookManager::getSingleton());
        CEGUI::System::getSingleton().getXMLParser()->parseXMLFile(handler, file, "Falagard.xsd",
                                                                   CEGUI::WidgetLookManager::getDefaultResourceGroup());
      } else
        CEGUI::ImageManager::getSingleton().loadImageset(file);
    } catch (const CEGUI::Exception& e) {
      std::fprintf(stderr, "bare: %s not loaded: %s\n", file.c_str(), e.getMessage().c_str());
    }
  }
}

// The windows of the screen before go (but the sheet's own), the next screen's come.
template <size_t N>
void showScreen(CEGUI::Window* sheet, std::vector<CEGUI::Window*>& shown, const char* const (&layouts)[N],
                const char* name) {
  // Destroying a layout's top window takes its children along and detaches it from the sheet, so
  // the pointers kept in shown must be dropped at once.
  for (CEGUI::Window* gone : shown) CEGUI::WindowManager::getSingleton().destroyWindow(gone);
  shown.clear();
  for (size_t i = 0; i < N; ++i)
    if (CEGUI::Window* layout = loadLayout(layouts[i])) {
      sheet->addChild(layout);
      // The first name in each list is the frame, which must lie behind the windows added after it
      // and those already on the sheet.
      if (i == 0) layout->moveToBack();
      shown.push_back(layout);
    }
  std::printf("bare: %s layouts shown (%zu windows on the sheet)\n", name, sheet->getChildCount());
  std::fflush(stdout);
}

}  // namespace

int runBareLogin(const std::string& stage, const std::string& logFolder) {
  signal(SIGTERM, onTerm);
  signal(SIGUSR1, onNext);
  if (chdir((stage + "/bin/release").c_str()) != 0) return 1;
  const std::string config = stage + "/media/Sonara/config/";
  const int fps = frameLimit(config + "config.xml");
  // OGRE may write its settings back: a copy of them in the log folder.
  std::ofstream(logFolder + "/ogre.cfg") << readAll(config + "ogre.cfg");
  std::unique_ptr<Ogre::Root> root(
      new Ogre::Root(config + "plugins.cfg", logFolder + "/ogre.cfg", logFolder + "/bare-ogre.log"));
  // Reads the copied ogre.cfg. The temporary stream that wrote it was closed at the end of its
  // statement, so the file is complete by now.
  if (!root->restoreConfig()) return 1;
  // False keeps OGRE from opening a window of its own; the next lines create one with a fixed size
  // and position.
  root->initialise(false);
  Ogre::NameValuePairList params;
  params["left"] = "0";
  params["top"] = "0";
  Ogre::RenderWindow* window = root->createRenderWindow("bare", kWidth, kHeight, false, &params);
  Ogre::Viewport* viewport = window->addViewport(nullptr);
  Ogre::ConfigFile resources;
  resources.load(config + "resources.cfg", "\t:=", true);
  Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
  // The section name is the resource group, the key the type of location and the value its path.
  for (const auto& section : resources.getSettingsBySection())
    for (const auto& setting : section.second) groups.addResourceLocation(setting.second, setting.first, section.first);
  // The groups the client initialises before its first screen.
  for (const char* group : {"Ogre", "Cegui", "Sound", "Movie", Ogre::RGN_DEFAULT})
    if (groups.resourceGroupExists(group)) groups.initialiseResourceGroup(group);

  // Needs the render window, and comes after the groups are initialised so that CEGUI can find its
  // files in them.
  CEGUI::OgreRenderer& renderer = CEGUI::OgreRenderer::bootstrapSystem(*window);
  renderer.setFrameControlExecutionEnabled(true);
  CEGUI::System::getSingleton().getResourceProvider()->setDefaultResourceGroup("Cegui");
  // Has to run before the first layout, since the layouts' window types come from these schemes
  // and looks.
  loadPacks(stage + "/media/Sonara/ui/uiloader.xml");
  CEGUI::Window* sheet = nullptr;
  std::vector<CEGUI::Window*> shown;  // the login screen's own windows
  for (int i = 0; i < kLoginLayoutCount; ++i) {
    CEGUI::Window* layout = loadLayout(kLoginLayouts[i].name);
    if (!layout) continue;
    if (!sheet)
      sheet = layout;
    else
      sheet->addChild(layout);
    layout->setVisible(kLoginLayouts[i].shown);
    // Only these two leave with the login screen; the sheet and the other layouts stay for the
    // lobby and the room.
    if (std::strcmp(kLoginLayouts[i].name, "FrameLogin") == 0 ||
        std::strcmp(kLoginLayouts[i].name, "FormLoginPanel") == 0)
      shown.push_back(layout);
  }
  if (sheet) CEGUI::System::getSingleton().getDefaultGUIContext().setRootWindow(sheet);
  std::printf("bare: login layouts shown at %d frames a second\n", fps);
  std::fflush(stdout);

  // Frames at the limit: each waits for its slot, as the client's pacing timer does.
  const auto period = std::chrono::microseconds(1000000 / fps);
  // The time the next frame is due. At 30 frames a second the period is 33333 microseconds.
  auto next = std::chrono::steady_clock::now();
  auto last = next;
  int screen = 0;
  while (!g_stop) {
    // One step a frame: two quick signals show the lobby in one frame and the room in the next.
    // After the room, further signals change nothing.
    if (sheet && screen < g_screen && screen < 2) {
      ++screen;
      if (screen == 1)
        showScreen(sheet, shown, kLobbyLayouts, "lobby");
      else
        showScreen(sheet, shown, kRoomLayouts, "room");
    }
    const auto now = std::chrono::steady_clock::now();
    const float elapsed = std::chrono::duration<float>(now - last).count();
    last = now;
    // CEGUI takes time in two places: the system steps the animations, the GUI context updates its
    // windows.
    CEGUI::System::getSingleton().injectTimePulse(elapsed);
    CEGUI::System::getSingleton().getDefaultGUIContext().injectTimePulse(elapsed);
    // The clear below acts on the active viewport, so it has to be set first.
    root->getRenderSystem()->_setViewport(viewport);
    root->getRenderSystem()->clearFrameBuffer(Ogre::FBT_COLOUR | Ogre::FBT_DEPTH, Ogre::ColourValue::Black);
    root->renderOneFrame();
    // Added to the planned time instead of the current one, so small delays do not add up. A frame
    // that overruns its slot restarts the plan from now: after 50 ms at 30 frames a second the
    // next frame starts at once, without a burst to catch up.
    next += period;
    const auto after = std::chrono::steady_clock::now();
    if (next < after)
      next = after;
    else
      std::this_thread::sleep_until(next);
  }
  // CEGUI's renderer holds OGRE objects, so it must go before the root.
  CEGUI::OgreRenderer::destroySystem();
  root.reset();
  return 0;
}

}  // namespace clientbench
