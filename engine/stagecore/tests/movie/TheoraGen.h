#pragma once
// Writes small Ogg Theora clips of a moving colour pattern.
#include <string>

namespace movie_test {

// `frames` frames of width x height (multiples of 16) at `fps`; false when encoding fails.
bool writeTheoraClip(const std::string& path, int width, int height, int fps, int frames);

}  // namespace movie_test
