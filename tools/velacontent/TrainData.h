#pragma once
// The evaluation engine's training data "trainData.dat" for the shown score: every song
// sung by a take of every kind, compared with its melody by the engine's batch tool and
// labelled with the score a listener gives that kind of take.
#include <string>
#include <vector>

#include "scoring/TuneJudge.h"

namespace velacontent {

constexpr const char* kTrainDataName = "trainData.dat";

// Writes "<programFolder>/trainData.dat" from the song packages "<id>.dat" in songFolder;
// false with `error` set on the first failure. The takes are compared in a scratch folder
// under the system's temporary folder, removed afterwards.
bool writeTrainingData(const std::string& songFolder, const std::string& programFolder, std::string& error);

// The engine's batch tool over `folder` (song packages "<title>.dat", takes named after
// them) with the engine's parameters as they are: its records from "BatchCompare.txt";
// false when it fails. The engine's temporary files go into the folder meanwhile, so that
// runs side by side do not share them.
bool batchCompare(const std::string& folder, std::vector<TrainRecord>& records);

}  // namespace velacontent
