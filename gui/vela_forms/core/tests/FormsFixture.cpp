/*
 * Supplies the surroundings GUI cases run in: layouts and small PNG files made in memory, a
 * temporary folder per case, and one CEGUI system shared by the cases of a program. SetUp writes
 * the files first, then makes or reuses the system, points its resource groups at the folder and
 * installs an empty sheet. TearDown drops forms and windows and returns the system to the state
 * recorded when it was made. Changed fonts or schemes are not repaired; the next SetUp notices
 * them and builds a new system. The shared pointer is null before the first case and after a
 * release.
 */
#include "FormsFixture.h"

#include <dirent.h>
#include <unistd.h>
#include <zlib.h>

#include <cstring>
#include <map>
#include <sstream>

#include <CEGUI/RendererModules/Null/Renderer.h>

#include "stagecore/CeguiCompat.h"
#include "vela_forms/core/Root.h"
#include "vela_forms/core/System.h"

namespace formstest {

namespace {

// Works in one pass, so the ampersand of an inserted entity is not escaped again: a<b becomes
// a&lt;b. Apostrophes can stay, because the attributes are written in double quotes.
std::string escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// Writes a window and its children recursively, with properties and user strings ahead of the
// children. Types and property names go out as they are, so they must not contain XML special
// characters. The depth affects just the indentation.
void writeWindow(std::ostringstream& out, const Win& w, int depth) {
  const std::string pad(depth * 2, ' ');
  out << pad << "<Window type=\"" << w.type << "\" name=\"" << escape(w.name) << "\">\n";
  for (auto& p : w.props)
    out << pad << "  <Property name=\"" << p.first << "\" value=\"" << escape(p.second) << "\"/>\n";
  for (auto& u : w.userStrings)
    out << pad << "  <UserString name=\"" << u.first << "\" value=\"" << escape(u.second) << "\"/>\n";
  for (auto& c : w.children) writeWindow(out, c, depth + 1);
  out << pad << "</Window>\n";
}

// Appends the highest byte first, the order PNG uses for its numbers: 258 becomes the bytes 0, 0,
// 1, 2.
void be32(std::string& s, uint32_t v) {
  for (int i = 3; i >= 0; --i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// The length counts the data alone, while the checksum covers the type and the data. The type must
// have four characters, since that many are read. An empty IEND chunk thus takes 12 bytes: length,
// type and checksum.
void pngChunk(std::string& png, const char* type, const std::string& data) {
  be32(png, static_cast<uint32_t>(data.size()));
  std::string body = std::string(type, 4) + data;
  png += body;
  be32(png, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size())));
}

// These looks declare the image properties but leave their state imagery empty, so they store
// names without drawing anything. A property that a layout does not set reads as an empty string.
const char* kLooks = R"(<?xml version="1.0" ?>
<Falagard version="7">
  <WidgetLook name="Lumora/Button3">
    <PropertyDefinition name="NormalImage" initialValue="" type="Image"/>
    <PropertyDefinition name="HoverImage" initialValue="" type="Image"/>
    <PropertyDefinition name="PushedImage" initialValue="" type="Image"/>
    <PropertyDefinition name="DisabledImage" initialValue="" type="Image"/>
    <PropertyDefinition name="NormalImageL" initialValue="" type="Image"/>
    <PropertyDefinition name="NormalImageM" initialValue="" type="Image"/>
    <PropertyDefinition name="NormalImageR" initialValue="" type="Image"/>
    <PropertyDefinition name="HoverImageL" initialValue="" type="Image"/>
    <PropertyDefinition name="HoverImageM" initialValue="" type="Image"/>
    <PropertyDefinition name="HoverImageR" initialValue="" type="Image"/>
    <PropertyDefinition name="PushedImageL" initialValue="" type="Image"/>
    <PropertyDefinition name="PushedImageM" initialValue="" type="Image"/>
    <PropertyDefinition name="PushedImageR" initialValue="" type="Image"/>
    <PropertyDefinition name="DisabledImageL" initialValue="" type="Image"/>
    <PropertyDefinition name="DisabledImageM" initialValue="" type="Image"/>
    <PropertyDefinition name="DisabledImageR" initialValue="" type="Image"/>
    <StateImagery name="Normal"/>
    <StateImagery name="Hover"/>
    <StateImagery name="Pushed"/>
    <StateImagery name="PushedOff"/>
    <StateImagery name="Disabled"/>
  </WidgetLook>
  <WidgetLook name="Lumora/DynamicImage">
    <PropertyDefinition name="Image" initialValue="" type="Image"/>
    <PropertyDefinition name="Image1" initialValue="" type="Image"/>
    <PropertyDefinition name="Image2" initialValue="" type="Image"/>
    <PropertyDefinition name="Image3" initialValue="" type="Image"/>
    <StateImagery name="Enabled"/>
    <StateImagery name="Disabled"/>
  </WidgetLook>
</Falagard>
)";

// The imageset and the looks stand ahead of the mappings that use them. Lumora/ImageButton borrows
// a look from TaharezLook, so that scheme has to be loaded as well.
const char* kScheme = R"(<?xml version="1.0" ?>
<GUIScheme version="5" name="FormsTest">
  <Imageset filename="Skin2.imageset" resourceGroup="test"/>
  <LookNFeel filename="FormsTest.looknfeel" resourceGroup="test"/>
  <WindowRendererSet filename="CEGUICoreWindowRendererSet"/>
  <FalagardMapping windowType="Lumora/Button3" targetType="CEGUI/PushButton" renderer="Core/Button" lookNFeel="Lumora/Button3"/>
  <FalagardMapping windowType="Lumora/DynamicImage" targetType="DefaultWindow" renderer="Core/Default" lookNFeel="Lumora/DynamicImage"/>
  <FalagardMapping windowType="Lumora/ImageButton" targetType="CEGUI/PushButton" renderer="Core/Button" lookNFeel="TaharezLook/ImageButton"/>
</GUIScheme>
)";

// The four images share one pixel and differ in name alone, which is enough because the cases
// compare image names.
const char* kSkin2 = R"(<?xml version="1.0" ?>
<Imageset version="2" name="Skin2" imagefile="Skin2.png" resourceGroup="test" autoScaled="false">
  <Image name="Dot" xPos="0" yPos="0" width="1" height="1"/>
  <Image name="Dot2" xPos="0" yPos="0" width="1" height="1"/>
  <Image name="Dot3" xPos="0" yPos="0" width="1" height="1"/>
  <Image name="Dot4" xPos="0" yPos="0" width="1" height="1"/>
</Imageset>
)";

}  // namespace

std::string layoutXml(const Win& root) {
  std::ostringstream out;
  out << "<?xml version=\"1.0\" ?>\n<GUILayout version=\"4\">\n";
  writeWindow(out, root, 1);
  out << "</GUILayout>\n";
  return out.str();
}

// Turns a position and a size into the left, top, right and bottom edges CEGUI expects, in pixels
// with a scale of 0. For example area(100, 100, 300, 200) gives the edges 100, 100, 400 and 300.
std::string area(float x, float y, float w, float h) {
  std::ostringstream out;
  out << "{{0," << x << "},{0," << y << "},{0," << x + w << "},{0," << y + h << "}}";
  return out.str();
}

// Builds a valid image of the wanted size in one colour. The binary literals are given with their
// lengths, because a zero byte inside would otherwise cut them short.
std::string pngBytes(int width, int height) {
  std::string png("\x89PNG\r\n\x1a\n", 8);
  std::string header;
  be32(header, width);
  be32(header, height);
  header += std::string("\x08\x06\x00\x00\x00", 5);
  pngChunk(png, "IHDR", header);
  std::string raw;
  // PNG puts a filter byte before each row, here 0 for none, and a pixel takes four bytes. A
  // picture of 4 by 2 pixels therefore has 2 * (1 + 16) = 34 raw bytes.
  for (int y = 0; y < height; ++y) {
    raw += '\0';
    for (int x = 0; x < width; ++x) raw += std::string("\xff\x80\x40\xff", 4);
  }
  // The buffer is sized for the worst case, and compress then writes the real size back. Without
  // the resize the chunk would carry unused bytes at its end.
  std::string packed(compressBound(raw.size()), '\0');
  uLongf size = packed.size();
  compress(reinterpret_cast<Bytef*>(&packed[0]), &size, reinterpret_cast<const Bytef*>(raw.data()), raw.size());
  packed.resize(size);
  pngChunk(png, "IDAT", packed);
  pngChunk(png, "IEND", "");
  return png;
}

// Counts the windows of all trees known to the manager, attached to the sheet or not, so a case
// can detect leftovers of a failed load.
size_t windowCount() {
  size_t count = 0;
  for (auto it = CEGUI::WindowManager::getSingleton().getIterator(); !it.isAtEnd(); ++it) ++count;
  return count;
}

// ---- the CEGUI system the cases of one test program share ---------------------------------

namespace {

// The part every case needs and that costs most to make: the system over the null renderer,
// the schemes and their fonts. Made by the first case; a case that destroys or replaces a
// font or scheme has it made anew for the next one.
struct SharedGui {
  // Declared first and so destroyed last. The sets below record what existed right after the
  // schemes were loaded, and the font pointers in them are borrowed from the font manager.
  testsupport::NullGui gui{"vela_forms_cegui.log", 1024, 768};
  std::set<CEGUI::String> schemes;
  std::map<CEGUI::String, std::pair<const CEGUI::Font*, CEGUI::String>> fonts;
  std::set<CEGUI::String> images;
  std::set<CEGUI::String> textures;
  CEGUI::Vector2f cursor;
  float multiClickTimeout = 0;
};
SharedGui* g_sharedGui = nullptr;

// The null renderer's textures by name: it lists them to nobody else.
struct NullTextures : CEGUI::NullRenderer {
  // Naming the protected member through the derived class satisfies the access rule, yet the
  // resulting member pointer belongs to the base. It can therefore be applied to a plain
  // NullRenderer without a cast.
  static std::set<CEGUI::String> names(CEGUI::NullRenderer& renderer) {
    std::set<CEGUI::String> out;
    for (const auto& texture : renderer.*(&NullTextures::d_textures)) out.insert(texture.first);
    return out;
  }
};

std::set<CEGUI::String> schemeNames() {
  std::set<CEGUI::String> out;
  for (auto it = CEGUI::SchemeManager::getSingleton().getIterator(); !it.isAtEnd(); ++it)
    out.insert(it.getCurrentKey());
  return out;
}

// Returns a copy of the names, so a caller may destroy images while it walks through them.
std::set<CEGUI::String> imageNames() {
  std::set<CEGUI::String> out;
  for (auto it = CEGUI::ImageManager::getSingleton().getIterator(); !it.isAtEnd(); ++it) out.insert(it.getCurrentKey());
  return out;
}

// True while the fonts and schemes are those the shared system was made with.
bool sharedGuiIntact(const SharedGui& shared) {
  CEGUI::FontManager& fonts = CEGUI::FontManager::getSingleton();
  for (const auto& font : shared.fonts) {
    // get throws for an unknown name, so a font that a case destroyed has to be caught before it.
    if (!fonts.isDefined(font.first)) return false;
    const CEGUI::Font& now = fonts.get(font.first);
    if (&now != font.second.first || now.getTypeName() != font.second.second) return false;
  }
  return schemeNames() == shared.schemes;
}

// Destroys the windows, images, textures and fonts a case made, and puts back the
// context's state a fresh system starts with.
void cleanSharedGui(SharedGui& shared) {
  CEGUI::GUIContext& context = CEGUI::System::getSingleton().getDefaultGUIContext();
  context.setDefaultTooltipObject(nullptr);
  context.setDefaultTooltipType("");
  context.setModalWindow(nullptr);
  context.setRootWindow(nullptr);
  // Destroying a window moves it to the dead pool; emptying the pool then frees it now instead of
  // at some later moment in the next case.
  CEGUI::WindowManager::getSingleton().destroyAllWindows();
  CEGUI::WindowManager::getSingleton().cleanDeadPool();
  // Presses and releases on nothing: no button or key stays down and no click counts
  // towards a double click.
  for (CEGUI::MouseButton button :
       {CEGUI::LeftButton, CEGUI::RightButton, CEGUI::MiddleButton, CEGUI::X1Button, CEGUI::X2Button}) {
    // The root window is already null, so these events reach no window and raise nothing in a
    // form.
    context.injectMouseButtonDown(button);
    context.injectMouseButtonUp(button);
  }
  for (CEGUI::Key::Scan key : {CEGUI::Key::LeftShift, CEGUI::Key::RightShift, CEGUI::Key::LeftControl,
                               CEGUI::Key::RightControl, CEGUI::Key::LeftAlt, CEGUI::Key::RightAlt})
    context.injectKeyUp(key);
  context.getMouseCursor().setPosition(shared.cursor);
  context.setMouseButtonMultiClickTimeout(shared.multiClickTimeout);
  CEGUI::ImageManager& images = CEGUI::ImageManager::getSingleton();
  for (const CEGUI::String& name : imageNames())
    if (!shared.images.count(name)) images.destroy(name);
  CEGUI::FontManager& fonts = CEGUI::FontManager::getSingleton();
  // The names are collected first, because destroying a font while iterating would invalidate the
  // iterator.
  std::vector<CEGUI::String> extraFonts;
  for (auto it = fonts.getIterator(); !it.isAtEnd(); ++it)
    if (!shared.fonts.count(it.getCurrentKey())) extraFonts.push_back(it.getCurrentKey());
  for (const CEGUI::String& name : extraFonts) fonts.destroy(name);
  CEGUI::NullRenderer& renderer = shared.gui.renderer();
  // The glyph pages the shared fonts fill as they draw stay theirs.
  for (const CEGUI::String& name : NullTextures::names(renderer))
    if (!shared.textures.count(name) && name.find("_auto_glyph_images_") == CEGUI::String::npos)
      renderer.destroyTexture(name);
  const CEGUI::Sizef size(1024, 768);
  // Goes through the system and not just the renderer, so the other parts that depend on the
  // display size hear of it too. This undoes a case that changed the size.
  if (renderer.getDisplaySize() != size) CEGUI::System::getSingleton().notifyDisplaySizeChanged(size);
}

// Google Test takes ownership of the environment and calls this after the last case. The CEGUI
// system is thus gone before static objects are destroyed.
class SharedGuiRelease : public ::testing::Environment {
 public:
  void TearDown() override { releaseSharedGui(); }
};
::testing::Environment* const g_sharedGuiRelease = ::testing::AddGlobalTestEnvironment(new SharedGuiRelease);

}  // namespace

// May be called when nothing exists, as deleting null does nothing. Clearing the pointer is what
// makes the next SetUp build a new system.
void releaseSharedGui() {
  delete g_sharedGui;
  g_sharedGui = nullptr;
}

// A failed ASSERT or FAIL ends this function early, so a derived SetUp must check HasFatalFailure
// before it relies on the sheet.
void GuiFixture::SetUp() {
  createCommonMgr(&m_logs);
  m_dir = std::make_unique<testsupport::TempDir>("vela_forms");
  ASSERT_TRUE(m_dir->ok());
  const std::string gui = VELA_FORMS_ENGINE_GUI;
  // The files have to be in place before the schemes below are read, because FormsTest.scheme
  // names the imageset and the looks, and the imageset names its picture.
  writeFile("Skin2.png", pngBytes(1, 1));
  writeFile("Skin2.imageset", kSkin2);
  writeFile("FormsTest.looknfeel", kLooks);
  writeFile("FormsTest.scheme", kScheme);
  // The staged fonts beside the TrueType file they name.
  for (const char* font : {"simhei10.font", "simhei12.font", "simhei14.font", "simhei16.font", "simhei_chat.font"})
    m_dir->write(std::string("fonts/") + font, testsupport::readFile(gui + "fonts/" + font));
  ::symlink("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", m_dir->file("fonts/wqy-microhei.ttc").c_str());
  // The check is made here and not in TearDown, so a new system is built just when another case
  // needs it. The fresh flag has to be taken afterwards, as a release also leads to a new one.
  if (g_sharedGui && !sharedGuiIntact(*g_sharedGui)) releaseSharedGui();
  const bool fresh = !g_sharedGui;
  if (fresh) g_sharedGui = new SharedGui();
  m_gui = &g_sharedGui->gui;
  m_gui->useDebianData();
  // Set for a reused system as well, because the temporary folder has another path in each case.
  CEGUI::DefaultResourceProvider& rp = m_gui->resources();
  rp.setResourceGroupDirectory("schemes", gui + "schemes/");
  rp.setResourceGroupDirectory("imagesets", gui + "imagesets/");
  rp.setResourceGroupDirectory("looknfeels", gui + "looknfeel/");
  rp.setResourceGroupDirectory("test", m_dir->path() + "/");
  rp.setDefaultResourceGroup("test");
  rp.setResourceGroupDirectory("fontfiles", m_dir->path() + "/fonts/");
  CEGUI::Font::setDefaultResourceGroup("fontfiles");
  if (fresh) {
    try {
      // TaharezLook comes first, since the second scheme maps a window type to one of its looks.
      CEGUI::SchemeManager::getSingleton().createFromFile("TaharezLook.scheme", "schemes");
      CEGUI::SchemeManager::getSingleton().createFromFile("FormsTest.scheme", "test");
    } catch (const CEGUI::Exception& e) {
      releaseSharedGui();
      FAIL() << "scheme: " << e.getMessage();
    }
    SharedGui& shared = *g_sharedGui;
    // Recorded before the case can create anything, so the cleanup can tell shared things from
    // those a case made.
    shared.schemes = schemeNames();
    for (auto it = CEGUI::FontManager::getSingleton().getIterator(); !it.isAtEnd(); ++it)
      shared.fonts[it.getCurrentKey()] = {*it, (*it)->getTypeName()};
    shared.images = imageNames();
    shared.textures = NullTextures::names(shared.gui.renderer());
    shared.cursor = context().getMouseCursor().getPosition();
    shared.multiClickTimeout = context().getMouseButtonMultiClickTimeout();
  } else {
    // The fixture's own "Skin2", whatever the last case put in its place.
    Ci::CeguiCompat::destroyImageset("Skin2");
    try {
      // Reads this case's own file. The names alone would not show that the last case had put
      // other images under Skin2.
      CEGUI::ImageManager::getSingleton().loadImageset("Skin2.imageset", "test");
    } catch (const CEGUI::Exception& e) {
      releaseSharedGui();
      FAIL() << "imageset: " << e.getMessage();
    }
  }
  context().setDefaultFont("simhei10");
  m_sheet = CEGUI::WindowManager::getSingleton().createWindow("DefaultWindow", "Sheet");
  // Scales of 1 with no offsets make the sheet fill the display, so pixel positions of its
  // children equal screen positions.
  m_sheet->setArea(CEGUI::URect(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0), CEGUI::UDim(1, 0), CEGUI::UDim(1, 0)));
  Ci::CeguiCompat::setGuiSheet(m_sheet);
}

// Forms and the modal stack let go of windows before the cleanup destroys them. The logs go
// afterwards, so they can still take messages from the cleanup, and the folder goes last. A SetUp
// that failed may have left no shared system, hence the check.
void GuiFixture::TearDown() {
  Gui::Core::Root::getSingleton()->clear();
  Gui::Core::Root::getSingleton()->detach();
  Gui::Core::System::getSingleton().getModalStack().clear();
  if (g_sharedGui) cleanSharedGui(*g_sharedGui);
  m_gui = nullptr;
  m_sheet = nullptr;
  destroyCommonMgr(&m_logs);
  m_dir.reset();
}

void GuiFixture::writeLayout(const std::string& name, const Win& root) { writeFile(name + ".layout", layoutXml(root)); }

void GuiFixture::writeFile(const std::string& name, const std::string& bytes) { m_dir->write(name, bytes); }

// The folder must end in a slash, as file names are appended directly. Names in skip are given
// without the extension. The ASSERT is possible because this returns void, and it ends just this
// function.
void GuiFixture::writeLayoutsFrom(const std::string& folder, const std::set<std::string>& skip) {
  DIR* d = opendir(folder.c_str());
  ASSERT_NE(d, nullptr) << folder;
  while (dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    // Eight characters is the shortest name with something before the seven of .layout, and the
    // test also keeps the subtraction from wrapping around.
    if (name.size() < 8 || name.compare(name.size() - 7, 7, ".layout") != 0) continue;
    if (skip.count(name.substr(0, name.size() - 7))) continue;
    writeFile(name, testsupport::readFile(folder + name));
  }
  closedir(d);
}

// Returns null when the layout is refused, and then leaves the sheet as it was. Otherwise the
// window hangs under the sheet and is destroyed with the rest in TearDown.
CEGUI::Window* GuiFixture::loadUnderSheet(const std::string& name, const std::string& prefix) {
  CEGUI::Window* window = Ci::CeguiCompat::loadWindowLayout(name + ".layout", prefix);
  if (window) m_sheet->addChild(window);
  return window;
}

CEGUI::GUIContext& GuiFixture::context() const { return CEGUI::System::getSingleton().getDefaultGUIContext(); }

const std::vector<testlog::Line>& GuiFixture::lines() const {
  // The function returns a reference, so the empty answer needs an object that outlives the call.
  static const std::vector<testlog::Line> none;
  return m_logs.mgr ? m_logs.mgr->lines : none;
}

bool GuiFixture::logged(const std::string& piece) const {
  for (const auto& line : lines())
    if (line.text.find(piece) != std::string::npos) return true;
  return false;
}

}  // namespace formstest
