#pragma once
// The song library's running downloads over a download manager of its own: songs (the
// accompaniment and the lyric data file) and lyric data files alone, by song id. Polled
// on the main thread once per frame.
#include <map>
#include <string>

class CSongStorage;
namespace HttpDownloader {
class IManager;
}

// One song download; paths are GBK, sizes in bytes.
struct tSongDownload {
  std::string songPath;    // accompaniment file in the song folder
  std::string songUrl;     // the key of its task
  std::string songDigest;  // expected MD5
  double songSize = 0;
  double songDone = 0;  // bytes received, as last reported
  int songState = 0;    // last task state read (0 before the first)
  std::string lyricPath;
  std::string lyricUrl;
  std::string lyricDigest;
  double lyricSize = 0;
  double lyricDone = 0;
  int lyricState = 0;
  int changed = 0;  // kUnchanged, kChanged or kCancelled
};

// One download of a lyric data file alone.
struct tLyricDownload {
  std::string path;
  std::string url;
  std::string digest;
  double size = 0;
  double done = 0;
  int state = 0;
  int changed = 0;  // kUnchanged or kChanged
};

class CSongDownloadList {
 public:
  enum { kUnchanged = 0, kChanged = 1, kCancelled = -1 };
  // addSong and addLyric: no manager; an entry that cannot be downloaded.
  enum { kNoManager = -1, kRefused = -2 };
  static const int kMaxTasks = 3;

  typedef std::map<int, tSongDownload> tSongMap;
  typedef std::map<int, tLyricDownload> tLyricMap;

  explicit CSongDownloadList(CSongStorage* owner);
  // Destroys the manager; tasks and files stay as they are.
  ~CSongDownloadList();
  CSongDownloadList(const CSongDownloadList&) = delete;
  CSongDownloadList& operator=(const CSongDownloadList&) = delete;

  // Requests each file not yet received and stores the entry, replacing one of the same
  // song. A song with a file of size 0, or without a path, is refused with a log line.
  int addSong(int songId, const tSongDownload& download);
  int addLyric(int songId, const tLyricDownload& download);
  // Marks the song's entry cancelled and drops its tasks; a lyric data file that a
  // lyric-only entry of the same song waits for keeps its task.
  int cancel(int songId);
  // Reads the state of every unfinished task.
  void poll();
  // Drops finished, failed and cancelled entries with their tasks (and the files of the
  // failed and cancelled); the others are marked unchanged.
  void sweep();

  // Thousandths of a song's two files received, 1 to 1000.
  static int progressOf(const tSongDownload& download);

  const tSongMap& songs() const { return m_songs; }
  const tLyricMap& lyrics() const { return m_lyrics; }
  bool hasManager() const { return m_manager != nullptr; }

 private:
  int readState(const std::string& url);
  void removeFile(const std::string& path);

  tSongMap m_songs;
  tLyricMap m_lyrics;
  CSongStorage* m_owner;
  HttpDownloader::IManager* m_manager;
};
