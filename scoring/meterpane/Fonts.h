#pragma once
// The grade view's fonts: one process-wide Pango font map over a fontconfig
// configuration that maps the faces the view names to Debian fonts ("华文楷体" to
// the Kai face of AR PL UKai, "Arial Black" to DejaVu Sans Bold); a face still
// missing falls back to fontconfig's sans-serif.
#include <pango/pango.h>

namespace meterpane {

// UTF-8 family names of the view's two faces.
extern const char* const kLyricFamily;
extern const char* const kScoreFamily;

// A new reference to the shared font map (made on first use); null when Pango has
// no font backend. Callers drop it with g_object_unref.
PangoFontMap* acquireFontMap();

// InitGradeViewDll and UnInitGradeViewDll: make the shared font map, and drop the
// library's own reference to it (views keep theirs).
void startFonts();
void stopFonts();

}  // namespace meterpane
