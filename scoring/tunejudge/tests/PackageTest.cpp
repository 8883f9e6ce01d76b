// Song packages: Blowfish, the two container forms, the decoded package and the loads of
// MIDI and package references.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "MidiFixtures.h"
#include "TestSupport.h"
#include "songpack/testing/PackageWriter.h"
#include "tunejudge/Features.h"
#include "tunejudge/SongPackage.h"

using namespace tjtest;
using namespace songpacktest;
namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> hexBytes(const std::string& hex) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
  return out;
}

TEST(Blowfish, PublishedVectors) {
  struct Case {
    const char* key;
    const char* plain;
    const char* cipher;
  } cases[] = {
      {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
      {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
      {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
      {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
      {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
      {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const std::vector<uint8_t> key = hexBytes(c.key);
    const tj::BlowfishCipher cipher(key.data(), key.size());
    std::vector<uint8_t> block = hexBytes(c.plain);
    // Enciphers one 8-byte block in place, so the decipher below starts from the cipher text just
    // checked and must lead back to the plain text.
    cipher.encipher(block.data(), block.size());
    EXPECT_EQ(block, hexBytes(c.cipher));
    cipher.decipher(block.data(), block.size());
    EXPECT_EQ(block, hexBytes(c.plain));
  }
}

TEST(Blowfish, KeyAndBufferLengths) {
  const uint8_t key[60] = {1, 2, 3};
  try {
    tj::BlowfishCipher cipher(key, 0);
    FAIL() << "an empty key";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "Incorrect key length");
  }
  const tj::BlowfishCipher cipher(key, 8);
  uint8_t buffer[16] = {};
  // A buffer has to be a positive multiple of the 8-byte block: 12 and 7 leave a part block, and 0
  // is refused as well.
  for (size_t length : {12u, 0u, 7u}) {
    try {
      cipher.decipher(buffer, length);
      FAIL() << length;
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), "Incorrect buffer length");
    }
  }
  // Keys beyond 56 bytes are cut to 56.
  uint8_t a[8] = {1, 2, 3, 4, 5, 6, 7, 8}, b[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  // Blowfish repeats the key over its 72 bytes of subkeys, so with all 60 bytes in use the repeat
  // would begin at a different place and the two blocks would not match.
  tj::BlowfishCipher(key, 56).encipher(a, 8);
  tj::BlowfishCipher(key, 60).encipher(b, 8);
  EXPECT_EQ(std::string(a, a + 8), std::string(b, b + 8));
}

// The step 131 is odd, so all 256 byte values come up before the pattern repeats: 7, 138, 13 and
// so on. Bytes that are moved or turned round therefore show.
std::string patterned(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + 7) & 0xFF);
  return s;
}

// Mode 2 sends the plain bytes to the stream; mode 1, used further down, writes them to the named
// file. A failed call is reported here, and whatever text has arrived is still returned.
std::string decipherToText(const std::string& path, bool all = false, size_t limit = tj::kCipheredPayload) {
  std::ostringstream out;
  EXPECT_TRUE(tj::decipherContainer(path, 2, std::string(), &out, true, all, limit));
  return out.str();
}

TEST(Container, Forms) {
  TempDir tmp;
  const tj::PackageSettings& s = tj::packageSettings();
  const std::vector<uint8_t> legacy = s.legacyKey();
  // The cipher call below passes 16 as the key length by hand, so a setting of another size has to
  // stop the test here.
  ASSERT_EQ(s.marker.size(), 14u);
  ASSERT_EQ(s.packageKey.size(), 16u);

  {
    SCOPED_TRACE("marked, 100 bytes");
    const std::string payload = patterned(100);
    const std::string file = markedContainer(payload);
    writeText(tmp.file("a.dat"), file);
    EXPECT_TRUE(tj::detectContainerMarker(tmp.file("a.dat"), s.marker));
    EXPECT_EQ(decipherToText(tmp.file("a.dat")), payload);
    // 96 bytes enciphered under the package key, the last 4 stored reversed.
    std::string head = payload.substr(0, 96);
    tj::BlowfishCipher(s.packageKey.data(), 16).encipher(reinterpret_cast<uint8_t*>(&head[0]), 96);
    // The payload begins at byte 128. 100 / 8 gives 12 whole blocks, 96 bytes, so the reversed
    // rest starts at 128 + 96 = 224.
    EXPECT_EQ(file.substr(128, 96), head);
    EXPECT_EQ(file.substr(224), std::string(payload.rbegin(), payload.rbegin() + 4));
  }
  {
    SCOPED_TRACE("marked, 1 MiB");
    const std::string payload = patterned(1 << 20);
    const std::string file = markedContainer(payload);
    writeText(tmp.file("b.dat"), file);
    EXPECT_EQ(file.substr(128 + 524288), payload.substr(524288)) << "stored as it is";
    EXPECT_NE(file.substr(128, 524288), payload.substr(0, 524288));
    EXPECT_EQ(decipherToText(tmp.file("b.dat")), payload);
    // Going past the limit runs the cipher over bytes that were never enciphered, which garbles
    // the second half; the first half comes out as before because each block is deciphered by
    // itself.
    const std::string all = decipherToText(tmp.file("b.dat"), true);
    EXPECT_EQ(all.substr(0, 524288), payload.substr(0, 524288));
    EXPECT_NE(all.substr(524288), payload.substr(524288)) << "decipher-all goes past the limit";
  }
  {
    SCOPED_TRACE("marker without its digits");
    std::string file = markedContainer(patterned(64), "00000x000001");
    writeText(tmp.file("c.dat"), file);
    EXPECT_FALSE(tj::detectContainerMarker(tmp.file("c.dat"), s.marker));
    // Read as the unmarked form from byte 0.
    const size_t whole = file.size() / 8 * 8;
    tj::BlowfishCipher(legacy.data(), legacy.size()).decipher(reinterpret_cast<uint8_t*>(&file[0]), whole);
    std::reverse(file.begin() + static_cast<std::ptrdiff_t>(whole), file.end());
    EXPECT_EQ(decipherToText(tmp.file("c.dat")), file);
  }
  {
    SCOPED_TRACE("unmarked");
    // An empty payload, a rest with no block, one block with no rest, and 25 blocks with a rest of
    // 3.
    for (size_t n : {0u, 5u, 8u, 203u}) {
      const std::string payload = patterned(n);
      writeText(tmp.file("d.dat"), unmarkedContainer(payload));
      EXPECT_FALSE(tj::detectContainerMarker(tmp.file("d.dat"), s.marker));
      EXPECT_EQ(decipherToText(tmp.file("d.dat")), payload) << n;
    }
  }
  {
    SCOPED_TRACE("to a file, and what cannot be opened");
    writeText(tmp.file("e.dat"), markedContainer("0123456789"));
    EXPECT_TRUE(tj::decipherContainer(tmp.file("e.dat"), 1, tmp.file("e.out"), nullptr, false, false, 0x80000));
    EXPECT_EQ(readText(tmp.file("e.out")), "0123456789");
    std::ostringstream out;
    EXPECT_FALSE(tj::decipherContainer(tmp.file("missing.dat"), 2, std::string(), &out, false, false, 0x80000));
    EXPECT_FALSE(
        tj::decipherContainer(tmp.file("e.dat"), 1, tmp.file("no/such/folder"), nullptr, false, false, 0x80000));
  }
}

// Key 57 for 100 ms at velocity 127: two frames of 220 Hz with energy 127 x 127 = 16129, the
// figures the load tests below expect. scratch.mid stays in the folder.
std::string oneNoteMidi(const TempDir& tmp) {
  MidiFile midi;
  midi.note(0, 0, 100, 57, 127);
  return midi.bytes(tmp.file("scratch.mid"));
}

TEST(Package, Decoding) {
  TempDir tmp;
  const std::string midi = oneNoteMidi(tmp);
  struct Case {
    const char* name;
    std::function<std::string()> container;
    // Result and output are separate matters: a wrong version or a short package gives 1, while a
    // wrong magic or a section C out of range gives 0 and still writes nothing.
    int result;
    bool written;
  } cases[] = {
      {"marked",
       [&] {
         SongPackage p;
         p.sectionA = "AAAA";
         p.sectionB = "BB";
         p.sectionC = midi;
         return markedContainer(p.decoded());
       },
       0, true},
      {"unmarked",
       [&] {
         SongPackage p;
         p.sectionC = midi;
         return unmarkedContainer(p.decoded());
       },
       0, true},
      {"version 1.1",
       [&] {
         SongPackage p;
         p.version = "1.1";
         p.sectionC = midi;
         return markedContainer(p.decoded());
       },
       1, false},
      {"under 104 bytes", [&] { return markedContainer(SongPackage().decoded().substr(0, 103)); }, 1, false},
      {"wrong magic",
       [&] {
         SongPackage p;
         p.magic = "TJESONGDAX";
         p.sectionC = midi;
         return markedContainer(p.decoded());
       },
       0, false},
      {"section C beyond the end",
       [&] {
         SongPackage p;
         p.sectionC = midi;
         p.sizeC = static_cast<int64_t>(midi.size()) + 1;
         return markedContainer(p.decoded());
       },
       0, false},
      {"section C offset wraps",
       [&] {
         SongPackage p;
         p.sectionC = midi;
         // 0xFFFFFFF0 + 0x20 is 0x100000010, which cut to 32 bits is 0x10 and would look like an
         // end inside the package. The range check must not add in 32 bits.
         p.offsetC = 0xFFFFFFF0;
         p.sizeC = 0x20;
         return markedContainer(p.decoded());
       },
       0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the file of the case before, or the check for written output would find that one.
    fs::remove(tmp.file("out.mid"));
    writeText(tmp.file("song.dat"), c.container());
    tj::SongPackageReader reader;
    tj::SongPackageHeader header{};
    std::vector<uint8_t> a, b;
    EXPECT_EQ(reader.decodeSongPackage(tmp.file("song.dat"), true, tmp.file("out.mid"), &header, &a, &b), c.result);
    EXPECT_EQ(fs::exists(tmp.file("out.mid")), c.written);
    EXPECT_FALSE(fs::exists(tmp.file("out.tag"))) << "the work file is deleted";
    if (c.written) {
      EXPECT_EQ(readText(tmp.file("out.mid")), midi);
      EXPECT_STREQ(header.magic, "TJESONGDAT");
      EXPECT_EQ(header.sizeC, midi.size());
    }
    if (std::string(c.name) == "marked") {
      EXPECT_EQ(std::string(a.begin(), a.end()), "AAAA");
      EXPECT_EQ(std::string(b.begin(), b.end()), "BB");
    }
  }
}

TEST(Package, ContainerThatCannotBeOpened) {
  TempDir tmp;
  tj::PackageSettings& s = tj::packageSettings();
  const int pause = s.retryPauseMs;
  // A pause of 0 spares the wait between tries. s refers to settings that later tests share, so
  // the old pause is put back below; the check in between is an EXPECT, since an ASSERT could
  // return before that.
  s.retryPauseMs = 0;
  tj::SongPackageReader reader;
  EXPECT_EQ(reader.decodeSongPackage(tmp.file("missing.dat"), true, tmp.file("out.mid"), nullptr, nullptr, nullptr), 1)
      << "an empty work file is too short for the header";
  s.retryPauseMs = pause;
  EXPECT_FALSE(fs::exists(tmp.file("out.mid")));
  EXPECT_FALSE(fs::exists(tmp.file("out.tag")));
}

// Points TMPDIR at a folder inside the test's own for the length of each test, so that a temporary
// file left behind by a load can be seen. The environment belongs to the whole process, so
// TearDown puts it back.
class PackageLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(m_tmp.path().empty());
    const char* old = std::getenv("TMPDIR");
    // An unset TMPDIR is not the same as an empty one; TearDown has to unset it again in that
    // case.
    m_had = old != nullptr;
    if (old) m_old = old;
    fs::create_directory(m_tmp.file("tmp"));
    setenv("TMPDIR", m_tmp.file("tmp").c_str(), 1);
  }
  void TearDown() override {
    if (m_had)
      setenv("TMPDIR", m_old.c_str(), 1);
    else
      unsetenv("TMPDIR");
  }
  bool tmpFolderEmpty() const { return fs::is_empty(m_tmp.file("tmp")); }

  TempDir m_tmp;
  bool m_had = false;
  std::string m_old;
};

TEST_F(PackageLoad, OpenSongPackage) {
  // These bytes are no package, yet the call succeeds: song.mid beside it is taken instead, name
  // is changed to that path, and nothing is written under the name asked for.
  writeText(m_tmp.file("song.dat"), "not a container at all, and not deciphered");
  writeText(m_tmp.file("song.mid"), oneNoteMidi(m_tmp));
  std::string name = m_tmp.file("tmp/song.tmp");
  tj::SongPackageReader reader;
  EXPECT_EQ(reader.openSongPackage(m_tmp.file("song.dat"), name, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(name, m_tmp.file("song.mid"));
  EXPECT_TRUE(tmpFolderEmpty());
  EXPECT_FALSE(fs::exists(m_tmp.file("tmp/song.tag")));

  writeText(m_tmp.file("Upper.MID"), oneNoteMidi(m_tmp));
  name.clear();
  EXPECT_EQ(reader.openSongPackage(m_tmp.file("Upper.MID"), name, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(name, m_tmp.file("Upper.MID")) << "a path naming its own file in another case";

  name = "kept";
  // With neither the package nor a MIDI file beside it the result is 2 and name is left alone.
  EXPECT_EQ(reader.openSongPackage(m_tmp.file("none.dat"), name, nullptr, nullptr, nullptr), 2);
  EXPECT_EQ(name, "kept");

  SongPackage p;
  p.sectionC = "the MIDI section";
  writeText(m_tmp.file("other.dat"), markedContainer(p.decoded()));
  name = m_tmp.file("tmp/other.tmp");
  EXPECT_EQ(reader.openSongPackage(m_tmp.file("other.dat"), name, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(readText(name), "the MIDI section");
  name.clear();
  EXPECT_EQ(reader.openSongPackage(m_tmp.file("other.dat"), name, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(name, m_tmp.file("other.mid")) << "without a name the section goes beside the package";
  EXPECT_EQ(readText(name), "the MIDI section");
}

// The one-note melody as the pitch-track file writes it.
const char* const kOneNoteFto = "1\n0\n2\n0.00454545 220\n2\n16129 16129\n2\n220 220\n2\n16129 16129\n2\n220 220\n";

TEST_F(PackageLoad, MidiFileToPitchTrackFile) {
  writeText(m_tmp.file("x.mid"), oneNoteMidi(m_tmp));
  EXPECT_EQ(TJE_ReadSongOrigFeatureFromTXT(m_tmp.file("x.MID").c_str()), 1) << "the ending in any case";
  EXPECT_EQ(TJE_GetSongOrigFeature()->pitch.size(), 2u);
  TJE_GetSongOrigFeature()->pitch.clear();
  EXPECT_EQ(TJE_ReadSongOrigFeatureFromTXT(m_tmp.file("x.mid").c_str()), 1);
  // The onset mark 1 / 220 has become 220 in pitch, while the pitch-track file below still shows
  // it as 0.00454545.
  EXPECT_EQ(TJE_GetSongOrigFeature()->pitch, (std::vector<float>{220.0f, 220.0f})) << "onset marks resolved";
  // The path names the MIDI file; the output takes the same name with the ending .fto.
  ASSERT_EQ(TJE_WriteSongOrigFeatureToTXT(m_tmp.file("x.mid").c_str()), 1);
  EXPECT_EQ(readText(m_tmp.file("x.fto")), kOneNoteFto);
}

TEST_F(PackageLoad, PackageThroughATemporaryFile) {
  SongPackage p;
  p.sectionC = oneNoteMidi(m_tmp);
  writeText(m_tmp.file("song.dat"), markedContainer(p.decoded()));
  SongOrigFeature r;
  EXPECT_EQ(tj::loadMidiOrPackage(m_tmp.file("song.dat"), r), 1);
  EXPECT_EQ(r.kind, 1);
  EXPECT_EQ(r.pitch, (std::vector<float>{220.0f, 220.0f}));
  EXPECT_EQ(r.onsetPitch.size(), 2u);
  // The mark that is resolved in pitch is kept here, so onsets can still be found after the load.
  EXPECT_FLOAT_EQ(r.onsetPitch[0], 1.0f / 220.0f);
  EXPECT_EQ(r.energyCopy, r.energy);
  EXPECT_TRUE(tmpFolderEmpty()) << "the temporary MIDI file is gone after the load";
  EXPECT_FALSE(fs::exists(m_tmp.file("song.mid")));

  // Another load of a package with the same title holds its own temporary file.
  writeText(m_tmp.file("tmp/song.tmp"), "another load's MIDI section");
  SongOrigFeature again;
  EXPECT_EQ(tj::loadMidiOrPackage(m_tmp.file("song.dat"), again), 1);
  EXPECT_EQ(again.pitch, r.pitch);
  EXPECT_EQ(readText(m_tmp.file("tmp/song.tmp")), "another load's MIDI section");
  // This file is the test's own, so it goes before the folder is checked for leftovers of the
  // load.
  fs::remove(m_tmp.file("tmp/song.tmp"));
  EXPECT_TRUE(tmpFolderEmpty());
}

TEST_F(PackageLoad, UnusablePackagesStillLoadAnEmptyReference) {
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"wrong magic",
       [] {
         SongPackage p;
         p.magic = "NOTASONG";
         p.sectionC = "x";
         return markedContainer(p.decoded());
       }()},
      {"garbage", std::string(300, 'g')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeText(m_tmp.file("song.dat"), c.bytes);
    SongOrigFeature r;
    // Old frames, which the load must clear even though it finds no usable melody.
    r.pitch = {1.0f, 2.0f};
    // An unusable package still returns 1, so a caller can tell it only by the empty series and
    // the start of -1.
    EXPECT_EQ(tj::loadMidiOrPackage(m_tmp.file("song.dat"), r), 1);
    EXPECT_TRUE(r.pitch.empty() && r.energy.empty() && r.corePitch.empty() && r.onsetPitch.empty());
    EXPECT_EQ(r.kind, 1);
    EXPECT_FLOAT_EQ(r.startTimeDiff, -1.0f);
    EXPECT_TRUE(tmpFolderEmpty());
  }
}

}  // namespace
