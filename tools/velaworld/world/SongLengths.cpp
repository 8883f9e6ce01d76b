/*
 * Works out how long each listed song plays from the header of its wave file, without reading the
 * samples. readSongLengths walks the XML list and calls waveLengthMs for each usable entry; a
 * length of 0 means failure there and keeps the song out of the map.
 */
#include "velaworld/world/SongLengths.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace velaworld {

namespace {

// Reads a little-endian number from its last byte down: 44 AC gives 0xAC, then 0xAC44 = 44100.
uint32_t le(const char* p, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(p[i]);
  return v;
}

// A music name of the list: one plain file name of the song folder.
bool plainName(const char* name) {
  return name && *name && !std::strchr(name, '/') && !std::strchr(name, '\\') && std::strcmp(name, ".") != 0 &&
         std::strcmp(name, "..") != 0;
}

}  // namespace

uint64_t waveLengthMs(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return 0;
  const uint64_t size = static_cast<uint64_t>(in.tellg());
  in.seekg(0);
  char head[12];
  if (!in.read(head, sizeof head) || std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0)
    return 0;
  uint32_t byteRate = 0;
  // The chunks up to the samples; a few are enough for any wave.
  for (int chunks = 0; chunks < 16; ++chunks) {
    char chunk[8];
    if (!in.read(chunk, sizeof chunk)) return 0;
    const uint64_t length = le(chunk + 4, 4);
    // RIFF chunks start at even offsets, so an odd length of 5 takes 6 bytes in the file.
    const uint64_t padded = length + (length & 1);
    if (std::memcmp(chunk, "data", 4) == 0) {
      const uint64_t at = static_cast<uint64_t>(in.tellg());
      // The format chunk must come before the samples, or there is no rate to divide by.
      if (byteRate == 0) return 0;
      // With 352800 bytes at 176400 bytes a second this gives 2000 ms.
      return std::min(length, size > at ? size - at : 0) * 1000 / byteRate;
    }
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      char fmt[16];
      // Format tag 1 is plain PCM, whose length follows from the byte rate alone.
      if (length < sizeof fmt || !in.read(fmt, sizeof fmt) || le(fmt, 2) != 1) return 0;
      byteRate = le(fmt + 8, 4);
      in.seekg(static_cast<std::streamoff>(padded - sizeof fmt), std::ios::cur);
    } else {
      in.seekg(static_cast<std::streamoff>(padded), std::ios::cur);
    }
  }
  return 0;
}

bool readSongLengths(const std::string& contentFolder, std::map<uint16_t, uint64_t>& out, std::string& error) {
  const std::string list = contentFolder + "/userdata/config/song.xml";
  TiXmlDocument doc;
  if (!doc.LoadFile(list.c_str())) {
    error = doc.ErrorDesc();
    return false;
  }
  const TiXmlElement* root = doc.FirstChildElement("SongStorage");
  if (!root) {
    error = "no song list";
    return false;
  }
  for (const TiXmlElement* song = root->FirstChildElement("Song"); song; song = song->NextSiblingElement("Song")) {
    const char* id = song->Attribute("id");
    const TiXmlElement* files = song->FirstChildElement("files");
    const TiXmlElement* music = files ? files->FirstChildElement("music") : nullptr;
    if (!id || !music || !plainName(music->Attribute("name"))) continue;
    char* end = nullptr;
    const long number = std::strtol(id, &end, 10);
    // The whole text must be a number from 1 to 65535, so "12a" is skipped and the cast below
    // loses nothing.
    if (!end || *end != '\0' || number <= 0 || number > 0xFFFF) continue;
    const uint64_t ms = waveLengthMs(contentFolder + "/userdata/song/" + music->Attribute("name"));
    if (ms > 0) out[uint16_t(number)] = ms;
  }
  return true;
}

}  // namespace velaworld
