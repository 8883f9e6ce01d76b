#include "FormsFixture.h"

#include <dirent.h>
#include <unistd.h>
#include <zlib.h>

#include <cstring>
#include <sstream>

#include "stagecore/CeguiCompat.h"
#include "vela_forms/core/Root.h"
#include "vela_forms/core/System.h"

namespace formstest {

namespace {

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

void be32(std::string& s, uint32_t v) {
  for (int i = 3; i >= 0; --i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

void pngChunk(std::string& png, const char* type, const std::string& data) {
  be32(png, static_cast<uint32_t>(data.size()));
  std::string body = std::string(type, 4) + data;
  png += body;
  be32(png, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size())));
}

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

std::string area(float x, float y, float w, float h) {
  std::ostringstream out;
  out << "{{0," << x << "},{0," << y << "},{0," << x + w << "},{0," << y + h << "}}";
  return out.str();
}

std::string pngBytes(int width, int height) {
  std::string png("\x89PNG\r\n\x1a\n", 8);
  std::string header;
  be32(header, width);
  be32(header, height);
  header += std::string("\x08\x06\x00\x00\x00", 5);
  pngChunk(png, "IHDR", header);
  std::string raw;
  for (int y = 0; y < height; ++y) {
    raw += '\0';
    for (int x = 0; x < width; ++x) raw += std::string("\xff\x80\x40\xff", 4);
  }
  std::string packed(compressBound(raw.size()), '\0');
  uLongf size = packed.size();
  compress(reinterpret_cast<Bytef*>(&packed[0]), &size, reinterpret_cast<const Bytef*>(raw.data()), raw.size());
  packed.resize(size);
  pngChunk(png, "IDAT", packed);
  pngChunk(png, "IEND", "");
  return png;
}

size_t windowCount() {
  size_t count = 0;
  for (auto it = CEGUI::WindowManager::getSingleton().getIterator(); !it.isAtEnd(); ++it) ++count;
  return count;
}

void GuiFixture::SetUp() {
  createCommonMgr(&m_logs);
  m_dir = std::make_unique<testsupport::TempDir>("vela_forms");
  ASSERT_TRUE(m_dir->ok());
  m_gui = std::make_unique<testsupport::NullGui>("vela_forms_cegui.log", 1024, 768);
  m_gui->useDebianData();
  CEGUI::DefaultResourceProvider& rp = m_gui->resources();
  const std::string gui = VELA_FORMS_ENGINE_GUI;
  rp.setResourceGroupDirectory("schemes", gui + "schemes/");
  rp.setResourceGroupDirectory("imagesets", gui + "imagesets/");
  rp.setResourceGroupDirectory("looknfeels", gui + "looknfeel/");
  rp.setResourceGroupDirectory("test", m_dir->path() + "/");
  rp.setDefaultResourceGroup("test");
  writeFile("Skin2.png", pngBytes(1, 1));
  writeFile("Skin2.imageset", kSkin2);
  writeFile("FormsTest.looknfeel", kLooks);
  writeFile("FormsTest.scheme", kScheme);
  // The staged fonts beside the TrueType file they name.
  for (const char* font : {"simhei10.font", "simhei12.font", "simhei14.font", "simhei16.font", "simhei_chat.font"})
    m_dir->write(std::string("fonts/") + font, testsupport::readFile(gui + "fonts/" + font));
  ::symlink("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", m_dir->file("fonts/wqy-microhei.ttc").c_str());
  rp.setResourceGroupDirectory("fontfiles", m_dir->path() + "/fonts/");
  CEGUI::Font::setDefaultResourceGroup("fontfiles");
  try {
    CEGUI::SchemeManager::getSingleton().createFromFile("TaharezLook.scheme", "schemes");
    CEGUI::SchemeManager::getSingleton().createFromFile("FormsTest.scheme", "test");
  } catch (const CEGUI::Exception& e) {
    FAIL() << "scheme: " << e.getMessage();
  }
  context().setDefaultFont("simhei10");
  m_sheet = CEGUI::WindowManager::getSingleton().createWindow("DefaultWindow", "Sheet");
  m_sheet->setArea(CEGUI::URect(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0), CEGUI::UDim(1, 0), CEGUI::UDim(1, 0)));
  Ci::CeguiCompat::setGuiSheet(m_sheet);
}

void GuiFixture::TearDown() {
  Gui::Core::Root::getSingleton()->clear();
  Gui::Core::Root::getSingleton()->detach();
  Gui::Core::System::getSingleton().getModalStack().clear();
  m_gui.reset();
  destroyCommonMgr(&m_logs);
  m_dir.reset();
}

void GuiFixture::writeLayout(const std::string& name, const Win& root) { writeFile(name + ".layout", layoutXml(root)); }

void GuiFixture::writeFile(const std::string& name, const std::string& bytes) { m_dir->write(name, bytes); }

void GuiFixture::writeLayoutsFrom(const std::string& folder, const std::set<std::string>& skip) {
  DIR* d = opendir(folder.c_str());
  ASSERT_NE(d, nullptr) << folder;
  while (dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name.size() < 8 || name.compare(name.size() - 7, 7, ".layout") != 0) continue;
    if (skip.count(name.substr(0, name.size() - 7))) continue;
    writeFile(name, testsupport::readFile(folder + name));
  }
  closedir(d);
}

CEGUI::Window* GuiFixture::loadUnderSheet(const std::string& name, const std::string& prefix) {
  CEGUI::Window* window = Ci::CeguiCompat::loadWindowLayout(name + ".layout", prefix);
  if (window) m_sheet->addChild(window);
  return window;
}

CEGUI::GUIContext& GuiFixture::context() const { return CEGUI::System::getSingleton().getDefaultGUIContext(); }

const std::vector<testlog::Line>& GuiFixture::lines() const {
  static const std::vector<testlog::Line> none;
  return m_logs.mgr ? m_logs.mgr->lines : none;
}

bool GuiFixture::logged(const std::string& piece) const {
  for (const auto& line : lines())
    if (line.text.find(piece) != std::string::npos) return true;
  return false;
}

}  // namespace formstest
