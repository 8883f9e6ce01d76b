#pragma once
// The grade view: one object per overlay, drawing with Cairo into an RGB24 copy of
// the output frame. Not thread-safe; the caller calls it from one thread.
#include <cairo.h>
#include <pango/pango.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Geometry.h"
#include "scoring/IGradeView.h"

namespace meterpane {

// A colour as the view names them: alpha, red, green, blue.
struct Argb {
  uint8_t a, r, g, b;
};

// A note bar or a trail segment: from x0 to x1, top at y.
struct Bar {
  float x0, x1, y;
};

class CGradeView final : public IGradeView {
 public:
  enum Picture { kMiss, kPoor, kGood, kGreat, kPerfect, kStar, kLogo, kScoreBar, kPictureCount };
  static const char* const kPictureFiles[kPictureCount];

  CGradeView();
  CGradeView(const CGradeView&) = delete;
  CGradeView& operator=(const CGradeView&) = delete;

  bool init() override;
  bool setSongData(const _tSongInfo* song) override;
  int32_t draw(const _tAvGradeRecord* grade, _tGradeViewImage* input, _tGradeViewImage* output) override;
  void release() override;

  // Scores and note state, as the last draw left them.
  int totalScore() const { return m_totalScore; }
  int lastScore() const { return m_lastScore; }
  int combo() const { return m_combo; }
  int gradeLevel() const { return m_gradeLevel; }  // 0 while no sentence score set it
  int framesSinceScore() const { return m_framesSinceScore; }
  int levelCount(int level) const { return level >= 1 && level <= 5 ? m_levelCounts[level - 1] : 0; }
  const std::wstring& pointsText() const { return m_pointsText; }
  const std::vector<Bar>& bars() const { return m_bars; }
  const std::vector<Bar>& trail() const { return m_trail; }
  float lead() const { return m_lead; }
  const Layout& layout() const { return m_layout; }

 private:
  struct Word {
    int32_t begin, end;
    std::string text;  // UTF-8
    float width;       // measured at Sentence::measuredAt
  };
  struct Sentence {
    int32_t begin, end;
    std::vector<Word> words;
    std::vector<_tAvNote> notes;
    std::string line;  // the words joined, UTF-8
    float measuredAt = -1;
  };
  struct Song {
    float pitchMax = 0, pitchMin = 0;
    int32_t beginTm = 0, endTm = 0, songTm = 0;
    std::vector<Sentence> sentences;
  };
  struct Grade {
    uint32_t time;
    float pitch;
    int32_t sentence;
    float accumulated;
    float sentenceScore;
  };

  ~CGradeView();

  bool makeSurfaces(const _tGradeViewImage& input, const _tGradeViewImage& output);
  void dropOutput();
  void copyIn(const _tGradeViewImage& input);
  void copyOut(_tGradeViewImage& output);

  void drawBackground();
  void drawProgress(const Grade& g);
  bool noteStep(const Grade& g);
  void scoreStep(bool scored, float score);
  void drawNotes(const Grade& g, const Sentence& s);
  void drawLyrics(const Grade& g);
  void drawCombo();
  void drawScoreBar(const Grade& g);
  void drawGrade(const Grade& g);

  void drawPicture(Picture p, const RectF& r, double alpha);
  void drawText(const std::string& utf8, const char* family, float size, float x, float y, const Argb& brush);
  // A lyric line as drawn: its text path outlined and filled, centred across the panel.
  // Kept per role (sung, unsung, next line) until its text, place, size or colours change.
  struct LineImage {
    std::string text;
    float top = 0, size = 0;
    const Argb* brush = nullptr;
    const Argb* pen = nullptr;
    bool built = false;
    cairo_surface_t* surface = nullptr;  // null for a line without ink
    double originX = 0, originY = 0;     // of the surface
    double boundsY = 0, width = 0, height = 0, dx = 0;
  };
  enum LineRole { kSungLine, kUnsungLine, kNextLine, kLineRoles };
  const LineImage& lineImage(LineRole role, const std::string& utf8, float top, const Argb& brush, const Argb& pen,
                             float size);
  void dropLines();
  void drawLine(LineRole role, const std::string& utf8, float top, const Argb& brush, const Argb& pen, float size,
                float from, float to, bool cue);
  void fillCapsule(const Bar& bar, float height, const Argb& top, const Argb& bottom);
  void setFont(const char* family, bool bold, float size);
  void measure(Sentence& s);

  bool m_ready = false;
  Song m_song;

  cairo_surface_t* m_input = nullptr;
  cairo_surface_t* m_output = nullptr;
  cairo_t* m_cr = nullptr;
  int m_inWidth = 0, m_inHeight = 0, m_outWidth = 0, m_outHeight = 0;
  Layout m_layout{};
  float m_progressPenWidth = 0;

  // Note state.
  int m_nextSentence = 0;
  std::vector<Bar> m_bars;
  std::vector<Bar> m_trail;

  // Lyric state.
  RectF m_lyricPanel{};
  float m_lineSize = 0, m_lineStep = 0, m_nextLineSize = 0;
  float m_lead = 0;

  int m_totalScore = 0;
  int m_lastScore = 0;
  int m_framesSinceScore = 0;
  int m_combo = 0;
  int m_gradeLevel = 0;
  int m_levelCounts[5] = {0, 0, 0, 0, 0};
  std::wstring m_pointsText;

  cairo_surface_t* m_pictures[kPictureCount] = {};

  PangoFontMap* m_fontMap = nullptr;
  PangoContext* m_pango = nullptr;
  PangoLayout* m_text = nullptr;
  LineImage m_lines[kLineRoles];
  PangoFontDescription* m_font = nullptr;
};

}  // namespace meterpane
