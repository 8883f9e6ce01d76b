#pragma once
// Media files for the player tests, written by the tests themselves.
#include <cstdint>
#include <string>
#include <vector>

namespace fixtures {

// A RIFF WAVE file of interleaved 16-bit samples.
bool writeWav(const std::string& path, int rate, int channels, const std::vector<int16_t>& samples);

// A Matroska file with two 16-bit PCM audio streams titled titleA and titleB (UTF-8).
bool writeTwoStreams(const std::string& path, int rate, int channels, const std::string& titleA,
                     const std::vector<int16_t>& a, const std::string& titleB, const std::vector<int16_t>& b);

// Interleaved stereo: `seconds` of a sine of `amplitude` on the left (and on the
// right when `bothChannels`), silence elsewhere.
std::vector<int16_t> tone(int rate, double seconds, double hz, int amplitude, bool bothChannels);

}  // namespace fixtures
