/*
 * Builds the small "Skin2" and registers the window factories that tests of the singing windows
 * run on, and turns draw lists into values that are easy to compare. SetUp asks the virtual skin()
 * for the image sizes, writes them as an imageset with one shared picture, loads it and then adds
 * the factories, after which windows can be created by type name. TearDown goes the other way:
 * windows first, factories next, the base GUI last. The factories are shared by all tests of a
 * program and are only added and removed around each one.
 */
#include "SingFixture.h"

#include <sstream>

#include "stagecore/CeguiCompat.h"
#include "vela_forms/core/GuiParticles.h"
#include "vela_forms/core/GuiWndLyric.h"
#include "vela_forms/core/GuiWndNotice.h"
#include "vela_forms/core/GuiWndWave.h"

namespace formstest {

namespace {
Gui::CGuiWndWaveFactory g_wave;
Gui::CGuiWndLyricFactory g_lyric;
Gui::CSongBeginFactory g_begin;
Gui::CGuiWaveEffectFactory g_effect;
CGuiRenderFactory g_render;
Gui::CGuiWndNoticeFactory g_notice;
Gui::CGuiWndStageNoticeFactory g_ticker;
// The factory manager keeps these pointers while the types are registered, so the objects need
// static lifetime.
CEGUI::WindowFactory* const kFactories[] = {&g_wave, &g_lyric, &g_begin, &g_effect, &g_render, &g_notice, &g_ticker};
}  // namespace

const std::vector<SkinImage>& fullSkin() {
  static const std::vector<SkinImage> skin = [] {
    std::vector<SkinImage> s = {
        {"ImageWaveLeft0", 6, 11}, {"ImageWaveMiddle0", 4, 12},    {"ImageWaveRight0", 6, 11},
        {"ImageWaveLeft1", 5, 13}, {"ImageWaveMiddle1", 3, 14},    {"ImageWaveRight1", 5, 13},
        {"ImageWaveLeft2", 6, 10}, {"ImageWaveMiddle2", 3, 9},     {"ImageWaveRight2", 6, 10},
        {"ImageWaveLeft3", 6, 8},  {"ImageWaveMiddle3", 3, 6},     {"ImageWaveRight3", 6, 8},
        {"ImageSongTime", 4, 7},   {"ImageSongCursor", 3, 20},     {"ImageSentenceLine", 2, 30},
        {"ImageCursorRed", 9, 9},  {"ImageCursorPrimary", 10, 10}, {"ImageCursorGreen", 11, 11},
        {"ImageWaveMove", 7, 9},   {"ImageLyricCursor", 12, 18},   {"ImageSongWord", 30, 20},
        {"Vela1", 14, 12},
    };
    static const char* const vela[13] = {
        "ImageEffectVela1",  "ImageEffectVela2",  "ImageEffectVela3", "ImageEffectVela4", "ImageEffectVela5",
        "ImageEffectVela6",  "ImageEffectVela7",  "ImageEffectVela8", "ImageEffectVela9", "ImageEffectVela10",
        "ImageEffectVela11", "ImageEffectVela12", "ImageEffectVela13"};
    for (const char* v : vela) s.push_back({v, 20, 16});
    static const char* const grades[10] = {"Grade0", "Grade1", "Grade2", "Grade3", "Grade4",
                                           "Grade5", "Grade6", "Grade7", "Grade8", "Grade9"};
    // Each digit has its own width, from 10 for Grade0 to 19 for Grade9, so a mix-up of digits
    // shows in the layout.
    for (int d = 0; d < 10; ++d) s.push_back({grades[d], 10 + d, 20});
    return s;
  }();
  return skin;
}

std::vector<SkinImage> skinWithoutTrail() {
  std::vector<SkinImage> out;
  for (const SkinImage& i : fullSkin()) {
    const std::string n = i.name;
    // The prefix check keeps images such as ImageEffectVela2 and Grade3, which end in the same
    // digits. ImageWaveMove has no digit at its end and is named separately below.
    const bool trailPiece = n.compare(0, 9, "ImageWave") == 0 && (n.back() == '2' || n.back() == '3');
    if (trailPiece || n == "ImageWaveMove") continue;
    out.push_back(i);
  }
  return out;
}

void SingFixture::SetUp() {
  GuiFixture::SetUp();
  // A fatal assertion in the base SetUp only returns from that function, so it has to be asked for
  // here.
  if (HasFatalFailure()) return;
  // TearDown leaves the imageset defined, so the one from the previous test goes before the name
  // is loaded again.
  Ci::CeguiCompat::destroyImageset("Skin2");
  std::ostringstream xml;
  xml << "<?xml version=\"1.0\" ?>\n<Imageset version=\"2\" name=\"Skin2\" imagefile=\"SingSkin.png\" "
         "resourceGroup=\"test\" autoScaled=\"false\">\n";
  // All images overlap at the origin of the 32 by 32 picture; only their sizes matter, and the
  // largest side is 30.
  for (const SkinImage& i : skin())
    xml << "  <Image name=\"" << i.name << "\" xPos=\"0\" yPos=\"0\" width=\"" << i.width << "\" height=\"" << i.height
        << "\"/>\n";
  xml << "</Imageset>\n";
  writeFile("SingSkin.png", pngBytes(32, 32));
  writeFile("SingSkin.imageset", xml.str());
  CEGUI::ImageManager::getSingleton().loadImageset("SingSkin.imageset", "test");
  for (CEGUI::WindowFactory* f : kFactories) CEGUI::WindowFactoryManager::getSingleton().addFactory(f);
}

void SingFixture::TearDown() {
  while (sheet()->getChildCount() > 0) CEGUI::WindowManager::getSingleton().destroyWindow(sheet()->getChildAtIdx(0));
  // Destroyed windows wait in the dead pool and are freed through their factories, so it must be
  // emptied before the factories are removed.
  CEGUI::WindowManager::getSingleton().cleanDeadPool();
  for (CEGUI::WindowFactory* f : kFactories)
    CEGUI::WindowFactoryManager::getSingleton().removeFactory(f->getTypeName());
  GuiFixture::TearDown();
}

std::string shortName(const Gui::GuiDrawItem& item) {
  if (item.kind != Gui::GuiDrawItem::KIND_IMAGE || !item.image) return "";
  std::string n = item.image->getName().c_str();
  const size_t slash = n.find('/');
  return slash == std::string::npos ? n : n.substr(slash + 1);
}

std::vector<std::string> names(const Gui::GuiDrawList& list) {
  std::vector<std::string> out;
  for (const Gui::GuiDrawItem& item : list) out.push_back(shortName(item));
  return out;
}

// Takes a size, not a far corner: rect(10, 44, 6, 12) reaches from (10, 44) to (16, 56).
CEGUI::Rectf rect(float x, float y, float w, float h) {
  return CEGUI::Rectf(CEGUI::Vector2f(x, y), CEGUI::Sizef(w, h));
}

}  // namespace formstest
