/*
 * Keeps one shared Pango font map whose fontconfig rules send the two named faces to other
 * installed families. startFonts builds the map ahead of use and stopFonts drops the shared
 * reference. acquireFontMap builds it too when there is none yet, and hands its caller a separate
 * reference to release. One mutex guards the map pointer and the started flag.
 */
#include "Fonts.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <mutex>

#include "oskit/Trace.h"

namespace meterpane {

const char* const kLyricFamily = u8"华文楷体";
const char* const kScoreFamily = "Arial Black";

namespace {

// Appended to the system's configuration, so these rules run after its own
// generic-family rules and put the chosen face first.
const char kAliases[] =
    u8R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <match target="pattern">
    <test name="family"><string>华文楷体</string></test>
    <edit name="family" mode="prepend" binding="strong"><string>AR PL UKai CN</string></edit>
  </match>
  <match target="pattern">
    <test name="family"><string>Arial Black</string></test>
    <edit name="family" mode="prepend" binding="strong"><string>DejaVu Sans</string></edit>
    <edit name="weight" mode="assign" binding="strong"><const>bold</const></edit>
  </match>
</fontconfig>
)";

std::mutex g_lock;
PangoFontMap* g_map = nullptr;
bool g_started = false;

PangoFontMap* makeFontMap() {
  // FreeType is asked for by name because the cast to a fontconfig map below needs that kind; the
  // fallback returns before reaching it.
  PangoFontMap* map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
  if (!map) {
    Os::trace("meterpane: no FreeType font map, using Pango's default\n");
    map = pango_cairo_font_map_get_default();
    // Pango owns its default map, so a reference is added and stopFonts can release either map the
    // same way.
    return map ? PANGO_FONT_MAP(g_object_ref(map)) : nullptr;
  }
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) {
    Os::trace("meterpane: fontconfig has no configuration, faces are not mapped\n");
    return map;
  }
  // A failed parse is only traced: the map still gets the system's configuration, without the
  // aliases.
  if (!FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(kAliases), FcTrue))
    Os::trace("meterpane: the face aliases did not load\n");
  pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(map), config);
  FcConfigDestroy(config);  // the font map holds its own reference
  return map;
}

}  // namespace

PangoFontMap* acquireFontMap() {
  std::lock_guard<std::mutex> lock(g_lock);
  if (!g_map) g_map = makeFontMap();
  return g_map ? PANGO_FONT_MAP(g_object_ref(g_map)) : nullptr;
}

void startFonts() {
  std::lock_guard<std::mutex> lock(g_lock);
  if (g_started) return;
  if (!g_map) g_map = makeFontMap();
  g_started = true;
}

void stopFonts() {
  std::lock_guard<std::mutex> lock(g_lock);
  if (!g_started) return;
  if (g_map) g_object_unref(g_map);
  g_map = nullptr;
  g_started = false;
}

}  // namespace meterpane
