// Standard MIDI File bytes from played notes: timed events on a channel pool, sorted (offs before
// ons at one tick), written with delta times as variable-length numbers in one track.
#include "recording/MidiFileWriter.h"

#include <algorithm>
#include <cmath>

namespace {

struct TimedEvent {
  long tick;
  int order;  // at one tick: set-up 0, note off 1, bend 2, note on 3
  std::vector<uint8_t> bytes;
};

void putVarLength(std::vector<uint8_t>& out, unsigned long value) {
  uint8_t buffer[5];
  int count = 0;
  do {
    buffer[count++] = static_cast<uint8_t>(value & 0x7f);
    value >>= 7;
  } while (value != 0 && count < 5);
  while (count-- > 0) out.push_back(static_cast<uint8_t>(buffer[count] | (count > 0 ? 0x80 : 0)));
}

void putBigEndian(std::vector<uint8_t>& out, unsigned long value, int bytes) {
  for (int b = bytes - 1; b >= 0; --b) out.push_back(static_cast<uint8_t>((value >> (8 * b)) & 0xff));
}

int bendValue(float semitones) {
  if (!std::isfinite(semitones)) return 8192;
  const long value = std::lround(8192 + semitones / kMidiBendRangeSemitones * 8192);
  return static_cast<int>(std::clamp(value, 0L, 16383L));
}

// Channels 0..15 but the drums' 9, the one free longest first.
class ChannelPool {
 public:
  ChannelPool() {
    for (int c = 0; c < 16; ++c)
      if (c != 9) freeAt_.push_back({c, -1.0});
  }
  int take(double start, double end) {
    auto best = std::min_element(freeAt_.begin(), freeAt_.end(), [&](const Slot& a, const Slot& b) {
      const bool aFree = a.until <= start, bFree = b.until <= start;
      if (aFree != bFree) return aFree;
      return a.until < b.until;
    });
    best->until = end;
    used_[best->channel] = true;
    return best->channel;
  }
  bool used(int channel) const { return used_[channel]; }

 private:
  struct Slot {
    int channel;
    double until;
  };
  std::vector<Slot> freeAt_;
  bool used_[16] = {};
};

}  // namespace

std::vector<uint8_t> midiFileBytes(const std::vector<PlayedNote>& notes, double secondsPerBeat, int beatsPerBar) {
  const unsigned long microsPerQuarter = static_cast<unsigned long>(std::lround(secondsPerBeat * 1e6));
  const auto tickOf = [&](double seconds) {
    return std::max(0L, std::lround(seconds * 1e6 / microsPerQuarter * kMidiTicksPerQuarter));
  };
  std::vector<TimedEvent> events;
  events.push_back({0,
                    0,
                    {0xff, 0x51, 0x03, static_cast<uint8_t>(microsPerQuarter >> 16),
                     static_cast<uint8_t>(microsPerQuarter >> 8), static_cast<uint8_t>(microsPerQuarter)}});
  events.push_back({0, 0, {0xff, 0x58, 0x04, static_cast<uint8_t>(beatsPerBar), 2, 24, 8}});

  ChannelPool pool;
  for (const PlayedNote& note : notes) {
    if (note.midiNote < 0 || note.midiNote > 127) continue;
    const int channel = pool.take(note.start, note.end);
    const auto key = static_cast<uint8_t>(note.midiNote);
    const uint8_t velocity = note.harmonic ? kSoftVelocity : note.tremolo ? kTremoloVelocity : kPluckVelocity;
    const long on = tickOf(note.start), off = std::max(on + 1, tickOf(note.end));
    // A channel starts each note unbent: the last note on it may have ended bent.
    events.push_back({on, 2, {static_cast<uint8_t>(0xe0 | channel), 0x00, 0x40}});
    const int strokes =
        note.tremolo ? std::max(1, static_cast<int>((note.end - note.start) / kTremoloStrokeSeconds)) : 1;
    for (int s = 0; s < strokes; ++s) {
      const long strokeOn = s == 0 ? on : tickOf(note.start + s * kTremoloStrokeSeconds);
      const long strokeOff = s + 1 < strokes ? tickOf(note.start + (s + 1) * kTremoloStrokeSeconds) : off;
      events.push_back({strokeOn, 3, {static_cast<uint8_t>(0x90 | channel), key, velocity}});
      events.push_back({std::max(strokeOn + 1, strokeOff), 1, {static_cast<uint8_t>(0x80 | channel), key, 0}});
    }
    for (const PlayedNote::Glide& glide : note.glides) {
      const int value = bendValue(glide.pitch - note.midiNote);
      events.push_back({std::min(off, tickOf(glide.at)),
                        2,
                        {static_cast<uint8_t>(0xe0 | channel), static_cast<uint8_t>(value & 0x7f),
                         static_cast<uint8_t>(value >> 7)}});
    }
  }
  for (int channel = 0; channel < 16; ++channel) {
    if (!pool.used(channel)) continue;
    const auto cc = static_cast<uint8_t>(0xb0 | channel);
    events.push_back({0, 0, {static_cast<uint8_t>(0xc0 | channel), kMidiProgram}});
    // RPN 0 (pitch-bend range) to kMidiBendRangeSemitones, then the null RPN.
    events.push_back(
        {0, 0, {cc, 101, 0, cc, 100, 0, cc, 6, kMidiBendRangeSemitones, cc, 38, 0, cc, 101, 127, cc, 100, 127}});
  }
  std::stable_sort(events.begin(), events.end(), [](const TimedEvent& a, const TimedEvent& b) {
    return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
  });

  std::vector<uint8_t> track;
  long last = 0;
  for (const TimedEvent& e : events) {
    // Set-up messages are packed three bytes at a time, each a channel message of its own.
    for (size_t b = 0; b < e.bytes.size();) {
      const size_t length = e.bytes[b] == 0xff ? 3 + e.bytes[b + 2] : (e.bytes[b] & 0xf0) == 0xc0 ? 2 : 3;
      putVarLength(track, static_cast<unsigned long>(b == 0 ? e.tick - last : 0));
      track.insert(track.end(), e.bytes.begin() + static_cast<long>(b),
                   e.bytes.begin() + static_cast<long>(b + length));
      b += length;
    }
    last = e.tick;
  }
  track.insert(track.end(), {0x00, 0xff, 0x2f, 0x00});

  std::vector<uint8_t> file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1};
  putBigEndian(file, kMidiTicksPerQuarter, 2);
  file.insert(file.end(), {'M', 'T', 'r', 'k'});
  putBigEndian(file, track.size(), 4);
  file.insert(file.end(), track.begin(), track.end());
  return file;
}
