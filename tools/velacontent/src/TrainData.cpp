/*
 * Makes the training records for the tunejudge engine from synthetic takes. writeTrainingData
 * fills a scratch folder with the song packages and a WAV file for each song and kind of take, has
 * batchCompare run the engine over it, then puts known scores in place of the engine's and writes
 * the records to the program folder. The packages and takes must be in place and the engine
 * initialised before the batch run. Scratch and TempFolderEnv undo their changes on each way out.
 */
#include "velacontent/TrainData.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>

#include "tunejudge/Engine.h"
#include "velacontent/Synth.h"
#include "velacontent/Takes.h"

namespace velacontent {

namespace {

// The scratch folder, removed with the object.
class Scratch {
 public:
  Scratch() {
    std::error_code ec;
    // The process id keeps runs at the same time in separate folders.
    m_path = (std::filesystem::temp_directory_path(ec) / ("velacontent-takes-" + std::to_string(::getpid()))).string();
    // A leftover folder must go first: create_directories returns false for one that exists, and
    // m_ok would then report a failure.
    std::filesystem::remove_all(m_path, ec);
    m_ok = std::filesystem::create_directories(m_path, ec);
  }
  ~Scratch() {
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
  }
  // A copy would remove the folder while the first object still uses it.
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  bool ok() const { return m_ok; }
  const std::string& path() const { return m_path; }

 private:
  std::string m_path;
  bool m_ok = false;
};

// TMPDIR set to a folder while the object lives, then as it was.
class TempFolderEnv {
 public:
  explicit TempFolderEnv(const std::string& folder) {
    // Copied at once, because setenv may overwrite the text getenv points to.
    if (const char* was = std::getenv("TMPDIR")) m_was = was;
    // Tells an empty TMPDIR from an unset one, so the destructor restores the right state. The
    // variable belongs to the whole process, so other threads see the change as well.
    m_had = std::getenv("TMPDIR") != nullptr;
    ::setenv("TMPDIR", folder.c_str(), 1);
  }
  ~TempFolderEnv() {
    if (m_had)
      ::setenv("TMPDIR", m_was.c_str(), 1);
    else
      ::unsetenv("TMPDIR");
  }
  TempFolderEnv(const TempFolderEnv&) = delete;
  TempFolderEnv& operator=(const TempFolderEnv&) = delete;

 private:
  std::string m_was;
  bool m_had = false;
};

}  // namespace

bool batchCompare(const std::string& folder, std::vector<TrainRecord>& records) {
  // Needs a name: an unnamed object would restore TMPDIR before the batch run begins.
  const TempFolderEnv env(folder);
  // The result file is read only after the batch run has returned 1.
  return TJE_BatchProcessMid(folder) == 1 && tj::readTrainData(folder + "/BatchCompare.txt", records) == 1;
}

bool writeTrainingData(const std::string& songFolder, const std::string& programFolder, std::string& error) {
  // Declared first, so the early returns below also remove the folder.
  Scratch scratch;
  if (!scratch.ok()) {
    error = "cannot make a scratch folder for the training takes";
    return false;
  }
  std::map<std::string, double> listener;  // take name -> label
  for (const Song& song : defaultSongs()) {
    const std::string package = songFileName(song, ".dat");
    std::error_code ec;
    std::filesystem::copy_file(songFolder + "/" + package, scratch.path() + "/" + package,
                               std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) {
      error = "cannot copy " + songFolder + "/" + package + " for the training takes";
      return false;
    }
    const Timeline t = timeline(song);
    for (const TakeKindInfo& kind : takeKinds()) {
      const std::string name = std::to_string(song.id) + "_" + kind.name;
      // Steps of 16 between songs leave room for the kind, so takes get different seeds while
      // kinds stay below 16. Song 10001 starts from 160016.
      const unsigned seed = static_cast<unsigned>(song.id) * 16u + static_cast<unsigned>(kind.kind);
      if (!writeWave(scratch.path() + "/" + name + ".wav", pcm16(sungTake(t, kind.kind, seed, kTakeRate)), kTakeRate)) {
        error = "cannot write the training take " + name;
        return false;
      }
      // Keyed by the WAV file's name without its extension, such as 10001_onpitch, which the
      // engine's records must repeat.
      listener[name] = kind.listener;
    }
  }

  // The batch tool compares every take with its song's melody; the scores it shows from
  // the records it has are replaced by the listener's.
  const std::string folder = scratch.path() + "/";
  EvalParams params = gradingEvalParams(folder);
  TJE_Init(&params);
  std::vector<TrainRecord> records;
  // Five songs with seven kinds make 35 takes, and as many records are expected.
  if (!batchCompare(scratch.path(), records) || records.size() != listener.size()) {
    error = "the evaluation engine's batch tool did not compare every training take";
    return false;
  }
  for (TrainRecord& r : records) {
    const auto label = listener.find(r.strName);
    if (label == listener.end()) {
      error = "the batch tool named an unknown take " + r.strName;
      return false;
    }
    // The measured difference stays as the engine gave it and is copied to the second field; only
    // the three scores take the listener's label.
    r.dDiff2 = r.dDiff;
    r.dBril = r.dChar = r.dFina = label->second;
  }
  std::error_code ec;
  std::filesystem::create_directories(programFolder, ec);
  const std::string path = programFolder + "/" + kTrainDataName;
  if (tj::writeTrainData(path, records) != 1) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace velacontent
