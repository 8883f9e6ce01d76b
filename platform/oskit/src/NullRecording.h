#pragma once
// What the null playback device plays, mixed into one WAV file (see setNullPlaybackWav).
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace Os {
namespace nullrec {

using Clock = std::chrono::steady_clock;

// The file the recording goes to; empty: none.
void setPath(const std::string& path);

// An output opens or closes; the last one to close writes out everything held.
void outputOpened();
void outputClosed();

// Frames of one output that start playing at `start`, played `speed` times faster than
// real time; mixed in where the recording's clock has them.
void add(Clock::time_point start, double speed, const int16_t* frames, size_t frameCount, unsigned rate,
         unsigned channels);

}  // namespace nullrec
}  // namespace Os
