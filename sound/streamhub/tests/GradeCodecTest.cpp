// The grade's place in an audio header, field by field.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "sound/StreamHub.h"

namespace {

struct Field {
  const char* name;
  std::size_t inRecord;  // offset in _tAvGradeRecord
  bool inSentence;       // in the header's sentence part, else its real-time part
  std::size_t inHeader;  // offset in that part
};

const Field kFields[] = {
    {"gradedTime", offsetof(_tAvGradeRecord, gradedTime), false, 0},
    {"pitch", offsetof(_tAvGradeRecord, pitch), false, 4},
    {"sentenceIndex", offsetof(_tAvGradeRecord, sentenceIndex), false, 8},
    {"realTimeScore", offsetof(_tAvGradeRecord, realTimeScore), false, 12},
    {"sentenceAccScore", offsetof(_tAvGradeRecord, sentenceAccScore), false, 16},
    {"sentencePartIndex", offsetof(_tAvGradeRecord, sentencePartIndex), true, 0},
    {"sentenceScore", offsetof(_tAvGradeRecord, sentenceScore), true, 4},
    {"sentenceRank", offsetof(_tAvGradeRecord, sentenceRank), true, 8},
    {"comboFactor", offsetof(_tAvGradeRecord, comboFactor), true, 12},
};

// Each field alone goes to its place in the header, touches nothing else, and comes back.
TEST(GradeCodec, EachFieldMovesToItsPlaceAndBack) {
  uint32_t pattern = 0x3F812345u;
  for (const Field& f : kFields) {
    SCOPED_TRACE(f.name);
    pattern += 0x00010101u;
    _tAvGradeRecord grade{};
    std::memcpy(reinterpret_cast<unsigned char*>(&grade) + f.inRecord, &pattern, 4);
    grade.tickCount = 77;

    _tAvAudioHeader header{};
    header.playTime = 5;
    putGrade(header, grade);

    _tAvAudioHeader want{};
    want.playTime = 5;
    std::memcpy((f.inSentence ? want.sentence : want.realTime) + f.inHeader, &pattern, 4);
    EXPECT_EQ(std::memcmp(&header, &want, sizeof header), 0);

    const _tAvGradeRecord back = getGrade(header);
    grade.tickCount = 0;  // not sent
    EXPECT_EQ(std::memcmp(&back, &grade, sizeof back), 0);
  }
}

}  // namespace
