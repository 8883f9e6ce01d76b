// The faces the view names are matched through fontconfig to Debian's fonts.
#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <string>

#include "Fonts.h"

namespace {

struct Matched {
  std::string family;
  int weight;
};

// Asks the shared map for a face and reports the one really loaded, which is how the aliases
// become visible. The family stays empty when no font loads.
Matched match(const char* family, PangoWeight weight) {
  PangoFontMap* map = meterpane::acquireFontMap();
  EXPECT_NE(nullptr, map);
  if (!map) return {};
  PangoContext* context = pango_font_map_create_context(map);
  PangoFontDescription* want = pango_font_description_new();
  pango_font_description_set_family(want, family);
  pango_font_description_set_weight(want, weight);
  pango_font_description_set_absolute_size(want, 24 * PANGO_SCALE);
  PangoFont* font = pango_font_map_load_font(map, context, want);
  Matched m;
  if (font) {
    PangoFontDescription* got = pango_font_describe(font);
    // The string belongs to the description, so it is copied before the description is freed.
    m.family = pango_font_description_get_family(got);
    m.weight = pango_font_description_get_weight(got);
    pango_font_description_free(got);
    g_object_unref(font);
  }
  pango_font_description_free(want);
  g_object_unref(context);
  g_object_unref(map);
  return m;
}

TEST(GradeViewFonts, NamedFacesMapToDebianFonts) {
  meterpane::startFonts();
  // An expected weight of -1 leaves the weight unchecked. The score face is asked for in normal
  // weight but comes back bold, because its alias assigns that; the unknown face stays normal, so
  // the rule does not reach other names.
  const struct {
    const char* family;
    PangoWeight weight;
    const char* expected;
    int expectedWeight;
  } cases[] = {
      {meterpane::kLyricFamily, PANGO_WEIGHT_BOLD, "AR PL UKai CN", -1},
      {meterpane::kScoreFamily, PANGO_WEIGHT_NORMAL, "DejaVu Sans", PANGO_WEIGHT_BOLD},
      {"No Such Face", PANGO_WEIGHT_NORMAL, "DejaVu Sans", PANGO_WEIGHT_NORMAL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.family);
    const Matched m = match(c.family, c.weight);
    EXPECT_EQ(c.expected, m.family);
    if (c.expectedWeight >= 0) {
      EXPECT_EQ(c.expectedWeight, m.weight);
    }
  }
  meterpane::stopFonts();
}

TEST(GradeViewFonts, ViewsKeepTheFontMapAfterStop) {
  meterpane::startFonts();
  // This reference is the test's own: stopFonts gives up only the shared one, so the map must
  // still be alive afterwards.
  PangoFontMap* held = meterpane::acquireFontMap();
  meterpane::stopFonts();
  ASSERT_NE(nullptr, held);
  EXPECT_TRUE(PANGO_IS_FONT_MAP(held));
  g_object_unref(held);
  // Started again, a new map is made.
  meterpane::startFonts();
  // The new map has to load the aliases again, or this family would not match.
  EXPECT_EQ("AR PL UKai CN", match(meterpane::kLyricFamily, PANGO_WEIGHT_BOLD).family);
  meterpane::stopFonts();
}

}  // namespace
