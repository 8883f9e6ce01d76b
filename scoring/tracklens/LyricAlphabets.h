#pragma once
// The two alphabets of scrambled lyric times: the same 65 characters (digits, Latin
// letters in both cases, '.', '-' and '/') in two orders of the lyric format. A scrambled
// character at position p of the first stands for the character at p - key of the second.
namespace tracklens {

constexpr int kAlphabetSize = 65;
constexpr char kScrambledAlphabet[kAlphabetSize + 1] =
    "QwErTyUiOpAsDfGhJkLzXNVx-825/RvmSCgBc9ZeYdj.bF0I7P6134HnutMqWlKao";
constexpr char kClearAlphabet[kAlphabetSize + 1] = "854732.6910bChiUXdLKJSyjxmzq-wWQcfplngvOBsGPIHuArTFVRMokEaZtYeD/N";

}  // namespace tracklens
