#pragma once
// Whole-song comparison of the sung record with the reference, and the shown-score model.
#include <cstddef>
#include <vector>

#include "scoring/TuneJudge.h"

namespace tj {

// 20 log10 of a frequency through the natural logarithm; 0 for values that are not positive.
double levelOf(double hz);

// Values farther than two sample standard deviations from the mean become 1.0 (no pitch).
void outlierRule(std::vector<double>& hz);

// sum(a b) / (|a| |b|); 1 when the product of the norms is 1e-8 or less.
double normalisedCorrelation(const std::vector<double>& a, const std::vector<double>& b);

// Sets the six doubles to 1000.0.
void failDiff(SongDiff& out);

// Against a reference from audio (kind 0) and from MIDI (kind 1); 1 on success, 0 with the
// six doubles at 1000.0 on failure. Both work on copies of the records.
int compareWithAudioReference(const SongOrigFeature& ref, const SongSingFeature& sung, SongDiff& out);
int compareWithMidiReference(const SongOrigFeature& ref, const SongSingFeature& sung, SongDiff& out);

// Share of frames in long runs of unmatched frames, on the collected core pitch and sung pitch
// copy tracks (Hz) of the MIDI comparison; 1000.0 without frames.
double runRule(std::vector<double> core, std::vector<double> sung);

// The shown-score model: the chosen training records (indices, K of them) and their
// normalised reconstruction weights. 0 when the training set is empty or the inversion fails.
int showScoreWeights(const SongDiff& diff, std::vector<size_t>& neighbours, std::vector<double>& weights);

// 1 with out filled and clipped to 0 .. 1000; 0 with out untouched.
int diffToShowScore(const SongDiff& diff, ShowScore& out);

}  // namespace tj
