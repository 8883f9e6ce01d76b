// The MIDI file kit over libsmf: tracks merged in time order, notes paired, events handed
// on in the order of their start times.
#include "tunejudge/MidiKit.h"

#include <smf.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <list>
#include <map>
#include <vector>

#include "tunejudge/Engine.h"

namespace tj {
namespace {

// An entry waiting for delivery. While open is set, it holds back itself and everything queued
// behind it.
struct Pending {
  MidiEvent event;
  bool open = false;  // a note whose note-off has not been read
};

int64_t toMs(double seconds) {
  const double ms = std::floor(seconds * 1000.0 + 0.5);
  // Written as a negated test so that NaN also gives 0; casting it or a value beyond int64_t would
  // be undefined.
  if (!(ms > -9.0e18 && ms < 9.0e18)) return 0;
  return static_cast<int64_t>(ms);
}

}  // namespace

MidiEventReader::MidiEventReader(std::string fileNameGbk, std::string selection)
    : m_fileName(std::move(fileNameGbk)), m_selection(std::move(selection)) {}

namespace {

// The bytes 0x01 0xE0 give 480. The caller must have checked that the bytes are there.
unsigned be16(const unsigned char* p) { return static_cast<unsigned>(p[0]) << 8 | p[1]; }
uint32_t be32(const unsigned char* p) { return static_cast<uint32_t>(be16(p)) << 16 | be16(p + 2); }

// A variable-length quantity of at most four bytes inside [at, end).
bool readVlq(const unsigned char*& at, const unsigned char* end, uint32_t& value) {
  // Each byte adds seven bits, the top bit meaning that more follow: 0x81 0x48 gives 1 * 128 + 72
  // = 200. On failure the position has already moved, so callers give up instead of retrying.
  value = 0;
  for (int i = 0; i < 4; ++i) {
    if (at >= end) return false;
    const unsigned char b = *at++;
    value = value << 7 | (b & 0x7F);
    if (!(b & 0x80)) return true;
  }
  return false;
}

// One track's events: every event whole, running status only after channel messages,
// data bytes below 0x80, and the end-of-track event last.
bool plausibleTrack(const unsigned char* at, const unsigned char* end) {
  // Zero means that no running status is in force, which is unambiguous since a status byte is at
  // least 0x80.
  unsigned running = 0;
  while (at < end) {
    uint32_t delta = 0;
    if (!readVlq(at, end, delta) || at >= end) return false;
    unsigned status = *at;
    if (status & 0x80) {
      ++at;
    } else if (running) {
      // The byte just read is the first data byte, so the position is not advanced.
      status = running;
    } else {
      return false;
    }
    if (status == 0xFF) {
      running = 0;
      if (at >= end) return false;
      const unsigned type = *at++;
      uint32_t length = 0;
      // The length is compared with the bytes left; adding it to the pointer first could step
      // outside the buffer.
      if (!readVlq(at, end, length) || length > static_cast<uint32_t>(end - at)) return false;
      at += length;
      if (type == 0x2F) return length == 0 && at == end;
    } else if (status == 0xF0) {  // libsmf reads no 0xF7 escapes
      running = 0;
      uint32_t length = 0;
      if (!readVlq(at, end, length) || length > static_cast<uint32_t>(end - at)) return false;
      at += length;
    } else if (status >= 0xF0) {
      return false;
    } else {
      running = status;
      // Program change (0xC0) and channel pressure (0xD0) carry one data byte, the other channel
      // messages two.
      const int data = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2;
      for (int i = 0; i < data; ++i) {
        if (at >= end || (*at & 0x80)) return false;
        ++at;
      }
    }
  }
  // The bytes ran out without an end-of-track event.
  return false;
}

// The whole file structure as libsmf wants it. libsmf asserts on some malformed tracks and
// does not free its object when it refuses a header, so such files are refused here first.
bool plausibleFile(const unsigned char* b, size_t length) {
  // The length test comes first because the reads after it need all 14 header bytes.
  if (length < 14 || std::memcmp(b, "MThd", 4) != 0 || be32(b + 4) != 6) return false;
  const unsigned format = be16(b + 8), tracks = be16(b + 10), division = be16(b + 12);
  // libsmf reads formats 0 and 1 and pulses a quarter note only, not frames a second.
  if (format > 1 || tracks == 0 || (format == 0 && tracks != 1) || division == 0 || (division & 0x8000)) return false;
  size_t at = 14;
  unsigned found = 0;
  while (at < length) {
    if (length - at < 8 || std::memcmp(b + at, "MTrk", 4) != 0) return false;
    const uint32_t size = be32(b + at + 4);
    at += 8;
    if (size > length - at || !plausibleTrack(b + at, b + at + size)) return false;
    at += size;
    ++found;
  }
  return found == tracks;
}

}  // namespace

// A file that cannot be opened leaves bytes empty, which ends in onEnd without events, just like a
// refused file.
void MidiEventReader::read() {
  std::string bytes;
  if (!m_fileName.empty()) {
    std::ifstream in(fsPath(m_fileName), std::ios::binary);
    if (in.is_open()) bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  readBytes(bytes.data(), bytes.size());
}

void MidiEventReader::readBytes(const void* data, size_t length) {
  smf_t* smf = nullptr;
  // The order of the tests matters: the structure check reads the bytes only once pointer and
  // length are known to be usable, and libsmf takes the length as an int.
  if (data && length > 0 && length <= static_cast<size_t>(std::numeric_limits<int>::max()) &&
      plausibleFile(static_cast<const unsigned char*>(data), length))
    smf = smf_load_from_memory(data, static_cast<int>(length));
  readLoaded(smf);
}

// Takes over the loaded object and deletes it on both ways out. A normal return has called either
// onEnd or onAbort, not both; onEnd also follows an onError.
void MidiEventReader::readLoaded(void* loaded) {
  smf_t* smf = static_cast<smf_t*>(loaded);
  if (!smf) {
    onEnd();
    return;
  }
  const bool wantNotes = m_selection.find('N') != std::string::npos;
  const bool wantControls = m_selection.find('C') != std::string::npos;
  const bool wantTexts = m_selection.find('t') != std::string::npos;

  // It has to be a list: the iterators kept in open must survive insertions at the back and
  // removals at the front.
  std::list<Pending> pending;
  std::vector<std::list<Pending>::iterator> open;
  std::map<int, double> lastSecondsOfTrack;
  int64_t lastMs = 0;
  bool aborted = false;

  // Stops at the first note still sounding. If note A lasts from 0 to 1000 ms and B from 200 to
  // 400, B is complete at 400 but waits until A ends, so A is delivered first.
  auto deliverReady = [this, &pending]() {
    while (!pending.empty() && !pending.front().open) {
      const MidiEvent event = std::move(pending.front().event);
      pending.pop_front();
      onEvent(event);
    }
  };
  auto enqueue = [&](MidiEvent&& event, bool isOpen) {
    // Bounds the queue, which one note that is never stopped would otherwise let grow through the
    // rest of the song.
    if (pending.size() >= kMostPending) {
      aborted = true;
      return pending.end();
    }
    pending.push_back(Pending{std::move(event), isOpen});
    return std::prev(pending.end());
  };

  smf_rewind(smf);
  for (smf_event_t* e = smf_get_next_event(smf); e; e = smf_get_next_event(smf)) {
    // A track seen for the first time starts at 0, so its first pause is measured from the
    // beginning of the song.
    double& lastSeconds = lastSecondsOfTrack[e->track_number];
    const double deltaSeconds = e->time_seconds - lastSeconds;
    lastSeconds = e->time_seconds;
    // The loop ends here but the events already queued are kept: they are still delivered below,
    // before onEnd.
    if (deltaSeconds >= 3600.0 || e->delta_time_pulses > 0xFFFFFF) {
      onError("Unrealistic large pause found");
      break;
    }
    const int64_t ms = toMs(e->time_seconds);
    lastMs = ms;
    const unsigned char* b = e->midi_buffer;
    const int length = e->midi_buffer_length;
    if (!b || length < 1) continue;

    if (smf_event_is_metadata(e)) {
      if (!wantTexts || !smf_event_is_textual(e) || length < 2) continue;
      MidiEvent t;
      t.kind = 't';
      t.startMs = ms;
      t.track = e->track_number;
      t.textType = b[1];
      // libsmf returns an allocated string that the caller must free. Without one, the event is
      // queued with empty text.
      if (char* text = smf_event_extract_text(e)) {
        t.text = text;
        std::free(text);
      }
      enqueue(std::move(t), false);
    } else if (length >= 3 && (b[0] & 0xF0) >= 0x80 && (b[0] & 0xF0) <= 0xE0) {
      const int status = b[0] & 0xF0;
      const int channel = (b[0] & 0x0F) + 1;
      // A note-on with velocity 0 is a note-off in MIDI, so it falls through to the next branch.
      if (status == 0x90 && b[2] > 0) {
        if (!wantNotes) continue;
        MidiEvent n;
        n.kind = 'N';
        n.startMs = ms;
        n.endMs = ms;
        n.track = e->track_number;
        n.channel = channel;
        n.key = b[1];
        n.velocity = b[2];
        auto at = enqueue(std::move(n), true);
        // An aborted enqueue returns end(), which must not be kept and dereferenced later.
        if (at != pending.end()) open.push_back(at);
      } else if (status == 0x80 || status == 0x90) {
        if (!wantNotes) continue;
        // Among the open notes of this channel and key: the same track first, then the earliest.
        size_t chosen = open.size();
        // Notes stand in the order they began, and the erase below keeps that order. A match on
        // another track is only remembered, in case no note of this track follows.
        for (size_t i = 0; i < open.size(); ++i) {
          const MidiEvent& n = open[i]->event;
          if (n.channel != channel || n.key != b[1]) continue;
          if (chosen == open.size()) chosen = i;
          if (n.track == e->track_number) {
            chosen = i;
            break;
          }
        }
        if (chosen == open.size()) {
          std::fputs("Warning: stopped note that was not started\n", stderr);
          continue;
        }
        open[chosen]->event.endMs = ms;
        open[chosen]->open = false;
        open.erase(open.begin() + static_cast<std::ptrdiff_t>(chosen));
      } else if (status == 0xB0) {
        if (!wantControls) continue;
        MidiEvent c;
        c.kind = 'C';
        c.startMs = ms;
        c.track = e->track_number;
        c.channel = channel;
        c.controller = b[1];
        c.value = b[2];
        enqueue(std::move(c), false);
      }
    }
    // Tested before delivery, so no further events go out once the queue has overflowed.
    if (aborted) break;
    deliverReady();
  }

  if (aborted) {
    smf_delete(smf);
    onAbort();
    return;
  }
  if (!open.empty()) {
    std::fprintf(stderr, "Warning: %d notes were not stopped:\n", static_cast<int>(open.size()));
    for (auto& at : open) {
      // Notes never stopped end at the time of the last event accepted by the loop.
      at->event.endMs = lastMs;
      at->open = false;
    }
    open.clear();
  }
  // With no note open any more, this empties the queue, so every remaining event arrives before
  // onEnd.
  deliverReady();
  smf_delete(smf);
  onEnd();
}

}  // namespace tj
