// Standard MIDI File bytes from played notes: a tempo map from the beats, timed events on a channel
// pool, sorted (offs before ons at one tick), written with delta times as variable-length numbers.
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

TimedEvent tempoEvent(long tick, double secondsPerQuarter) {
  const auto micros = static_cast<unsigned long>(std::clamp(std::lround(secondsPerQuarter * 1e6), 1L, 0xffffffL));
  return {tick,
          0,
          {0xff, 0x51, 0x03, static_cast<uint8_t>(micros >> 16), static_cast<uint8_t>(micros >> 8),
           static_cast<uint8_t>(micros)}};
}

TimedEvent meterEvent(long tick, int beats, int beatType) {
  uint8_t power = 0;
  while ((2 << power) <= beatType && power < 6) ++power;
  return {tick, 0, {0xff, 0x58, 0x04, static_cast<uint8_t>(std::clamp(beats, 1, 255)), power, 24, 8}};
}

// Seconds to ticks through the beats: a lead-in from 0 s to the first bar that starts after it, then
// beat by beat, then at the last beat's pace.
class TickClock {
 public:
  TickClock(const MidiTimeMap& map, std::vector<TimedEvent>& events) : map_(map) {
    const std::vector<double>& b = map.beatSeconds;
    while (first_ + 1 < b.size() && b[first_] < 0) first_ += static_cast<size_t>(std::max(1, map.beatsPerBar));
    if (first_ + 1 >= b.size()) first_ = 0;
    ticksPerBeat_ = kMidiTicksPerQuarter * map.quartersPerBeat;
    const double lead = std::max(0.0, b[first_]);
    const double beatSeconds = b[first_ + 1] - b[first_];
    if (lead > 0.02) {
      // A bar of sixteenths (of quarters when long) as near the first beat's tempo as it comes.
      const double sixteenth = beatSeconds / map.quartersPerBeat / 4;
      long count = std::max(1L, std::lround(lead / sixteenth));
      int unit = 16;
      if (count > 255) {
        count = std::clamp(std::lround(lead / (4 * sixteenth)), 1L, 255L);
        unit = 4;
      }
      leadTicks_ = count * kMidiTicksPerQuarter * 4 / unit;
      leadSeconds_ = lead;
      events.push_back(meterEvent(0, static_cast<int>(count), unit));
      events.push_back(tempoEvent(0, lead / (static_cast<double>(leadTicks_) / kMidiTicksPerQuarter)));
    }
    events.push_back(meterEvent(leadTicks_, map.timeBeats, map.timeBeatType));
    long lastMicros = -1;
    for (size_t j = first_; j + 1 < b.size(); ++j) {
      const double perQuarter = (b[j + 1] - b[j]) / map.quartersPerBeat;
      if (std::lround(perQuarter * 1e6) == lastMicros) continue;
      lastMicros = std::lround(perQuarter * 1e6);
      events.push_back(tempoEvent(tickAtBeat(j), perQuarter));
    }
  }
  long tickOf(double seconds) const {
    const std::vector<double>& b = map_.beatSeconds;
    if (seconds < b[first_] && leadSeconds_ > 0)
      return std::max(0L, std::lround(seconds / leadSeconds_ * static_cast<double>(leadTicks_)));
    size_t j =
        static_cast<size_t>(std::upper_bound(b.begin() + static_cast<long>(first_), b.end(), seconds) - b.begin());
    j = std::clamp(j, first_ + 1, b.size() - 1);
    const double beats = static_cast<double>(j - 1 - first_) + (seconds - b[j - 1]) / (b[j] - b[j - 1]);
    return std::max(0L, leadTicks_ + std::lround(beats * ticksPerBeat_));
  }

 private:
  long tickAtBeat(size_t j) const { return leadTicks_ + std::lround(static_cast<double>(j - first_) * ticksPerBeat_); }
  const MidiTimeMap& map_;
  size_t first_ = 0;  // the beat that opens the first bar after 0 s
  double ticksPerBeat_ = kMidiTicksPerQuarter;
  long leadTicks_ = 0;
  double leadSeconds_ = 0;
};

}  // namespace

std::vector<uint8_t> midiFileBytes(const std::vector<PlayedNote>& notes, double secondsPerBeat, int beatsPerBar) {
  MidiTimeMap map;
  map.beatSeconds = {0, secondsPerBeat};
  map.beatsPerBar = map.timeBeats = beatsPerBar;
  return midiFileBytes(notes, map);
}

std::vector<uint8_t> midiFileBytes(const std::vector<PlayedNote>& notes, const MidiTimeMap& timeMap) {
  MidiTimeMap map = timeMap;
  if (map.beatSeconds.size() < 2) map.beatSeconds = {0, 0.5};
  std::vector<TimedEvent> events;
  const TickClock clock(map, events);
  const auto tickOf = [&](double seconds) { return clock.tickOf(seconds); };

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
