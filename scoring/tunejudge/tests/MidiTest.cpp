// MIDI melodies: the file kit's merged, paired events and the extractor's frames.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "MidiFixtures.h"
#include "TestSupport.h"
#include "tunejudge/MidiMelody.h"

using namespace tjtest;

namespace {

SongOrigFeature extract(MidiFile& midi, const TempDir& tmp, const char* name = "song.mid") {
  const std::string path = tmp.file(name);
  midi.save(path);
  tj::MidiMelodyExtractor extractor(path, "tNC");
  extractor.run();
  SongOrigFeature out;
  extractor.result(out);
  return out;
}

// Equal temperament from key 69 = 440 Hz: key 57 is an octave lower, 220 Hz, and key 60 is about
// 261.63 Hz.
float hz(int key) { return static_cast<float>(440.0 * std::pow(2.0, (key - 69) / 12.0)); }

// Each case builds a song and checks its frames, which are 50 ms long, so 1000 ms make 20. In
// pitch a note's first frame holds 1 / frequency as its onset mark and the later ones the
// frequency; a frame without a note holds 1. corePitch has no onset mark and falls to 1 in the
// note's release frames.
TEST(MidiMelody, Melodies) {
  struct Case {
    const char* name;
    std::function<void(MidiFile&)> build;
    std::function<void(const SongOrigFeature&)> check;
  } cases[] = {
      {"one second of key 69", [](MidiFile& m) { m.note(0, 0, 1000, 69, 100); },
       [](const SongOrigFeature& r) {
         ASSERT_EQ(r.pitch.size(), 20u);
         EXPECT_FLOAT_EQ(r.pitch[0], 1.0f / 440.0f);
         for (int i = 1; i < 20; ++i) EXPECT_FLOAT_EQ(r.pitch[i], 440.0f) << i;
         // The release takes 0.4 of d, the distance from the note's first frame to its last: d =
         // 19 gives c = trunc(19 - 7.6) = 11, the last core frame.
         for (int i = 0; i <= 11; ++i) EXPECT_FLOAT_EQ(r.corePitch[i], 440.0f) << i;
         for (int i = 12; i < 20; ++i) EXPECT_FLOAT_EQ(r.corePitch[i], 1.0f) << i;
         for (float e : r.energy) EXPECT_FLOAT_EQ(e, 10000.0f);
         EXPECT_EQ(r.kind, 1);
         EXPECT_FLOAT_EQ(r.startTimeDiff, 0.0f);
         EXPECT_TRUE(r.onsetPitch.empty() && r.energyCopy.empty()) << "the loader fills the copies";
       }},
      {"a short note after rests", [](MidiFile& m) { m.note(0, 130, 170, 60, 90); },
       [](const SongOrigFeature& r) {
         ASSERT_EQ(r.pitch.size(), 4u);
         for (int i = 0; i < 3; ++i) {
           // 130 ms is 2.6 frames in, and the note begins with frame 3; startTimeDiff below keeps
           // the exact 0.13 s.
           EXPECT_EQ(r.pitch[i], 1.0f);
           EXPECT_EQ(r.corePitch[i], 1.0f);
           EXPECT_EQ(r.energy[i], 0.0f);
         }
         EXPECT_FLOAT_EQ(r.pitch[3], 1.0f / hz(60));
         EXPECT_FLOAT_EQ(r.corePitch[3], hz(60));
         EXPECT_FLOAT_EQ(r.startTimeDiff, 0.13f);
       }},
      {"a 30-frame note ends in 6 release frames", [](MidiFile& m) { m.note(0, 0, 1500, 72, 127); },
       [](const SongOrigFeature& r) {
         ASSERT_EQ(r.corePitch.size(), 30u);
         // The release is capped at 6 frames: d = 29 would give 11.6 by the 0.4 rule, yet the core
         // runs on to 29 - 6 = 23.
         for (int i = 0; i <= 23; ++i) EXPECT_FLOAT_EQ(r.corePitch[i], hz(72)) << i;
         for (int i = 24; i < 30; ++i) EXPECT_FLOAT_EQ(r.corePitch[i], 1.0f) << i;
         EXPECT_FLOAT_EQ(r.energy[29], 127.0f * 127.0f);
       }},
      {"a 15-frame note", [](MidiFile& m) { m.note(0, 0, 750, 72, 127); },
       [](const SongOrigFeature& r) {
         ASSERT_EQ(r.corePitch.size(), 15u);
         // d = 14: c = trunc(14 - 5.6) = 8
         EXPECT_FLOAT_EQ(r.corePitch[8], hz(72));
         EXPECT_FLOAT_EQ(r.corePitch[9], 1.0f);
       }},
      {"a ten-frame note keeps its core", [](MidiFile& m) { m.note(0, 0, 500, 72, 127); },
       [](const SongOrigFeature& r) {
         ASSERT_EQ(r.corePitch.size(), 10u);
         // A note this short has no release; the 0.4 rule would have ended its core at trunc(9 -
         // 3.6) = 5.
         for (float c : r.corePitch) EXPECT_FLOAT_EQ(c, hz(72));
       }},
      {"a later note overrides an earlier one",
       [](MidiFile& m) {
         // Alone this note would fill 2000 / 50 = 40 frames. The next one cuts it off at frame 10,
         // and the melody ends where that one does, after 20 frames.
         m.note(0, 0, 2000, 60, 100);
         m.note(0, 500, 1000, 64, 100);
       },
       [](const SongOrigFeature& r) {
         ASSERT_EQ(r.pitch.size(), 20u) << "nothing of the first note after the second";
         EXPECT_FLOAT_EQ(r.pitch[9], hz(60));
         EXPECT_FLOAT_EQ(r.pitch[10], 1.0f / hz(64));
         EXPECT_FLOAT_EQ(r.pitch[19], hz(64));
       }},
      {"volume before a note",
       [](MidiFile& m) {
         // Controller 7 is the volume: full velocity under volume 64 gives an energy of 64
         // squared. Controller 10 must change nothing.
         m.control(0, 0, 7, 64);
         m.control(0, 0, 10, 5);
         m.note(0, 0, 100, 69, 127);
       },
       [](const SongOrigFeature& r) {
         ASSERT_EQ(r.energy.size(), 2u);
         EXPECT_FLOAT_EQ(r.energy[0], 64.0f * 64.0f);
       }},
      {"no notes",
       [](MidiFile& m) {
         m.control(0, 0, 7, 64);
         m.text(0, 10, "words");
       },
       [](const SongOrigFeature& r) {
         EXPECT_TRUE(r.pitch.empty() && r.energy.empty() && r.corePitch.empty());
         EXPECT_FLOAT_EQ(r.startTimeDiff, -1.0f);
         EXPECT_EQ(r.kind, 1);
       }},
      {"a tempo change moves the later notes",
       [](MidiFile& m) {
         m.note(0, 0, 100, 69, 100);
         m.tempo(0, 1000, 1000000);  // from pulse 1000 on a pulse lasts 2 ms
         m.note(0, 1500, 1600, 69, 100);
       },
       [](const SongOrigFeature& r) {
         ASSERT_EQ(r.pitch.size(), 44u) << "1000 + 2 x 500 ms = frame 40, 200 ms long";
         EXPECT_FLOAT_EQ(r.pitch[40], 1.0f / 440.0f);
         EXPECT_EQ(r.pitch[39], 1.0f);
       }},
      {"all tracks merged",
       [](MidiFile& m) {
         // Track 1 is filled first, with the later note; the frames must follow time and not the
         // order of the calls.
         m.note(1, 500, 600, 64, 100);
         m.note(0, 0, 100, 60, 100);
       },
       [](const SongOrigFeature& r) {
         ASSERT_EQ(r.pitch.size(), 12u);
         EXPECT_FLOAT_EQ(r.corePitch[0], hz(60));
         EXPECT_FLOAT_EQ(r.corePitch[10], hz(64));
       }},
      {"a note-off closes the open note of its own track",
       [](MidiFile& m) {
         m.noteOn(0, 0, 60, 100);
         m.noteOn(1, 100, 60, 100);
         // Closing the earlier note of track 0 instead would leave 0 to 200 ms and 100 to 1000 ms,
         // which makes 20 frames and not 4.
         m.noteOff(1, 200, 60);
         m.noteOff(0, 1000, 60);
       },
       [](const SongOrigFeature& r) {
         ASSERT_EQ(r.pitch.size(), 4u) << "track 1's note (100 to 200 ms) overrides from frame 2";
         EXPECT_FLOAT_EQ(r.pitch[2], 1.0f / hz(60));
       }},
      {"the earliest open note of another track",
       [](MidiFile& m) {
         m.noteOn(1, 0, 60, 100);
         m.noteOn(2, 100, 60, 100);
         // Track 0 has no open note, so its note-offs close those of tracks 1 and 2, earliest
         // start first. Taking the latest first would give 0 to 1000 ms overridden by 100 to 300
         // ms, just 6 frames.
         m.noteOff(0, 300, 60);
         m.noteOff(0, 1000, 60);
       },
       [](const SongOrigFeature& r) {
         ASSERT_EQ(r.pitch.size(), 20u) << "0 to 300 ms, then 100 to 1000 ms";
         EXPECT_FLOAT_EQ(r.pitch[2], 1.0f / hz(60));
       }},
      {"a velocity-0 note-on ends a note",
       [](MidiFile& m) {
         m.noteOn(0, 0, 69, 100);
         m.noteOn(0, 300, 69, 0);
       },
       [](const SongOrigFeature& r) { EXPECT_EQ(r.pitch.size(), 6u); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir tmp;
    MidiFile midi(3);
    c.build(midi);
    const SongOrigFeature r = extract(midi, tmp);
    EXPECT_EQ(r.pitch.size(), r.energy.size());
    EXPECT_EQ(r.pitch.size(), r.corePitch.size());
    c.check(r);
  }
}

TEST(MidiMelody, Warnings) {
  TempDir tmp;
  {
    MidiFile midi;
    // Key 61 was never started. The note-off earns a warning, and the note after it is still read:
    // 200 / 50 = 4 frames.
    midi.noteOff(0, 50, 61);
    midi.note(0, 100, 200, 60, 100);
    testing::internal::CaptureStderr();
    const SongOrigFeature r = extract(midi, tmp);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Warning: stopped note that was not started\n");
    EXPECT_EQ(r.pitch.size(), 4u);
  }
  {
    MidiFile midi;
    midi.noteOn(0, 0, 60, 100);
    midi.noteOn(0, 0, 62, 100);
    // The last event of the song; the two notes left open end here, 400 / 50 = 8 frames.
    midi.control(0, 400, 1, 0);
    testing::internal::CaptureStderr();
    const SongOrigFeature r = extract(midi, tmp);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Warning: 2 notes were not stopped:\n");
    EXPECT_EQ(r.pitch.size(), 8u) << "closed at the last event, 400 ms";
  }
}

TEST(MidiMelody, MissingOrBrokenFiles) {
  TempDir tmp;
  writeText(tmp.file("broken.mid"), "MThd this is not a MIDI file");
  for (const std::string& path : {tmp.file("missing.mid"), tmp.file("broken.mid"), std::string()}) {
    SCOPED_TRACE(path);
    tj::MidiMelodyExtractor extractor(path, "tNC");
    extractor.run();
    SongOrigFeature r;
    // A leftover value, to see that result() clears what the caller passes in.
    r.pitch = {5.0f};
    extractor.result(r);
    EXPECT_TRUE(r.pitch.empty());
    EXPECT_EQ(r.kind, 1);
    EXPECT_FLOAT_EQ(r.startTimeDiff, -1.0f);
  }
}

// Bytes that break the file structure are refused before they reach libsmf, which asserts
// on some of them; the melody is empty.
TEST(MidiKit, MalformedStructures) {
  // The length is given because the string holds zero bytes. Bytes 8 and 9 are the format, 10 and
  // 11 the track count, 12 and 13 the 0x01F4 = 500 pulses a quarter note; the cases below patch
  // these by position.
  const std::string head = std::string("MThd\0\0\0\6\0\0\0\1\1\xF4", 14);
  auto track = [](const std::string& events) {
    const size_t n = events.size();
    return std::string("MTrk") + static_cast<char>(n >> 24) + static_cast<char>(n >> 16) + static_cast<char>(n >> 8) +
           static_cast<char>(n) + events;
  };
  // Key 0x45 goes on at 0 and off after 83 60, a variable-length 3 x 128 + 96 = 480 pulses. That
  // is 480 ms or 9.6 frames, which count as the 10 of the accepted cases.
  const std::string note = std::string("\0\x90\x45\x64\x83\x60\x80\x45\0", 9);
  const std::string eot = std::string("\0\xFF\x2F\0", 4);
  struct Case {
    const char* name;
    std::string bytes;
    // 0 means that the whole song is refused, even where a well-formed note comes before the
    // broken bytes.
    size_t frames;
  } cases[] = {
      {"well formed", head + track(note + eot), 10},
      {"running status", head + track(note + std::string("\0\x45\x64\x10\x45\0", 6) + eot), 10},
      {"no end of track", head + track(note), 0},
      {"events after the end of track", head + track(note + eot + note), 0},
      {"an event cut short", head + track(note.substr(0, 8) + eot), 0},
      {"running status after a meta event", head + track(eot.substr(0, 3) + std::string("\x01x\0\x45\x64", 5) + eot),
       0},
      {"a track longer than the file", (head + track(note + eot)).substr(0, 30), 0},
      {"fewer tracks than the header says", head.substr(0, 11) + "\2" + head.substr(12) + track(note + eot), 0},
      {"a system exclusive escape", head + track(std::string("\0\xF7\x01\x40", 4) + note + eot), 0},
      {"system exclusive", head + track(std::string("\0\xF0\x02\x7E\xF7", 5) + note + eot), 10},
      {"format 2", head.substr(0, 9) + "\2" + head.substr(10) + track(note + eot), 0},
      {"frames a second", head.substr(0, 12) + "\xE7\x28" + track(note + eot), 0},
      {"a data byte with its top bit", head + track(std::string("\0\x90\xC5\x64", 4) + eot), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tj::MidiMelodyExtractor extractor(std::string(), "tNC");
    extractor.run(c.bytes.data(), c.bytes.size());
    SongOrigFeature r;
    extractor.result(r);
    EXPECT_EQ(r.pitch.size(), c.frames);
  }
}

// Events wait behind a note that is still open; more than the kit can keep end the reading.
TEST(MidiKit, PendingEventsAreBounded) {
  struct Case {
    int controls;
    size_t frames;
  } cases[] = {{15999, 40}, {16000, 2}};
  // The waiting note-on and 15999 controls make 16000 events, and the second note is still read to
  // its end: 2000 / 50 = 40 frames. With one control more the reading stops and just the first
  // note is left, 100 ms or 2 frames.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.controls);
    TempDir tmp;
    MidiFile midi;
    midi.note(0, 0, 100, 60, 100);
    midi.noteOn(0, 200, 62, 100);  // waits with the controls behind it
    for (int i = 0; i < c.controls; ++i) midi.control(0, 300, 10, 1);
    midi.noteOff(0, 2000, 62);
    EXPECT_EQ(extract(midi, tmp).pitch.size(), c.frames);
  }
}

TEST(MidiKit, UnrealisticPauseEndsTheReading) {
  struct Case {
    const char* name;
    int ppqn, tempo, gap;
    // 0 stands for more than 2 frames, not for none, as the end of the loop shows.
    size_t frames;
  } cases[] = {
      {"just under an hour", 500, 500000, 3599000, 0},
      {"an hour", 500, 500000, 3600000, 2},
      {"more than 0xFFFFFF pulses", 500, 100, 0x1000000, 2},
      {"0xFFFFFF pulses", 500, 100, 0xFFFFFF, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir tmp;
    MidiFile midi(1, c.ppqn);
    midi.tempo(0, 0, c.tempo);
    // 100 ms in pulses at the case's tempo: 100 x 500 x 1000 / 500000 = 100, but 500000 pulses at
    // tempo 100. There 0x1000000 pulses last only about 3.4 s, so the pulse count and not the hour
    // stops the reading.
    midi.note(0, 0, 100 * c.ppqn * 1000 / c.tempo / 1, 60, 100);
    midi.note(0, 100 * c.ppqn * 1000 / c.tempo + c.gap, 100 * c.ppqn * 1000 / c.tempo + c.gap + 10, 62, 100);
    const SongOrigFeature r = extract(midi, tmp);
    if (c.frames)
      EXPECT_EQ(r.pitch.size(), c.frames);
    else
      EXPECT_GT(r.pitch.size(), 2u) << "the second note is read";
  }
}

}  // namespace
