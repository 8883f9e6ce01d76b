// The generated songs: the same bytes on every run, and every file read back by the
// readers of the song library, the sound engine, the evaluation engine and the pitch view.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include <tinyxml.h>

#include "ContentFixture.h"
#include "lumora/frame/CFrameMedia.h"
#include "lumora/stores/CSongStorageDb.h"
#include "lumora/stores/SongFiles.h"
#include "lumora/stores/SongPages.h"
#include "lumora/stores/SongStorageCfg.h"
#include "oskit/Text.h"
#include "scoring/TuneJudge.h"
#include "sound/DatReader.h"
#include "sound/TunePlayer.h"
#include "tracklens/TrackLens.h"
#include "velacontent/Avatars.h"
#include "velacontent/Goods.h"
#include "velacontent/RoomIcons.h"
#include "velacontent/SongWriter.h"
#include "velacontent/Songs.h"
#include "velacontent/Stages.h"

using contenttest::Generated;
using velacontent::defaultSongs;

namespace {

// Reads the whole tree into memory, keyed by path relative to the root. relative() resolves both
// paths first, so a root given as "media/.." still yields keys such as "media/Sonara/...", which
// the prefix test on the model folder needs. Folders are skipped, so an empty one leaves no trace
// in the map.
std::map<std::string, std::string> treeBytes(const std::string& root) {
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(root))
    if (e.is_regular_file())
      files[std::filesystem::relative(e.path(), root).string()] = testsupport::readFile(e.path().string());
  return files;
}

// Adds up the notes sentence by sentence. The package must hold one lyric word for each of them.
size_t noteCount(const velacontent::Timeline& t) {
  size_t n = 0;
  for (const auto& s : t.sentences) n += s.notes.size();
  return n;
}

}  // namespace

// The second run writes into the tree that the other tests of the program share. That leaves them
// undisturbed only because the bytes come out the same.
TEST(Generation, SameBytesOnEveryRun) {
  const Generated& g = Generated::get();
  ASSERT_TRUE(g.ok()) << g.error();
  // The media folder and the program folder beside it.
  const auto first = treeBytes(g.media() + "/..");
  // Five files a song, the song list, statistics list and database, the training data; a picture an item
  // and a gift, the catalogue, the item database, the shop menu and the gift catalogue;
  // the room icons; the two files of the staged data.
  // The scene: models, textures, materials and scripts, and the configuration files of
  // the stages, cameras, avatars and gift effects.
  size_t models = 0;
  // rfind from position 0 matches at the start of the path or not at all, so each file under the
  // model folder adds one.
  for (const auto& f : first) models += f.first.rfind("media/Sonara/model/", 0) == 0;
  // The model files are counted, not predicted: the count stands on the expected side of the total
  // below, so this check alone demands that there are some.
  EXPECT_GT(models, 0u);
  // Four fixed files, one for each stage and two for each avatar: three stages and two avatars
  // would make 4 + 3 + 4 = 11.
  const size_t sceneConfig = 4 + velacontent::defaultStages().size() + 2 * velacontent::defaultAvatars().size();
  // The whole tree is counted, so a file left behind outside the model folder, or a new kind of
  // output, breaks this sum until its term is added.
  EXPECT_EQ(first.size(), 5 * defaultSongs().size() + 4 + velacontent::defaultGoods().size() +
                              velacontent::defaultGifts().size() + 4 + velacontent::roomIconNames().size() + 2 +
                              models + sceneConfig);
  // A second run over the same tree, as the build makes when the generator changed,
  // rewrites every file (the databases too) with the same bytes.
  std::string error;
  ASSERT_TRUE(velacontent::writeContent(g.media(), error)) << error;
  const auto second = treeBytes(g.media() + "/..");
  // Equal sizes, together with finding each first key again below, mean that both runs have
  // exactly the same file names.
  ASSERT_EQ(first.size(), second.size());
  for (const auto& f : first) {
    SCOPED_TRACE(f.first);
    ASSERT_TRUE(second.count(f.first));
    // Two empty files would compare equal, so emptiness is ruled out on its own.
    EXPECT_FALSE(f.second.empty());
    // The comparison sits inside EXPECT_TRUE so that a difference does not print whole binary
    // files, as EXPECT_EQ would.
    EXPECT_TRUE(f.second == second.at(f.first)) << "differs between two runs";
  }
}

TEST(Generation, SongDatabaseListsEverySongDownloaded) {
  const Generated& g = Generated::get();
  ASSERT_TRUE(g.ok()) << g.error();
  // Keeps the loops over the songs from passing with nothing to check.
  ASSERT_GE(defaultSongs().size(), 5u);
  CSongStorageDb db(nullptr, g.config("songstorage.db"));
  ASSERT_EQ(db.open(), 0);
  tSongInfoMap songs;
  ASSERT_EQ(db.songTable().queryAllSong(songs), 0);
  tSongExInfoMap stats;
  ASSERT_EQ(db.songExTable().queryAllSong(stats), 0);
  // The map is keyed by song id, so two default songs with one id would leave it smaller than the
  // list.
  ASSERT_EQ(songs.size(), defaultSongs().size());
  std::set<int> languages;
  for (const velacontent::Song& s : defaultSongs()) {
    SCOPED_TRACE(s.id);
    ASSERT_TRUE(songs.count(s.id));
    const tSongInfo& row = songs.at(s.id);
    // The row holds wide text and the song UTF-8, so both are compared as UTF-8.
    EXPECT_EQ(Os::wideToUtf8(row.sSongTitle), s.title);
    EXPECT_EQ(Os::wideToUtf8(row.sPYTitle), s.pinyinTitle);
    EXPECT_EQ(Os::wideToUtf8(row.sSinger), s.singer);
    EXPECT_EQ(Os::wideToUtf8(row.sPYSinger), s.pinyinSinger);
    EXPECT_EQ(row.LType, s.language);
    EXPECT_EQ(row.singertype, s.singerType);
    EXPECT_EQ(row.subType, s.subType);
    EXPECT_EQ(row.State, 1000);
    EXPECT_EQ(Os::wideToUtf8(row.WmaName), velacontent::songFileName(s, ".wav"));
    EXPECT_EQ(Os::wideToUtf8(row.DatName), velacontent::songFileName(s, ".dat"));
    // The size is taken from the file on disk, so the row must be written from the finished file.
    EXPECT_EQ(row.WmaSize,
              static_cast<double>(std::filesystem::file_size(g.song(velacontent::songFileName(s, ".wav")))));
    EXPECT_EQ(row.DatSize,
              static_cast<double>(std::filesystem::file_size(g.song(velacontent::songFileName(s, ".dat")))));
    // Downloaded sizes equal to the full ones describe complete files.
    EXPECT_EQ(row.DownWmaSize, row.WmaSize);
    EXPECT_EQ(row.DownDatSize, row.DatSize);
    // An MD5 digest is 16 bytes, so 32 hex digits. Only the length is checked here.
    EXPECT_EQ(row.WmaMD5.size(), 32u);
    EXPECT_TRUE(stats.count(s.id)) << "a song without statistics is not listed";
    languages.insert(row.LType);
  }
  EXPECT_GE(languages.size(), 2u);

  // The song list leaves the database as it is when the song library applies it.
  tSongInfo listed;
  TiXmlDocument doc;
  // Parsed from memory with the encoding stated outright, so that it is not left to detection.
  doc.Parse(testsupport::readFile(g.config("song.xml")).c_str(), nullptr, TIXML_ENCODING_UTF8);
  ASSERT_FALSE(doc.Error());
  int n = 0;
  // The first element is sought by name, but the step takes the next element of any name. Whatever
  // follows the first Song is therefore read and counted as a song too.
  for (const TiXmlElement* e = doc.RootElement()->FirstChildElement("Song"); e; e = e->NextSiblingElement(), ++n) {
    ASSERT_EQ(CSongStorageDb::readSong(e, listed), 0);
    // at() throws for a listed id that the database does not have, which fails the test as well.
    EXPECT_EQ(CDbSongTable::compareSong(songs.at(listed.song_id), listed), 0) << listed.song_id;
  }
  EXPECT_EQ(n, static_cast<int>(songs.size()));
}

// The package reader keeps one open package behind free functions: InitDATInfo opens it, the
// getters hand out pointers, and ClearDatInfo ends it. The pointers are used only between those
// two calls. The evaluation engine and the pitch view then read the same song from its files.
TEST(Generation, PackagesCarryLyricPitchAndMelody) {
  const Generated& g = Generated::get();
  ASSERT_TRUE(g.ok()) << g.error();
  for (const velacontent::Song& s : defaultSongs()) {
    SCOPED_TRACE(s.id);
    const velacontent::Timeline t = velacontent::timeline(s);
    // The readers take narrow paths in GBK, while the paths of the tree are UTF-8.
    const std::string dat = Os::utf8ToGbk(g.song(velacontent::songFileName(s, ".dat")));
    ASSERT_EQ(InitDATInfo(dat.c_str(), 0), 0);
    const _tDatLyricWord* words = nullptr;
    const _tDatPitchGroup* groups = nullptr;
    const int32_t* ends = nullptr;
    int wordCount = 0, groupCount = 0, endCount = 0;
    ASSERT_TRUE(GetSongLyric(&words, &wordCount));
    ASSERT_TRUE(GetSongPitch(&groups, &groupCount));
    ASSERT_TRUE(GetSongSentenceLine(&ends, &endCount));
    EXPECT_EQ(static_cast<size_t>(wordCount), noteCount(t));
    ASSERT_EQ(static_cast<size_t>(groupCount), t.sentences.size());
    ASSERT_EQ(static_cast<size_t>(endCount), t.sentences.size());
    const velacontent::TimedNote& first = t.sentences[0].notes[0];
    EXPECT_EQ(words[0].time, first.startMs);
    // The text is built from pointer and length, so the check does not depend on a terminator.
    EXPECT_EQ(Os::gbkToUtf8(std::string(words[0].text, static_cast<size_t>(words[0].length))), first.word);
    // Each note gives two pitch points: a sentence of four notes has a group of eight.
    EXPECT_EQ(groups[0].count, static_cast<int>(2 * t.sentences[0].notes.size()));
    EXPECT_NEAR(groups[0].points[0].value, velacontent::keyHz(first.key), 1e-3);
    EXPECT_EQ(ends[endCount - 1], t.sentences.back().endMs);
    LyricSentenceTable table{};
    ASSERT_EQ(GetLyricStruct(&table), 0);
    // The table is in seconds and the timeline in milliseconds: a start at 1500 ms reads as 1.5.
    EXPECT_NEAR(table.fTime[0][0], first.startMs / 1000.0, 1e-3);
    ClearDatInfo();

    // The engine reads the same melody from the package and from its pitch-track file.
    ASSERT_EQ(TJE_ReadSongOrigFeatureFromTXT(dat.c_str()), 1);
    // A copy, since the second read below is fetched through the same accessor and a reference
    // could then show the new data, comparing the track with itself.
    const SongOrigFeature fromPackage = *TJE_GetSongOrigFeature();
    ASSERT_EQ(TJE_ReadSongOrigFeatureFromTXT(Os::utf8ToGbk(g.song(velacontent::songFileName(s, ".fto"))).c_str()), 1);
    const SongOrigFeature& fromFto = *TJE_GetSongOrigFeature();
    EXPECT_EQ(fromFto.kind, 1);
    ASSERT_EQ(fromFto.pitch.size(), fromPackage.pitch.size());
    // One pitch value covers 50 ms, so a song whose last sentence ends at 30000 ms needs at least
    // 600 values.
    ASSERT_GE(fromFto.pitch.size(), static_cast<size_t>(t.sentences.back().endMs / 50));
    EXPECT_NEAR(fromFto.startTimeDiff, first.startMs / 1000.0, 1e-3);
    for (size_t k = 0; k < fromFto.pitch.size(); ++k) EXPECT_NEAR(fromFto.pitch[k], fromPackage.pitch[k], 0.01) << k;
    // Two steps past the start lie inside the first note instead of on its edge: a start at 1000
    // ms gives index 22, which is 1100 ms.
    const size_t inFirst = static_cast<size_t>(first.startMs / 50 + 2);
    EXPECT_NEAR(fromFto.pitch[inFirst], velacontent::keyHz(first.key), 0.01);

    // The pitch view takes the same track and the lyric's sentences.
    FtoSummary summary{};
    // This reader reports success with 1, where InitDATInfo reports it with 0.
    ASSERT_EQ(SetFTOFile(Os::utf8ToGbk(g.song(velacontent::songFileName(s, ".fto"))).c_str(), &summary), 1);
    EXPECT_NEAR(summary.fStartMs, first.startMs, 1.0);
    EXPECT_GT(summary.fMax, summary.fMinPos);
    LyricSentenceTable spans{};
    ASSERT_EQ(SetLyricFile(Os::utf8ToGbk(g.song(velacontent::songFileName(s, ".xml"))).c_str(), &spans), 1);
    for (size_t i = 0; i < t.sentences.size(); ++i) {
      EXPECT_NEAR(spans.fTime[i][0], t.sentences[i].notes.front().startMs / 1000.0, 1e-3) << i;
      EXPECT_NEAR(spans.fTime[i][1], t.sentences[i].notes.back().endMs / 1000.0, 1e-3) << i;
    }
    // The entry after the last sentence holds 2 to the power 31, far beyond any song time. A float
    // represents it exactly, so the exact comparison is sound.
    EXPECT_EQ(spans.fTime[t.sentences.size()][0], 2147483648.0f);
  }
}

// The sound engine is started once, before the first player is created, and shut down after the
// last one has been released.
TEST(Generation, AccompanimentsPlayForTheWholeSong) {
  const Generated& g = Generated::get();
  ASSERT_TRUE(g.ok()) << g.error();
  ASSERT_TRUE(TunePlayerInit());
  for (const velacontent::Song& s : defaultSongs()) {
    SCOPED_TRACE(s.id);
    const velacontent::Timeline t = velacontent::timeline(s);
    EXPECT_GE(t.lengthMs, 20000) << "a few tens of seconds";
    IPlayer* player = CreatePlayer();
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(player->SetFileName(Os::utf8ToWide(g.song(velacontent::songFileName(s, ".wav"))).c_str(), 0, 0));
    // Starting from zero, a duration that is never filled in fails the comparison below.
    double seconds = 0;
    player->GetDuration(&seconds);
    EXPECT_NEAR(seconds, t.lengthMs / 1000.0, 0.05);
    player->Release();
  }
  TunePlayerUnInit();
}

// Starts from the program folder alone: the media object finds the folders from there, and the
// configuration loaded through it names the database. The earlier test opens the same database by
// its direct path.
TEST(Generation, SongLibraryFindsTheSongsInTheRunnableTree) {
  const Generated& g = Generated::get();
  ASSERT_TRUE(g.ok()) << g.error();
  const CFrameMedia media(g.programFolder());
  ASSERT_TRUE(media.loaded());
  tSongStorageCfg cfg;
  ASSERT_EQ(cfg.load(media), 0);
  CSongStorageDb db(nullptr, cfg.databasePath, media);
  ASSERT_EQ(db.open(), 0);
  const size_t songs = defaultSongs().size();
  // Downloaded songs, and songs by each category the song window offers.
  struct Case {
    // A -1 leaves that filter open. Category 2 goes with a language, 3 with a singer type and 6
    // with a motif, so {0, 2, -1, 3, -1, 1} expects one song of language 3. The numbers are tied
    // to the default songs and change with them.
    int set, category, singerType, langType, subType;
    size_t expected;
  } cases[] = {{0, -1, -1, -1, -1, songs}, {1, 0, -1, -1, -1, songs}, {0, 2, -1, 3, -1, 1},
               {0, 3, 2, -1, -1, 3},       {0, 6, -1, -1, 2, 1},      {0, 1, -1, -1, -1, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.category);
    // If the query left the count at -1, the cast would turn it into a huge number that matches no
    // expected value.
    int count = -1;
    ASSERT_EQ(
        db.songTable().querySongCount(0, 100, c.set, L"", L"", c.category, c.singerType, c.langType, c.subType, count),
        0);
    EXPECT_EQ(static_cast<size_t>(count), c.expected);
  }
  for (const velacontent::Song& s : defaultSongs()) {
    SCOPED_TRACE(s.id);
    // A value without a configured name would put the song under no button of that kind.
    EXPECT_TRUE(cfg.getLangTypes().count(s.language));
    EXPECT_TRUE(cfg.getSingerTypes().count(s.singerType));
    EXPECT_TRUE(cfg.getSongMotifs().count(s.subType));
    for (const char* extension : {".wav", ".dat"})
      EXPECT_TRUE(std::filesystem::exists(songFilePath(media, velacontent::songFileName(s, extension))));
  }
}

// The song window's category buttons show the counts of the configured names: each
// name's count is the number of songs of its value.
TEST(Generation, SongCategoryCountsFollowTheSongs) {
  const Generated& g = Generated::get();
  ASSERT_TRUE(g.ok()) << g.error();
  const CFrameMedia media(g.programFolder());
  tSongStorageCfg cfg;
  ASSERT_EQ(cfg.load(media), 0);
  CSongStorageDb db(nullptr, cfg.databasePath, media);
  ASSERT_EQ(db.open(), 0);
  tSongCategoryCounts counts;
  // One object gathers the results: each call adds the counts of its own category.
  for (int category : {2, 3, 6}) countSongCategories(db.songTable(), category, counts);
  // The rows refer to maps inside cfg and counts without copying them, so both must outlive the
  // table. The member pointer picks the song field that the names stand for.
  const struct {
    const char* what;
    const tSongStorageCfg::Names& names;
    const tSongCategoryCounts::Counts& counts;
    int velacontent::Song::*field;
  } tables[] = {{"singer", cfg.getSingerTypes(), counts.singerTypeCounts, &velacontent::Song::singerType},
                {"language", cfg.getLangTypes(), counts.langCounts, &velacontent::Song::language},
                {"motif", cfg.getSongMotifs(), counts.motifCounts, &velacontent::Song::subType}};
  for (const auto& t : tables) {
    SCOPED_TRACE(t.what);
    int counted = 0;
    for (const auto& name : t.names) {
      SCOPED_TRACE(name.first);
      int expected = 0;
      for (const velacontent::Song& s : defaultSongs()) expected += s.*t.field == name.first;
      const auto shown = t.counts.find(name.first);
      // A configured name needs an entry even when no song has its value; the count is then 0, not
      // absent.
      ASSERT_NE(shown, t.counts.end()) << "the window counts no songs of " << name.first;
      EXPECT_EQ(shown->second, expected);
      counted += shown->second;
    }
    // Only configured names are summed, so a song whose value has no name is missing from the
    // total.
    EXPECT_EQ(counted, static_cast<int>(defaultSongs().size())) << "every song has a named value";
  }
  // Two of the songs are sung by men.
  EXPECT_EQ(counts.singerTypeCounts[cfg.getSingerTypes().begin()->first], 2);
}
