// The performance's MIDI file read back by a reader of the test's own: real onsets and ring ends,
// velocities, the bend range and bends, tremolo strokes, tempo, and channels that never clash.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "recording/MidiFileWriter.h"
#include "recording/PlayedNotes.h"

namespace {

struct MidiMessage {
  long tick;
  uint8_t status;
  uint8_t data1, data2;
};

struct MidiRead {
  int format = -1, tracks = 0, division = 0;
  long microsPerQuarter = 500000;  // the last tempo the file sets (the default when none)
  int meterBeats = 0;
  std::vector<std::pair<long, long>> tempos;  // (tick, microseconds per quarter) in file order
  struct Meter {
    long tick;
    int beats, beatType;
  };
  std::vector<Meter> meters;
  std::vector<MidiMessage> messages;
  std::string fault;
  // Seconds of a tick through the tempo changes before it.
  double seconds(long tick) const {
    double s = 0;
    long from = 0, micros = 500000;
    for (const auto& [at, value] : tempos) {
      if (at >= tick) break;
      s += (at - from) * micros / 1e6 / division;
      from = at;
      micros = value;
    }
    return s + (tick - from) * micros / 1e6 / division;
  }
};

uint32_t bigEndian(const std::vector<uint8_t>& b, size_t at, int bytes) {
  uint32_t value = 0;
  for (int i = 0; i < bytes; ++i) value = value << 8 | b.at(at + i);
  return value;
}

// A reader for what a DAW reads: header, tracks, running status, meta and sysex events skipped.
MidiRead readMidi(const std::vector<uint8_t>& b) {
  MidiRead r;
  if (b.size() < 14 || std::string(b.begin(), b.begin() + 4) != "MThd") return r.fault = "no header", r;
  r.format = static_cast<int>(bigEndian(b, 8, 2));
  r.tracks = static_cast<int>(bigEndian(b, 10, 2));
  r.division = static_cast<int>(bigEndian(b, 12, 2));
  size_t at = 14;
  for (int t = 0; t < r.tracks; ++t) {
    if (at + 8 > b.size() || std::string(b.begin() + at, b.begin() + at + 4) != "MTrk") return r.fault = "no track", r;
    const size_t end = at + 8 + bigEndian(b, at + 4, 4);
    if (end > b.size()) return r.fault = "track past the end", r;
    at += 8;
    long tick = 0;
    uint8_t running = 0;
    bool ended = false;
    auto varLength = [&]() {
      unsigned long v = 0;
      uint8_t c;
      do {
        c = b.at(at++);
        v = v << 7 | (c & 0x7f);
      } while (c & 0x80);
      return v;
    };
    while (at < end) {
      tick += static_cast<long>(varLength());
      uint8_t status = b.at(at);
      if (status == 0xff) {
        const uint8_t type = b.at(at + 1);
        at += 2;
        const unsigned long length = varLength();
        if (type == 0x51) {
          r.microsPerQuarter = static_cast<long>(bigEndian(b, at, 3));
          r.tempos.push_back({tick, r.microsPerQuarter});
        }
        if (type == 0x58) {
          r.meterBeats = b.at(at);
          r.meters.push_back({tick, b.at(at), 1 << b.at(at + 1)});
        }
        if (type == 0x2f) ended = true;
        at += length;
        continue;
      }
      if (status == 0xf0 || status == 0xf7) {
        ++at;
        at += varLength();
        continue;
      }
      if (status & 0x80)
        ++at, running = status;
      else
        status = running;
      const bool oneByte = (status & 0xf0) == 0xc0 || (status & 0xf0) == 0xd0;
      MidiMessage m{tick, status, b.at(at), oneByte ? uint8_t(0) : b.at(at + 1)};
      at += oneByte ? 1 : 2;
      r.messages.push_back(m);
    }
    if (!ended) r.fault = "track without its end";
  }
  return r;
}

PlayedNote note(double start, double end, int midi, int xian = 10) {
  PlayedNote n;
  n.start = start;
  n.end = end;
  n.midiNote = midi;
  n.xian = xian;
  return n;
}

// Note-ons read back as (seconds, key, velocity, channel), and the offs that end them.
struct Sounded {
  double on, off;
  int key, velocity, channel;
};
std::vector<Sounded> sounded(const MidiRead& r) {
  std::vector<Sounded> out;
  std::map<std::pair<int, int>, size_t> open;  // (channel, key) -> index
  for (const MidiMessage& m : r.messages) {
    const int kind = m.status & 0xf0, channel = m.status & 0x0f;
    if (kind == 0x90 && m.data2 > 0) {
      open[{channel, m.data1}] = out.size();
      out.push_back({r.seconds(m.tick), -1, m.data1, m.data2, channel});
    } else if (kind == 0x80 || (kind == 0x90 && m.data2 == 0)) {
      auto it = open.find({channel, m.data1});
      if (it != open.end()) out[it->second].off = r.seconds(m.tick), open.erase(it);
    }
  }
  return out;
}

TEST(MidiFileTest, PerformanceReadsBackWithItsRealTiming) {
  const double beat = 60.0 / 90;
  std::vector<PlayedNote> notes = {note(0.703, 1.371, 67), note(1.371, 2.043, 69, 11), note(2.039, 4.039, 71, 12)};
  PlayedNote harmonic = note(2.709, 3.379, 86, 15);
  harmonic.harmonic = true;
  PlayedNote bent = note(3.379, 5.1, 76, 14);
  bent.glides = {{3.45, 78.0f}, {3.9, 78.2f}, {4.2, 77.8f}};  // the bend, then vibrato
  PlayedNote tremolo = note(4.0, 5.5, 62, 10);
  tremolo.tremolo = true;
  notes.insert(notes.end(), {harmonic, bent, tremolo});

  const MidiRead r = readMidi(midiFileBytes(notes, beat, 3));
  ASSERT_EQ(r.fault, "");
  EXPECT_EQ(r.format, 0);
  EXPECT_EQ(r.tracks, 1);
  EXPECT_EQ(r.division, kMidiTicksPerQuarter);
  EXPECT_EQ(r.microsPerQuarter, std::lround(beat * 1e6));
  EXPECT_EQ(r.meterBeats, 3);

  const std::vector<Sounded> heard = sounded(r);
  // Plucks one by one; the tremolo as its strokes, twelve a second, on one key.
  std::vector<Sounded> strokes, plucks;
  for (const Sounded& s : heard) (s.key == 62 ? strokes : plucks).push_back(s);
  ASSERT_EQ(plucks.size(), 5u);
  double worst = 0;
  for (size_t n = 0; n < plucks.size(); ++n) {
    SCOPED_TRACE(n);
    worst = std::max({worst, std::fabs(plucks[n].on - notes[n].start), std::fabs(plucks[n].off - notes[n].end)});
    EXPECT_EQ(plucks[n].key, notes[n].midiNote);
    EXPECT_EQ(plucks[n].velocity, notes[n].harmonic ? kSoftVelocity : kPluckVelocity);
    EXPECT_NE(plucks[n].channel, 9) << "channel 10 is the drums";
  }
  EXPECT_LT(worst, 0.001) << "onsets and ends within a millisecond";
  ASSERT_EQ(strokes.size(), 18u);
  EXPECT_NEAR(strokes.front().on, 4.0, 0.001);
  EXPECT_NEAR(strokes.back().off, 5.5, 0.001);
  for (size_t s = 1; s < strokes.size(); ++s) EXPECT_NEAR(strokes[s].on - strokes[s - 1].on, 1.0 / 12, 0.002);

  // Each channel gets the bend range before its first note; the bent note's channel bends.
  std::map<int, std::vector<int>> controls;  // channel -> controller numbers then values, in order
  std::vector<std::pair<double, int>> bends;
  const int bentChannel = plucks[4].channel;
  for (const MidiMessage& m : r.messages) {
    if ((m.status & 0xf0) == 0xb0 && m.tick == 0)
      controls[m.status & 0x0f].insert(controls[m.status & 0x0f].end(), {m.data1, m.data2});
    if (m.status == (0xe0 | bentChannel)) bends.push_back({r.seconds(m.tick), m.data1 | m.data2 << 7});
  }
  for (const Sounded& s : heard) {
    const std::vector<int> expected = {101, 0, 100, 0, 6, kMidiBendRangeSemitones, 38, 0, 101, 127, 100, 127};
    EXPECT_EQ(controls[s.channel], expected) << "channel " << s.channel;
  }
  const auto bendOf = [](float semitones) {
    return static_cast<int>(std::lround(8192 + semitones / kMidiBendRangeSemitones * 8192));
  };
  ASSERT_GE(bends.size(), 4u);
  EXPECT_EQ(bends[bends.size() - 3].second, bendOf(2.0f));
  EXPECT_NEAR(bends[bends.size() - 3].first, 3.45, 0.001);
  EXPECT_EQ(bends[bends.size() - 2].second, bendOf(2.2f));
  EXPECT_EQ(bends.back().second, bendOf(1.8f));
}

TEST(MidiFileTest, ManyNotesAtOnceShareChannelsButKeepEveryNote) {
  std::vector<PlayedNote> notes;
  for (int n = 0; n < 21; ++n) notes.push_back(note(0.5 + n * 0.01, 2.5, 38 + n * 2, n));
  PlayedNote bent = note(3.0, 4.0, 60, 8);
  bent.glides = {{3.2, 61.0f}};
  notes.push_back(bent);
  notes.push_back(note(4.0, 5.0, 64, 9));  // may take the bent note's channel: it starts unbent
  const MidiRead r = readMidi(midiFileBytes(notes, 0.5, 4));
  ASSERT_EQ(r.fault, "");
  const std::vector<Sounded> heard = sounded(r);
  ASSERT_EQ(heard.size(), notes.size());
  for (size_t n = 0; n < notes.size(); ++n) {
    EXPECT_NEAR(heard[n].on, notes[n].start, 0.001);
    EXPECT_NE(heard[n].channel, 9);
  }
  int lastBend = 8192;
  for (const MidiMessage& m : r.messages) {
    if (m.status == (0xe0 | heard.back().channel)) lastBend = m.data1 | m.data2 << 7;
    if (m.status == (0x90 | heard.back().channel) && m.data1 == 64) {
      EXPECT_EQ(lastBend, 8192) << "the last note starts unbent";
    }
  }
}

TEST(MidiFileTest, BarsAndTempoFollowTheTranscriptionsBeatsAndNotesKeepTheirTime) {
  // 6/8 in dotted quarters, bar 1 at 0.9 s after an eighth's pickup, slowing from the third bar.
  MidiTimeMap map;
  map.beatSeconds = {0.9, 1.5, 2.1, 2.7, 3.35, 4.05, 4.8};
  map.quartersPerBeat = 1.5;
  map.beatsPerBar = 2;
  map.timeBeats = 6;
  map.timeBeatType = 8;
  const std::vector<PlayedNote> notes = {note(0.7, 0.9, 57), note(0.9, 1.5, 62), note(2.1, 2.7, 64, 11),
                                         note(3.35, 4.0, 66, 12), note(4.8, 5.6, 62)};
  const MidiRead r = readMidi(midiFileBytes(notes, map));
  ASSERT_EQ(r.fault, "");
  const std::vector<Sounded> heard = sounded(r);
  ASSERT_EQ(heard.size(), notes.size());
  for (size_t n = 0; n < notes.size(); ++n) EXPECT_NEAR(heard[n].on, notes[n].start, 0.002) << n;
  // A lead-in bar of sixteenths up to bar 1, then 6/8 from bar 1's downbeat.
  ASSERT_EQ(r.meters.size(), 2u);
  EXPECT_EQ(r.meters[0].tick, 0);
  EXPECT_EQ(r.meters[0].beatType, 16);
  EXPECT_EQ(r.meters[1].beats, 6);
  EXPECT_EQ(r.meters[1].beatType, 8);
  const long bar1 = r.meters[1].tick, barTicks = 3 * kMidiTicksPerQuarter;
  long downbeats[3] = {0, 0, 0};  // the notes at 0.9, 2.1 and 4.8 s: bars 1, 2 and 4
  for (const MidiMessage& m : r.messages) {
    if ((m.status & 0xf0) != 0x90) continue;
    if (m.data1 == 62 && downbeats[0] == 0)
      downbeats[0] = m.tick;
    else if (m.data1 == 64)
      downbeats[1] = m.tick;
    else if (m.data1 == 62)
      downbeats[2] = m.tick;
  }
  EXPECT_EQ(downbeats[0], bar1);
  EXPECT_EQ(downbeats[1], bar1 + barTicks);
  EXPECT_EQ(downbeats[2], bar1 + 3 * barTicks);
  // The tempo as played: a dotted quarter of 0.6 s, then the slowing bars.
  bool steady = false, slower = false;
  for (const auto& [tick, micros] : r.tempos) {
    steady = steady || (tick == bar1 && std::abs(micros - 400000) < 2);
    slower = slower || (tick > bar1 + barTicks && micros > 450000);
  }
  EXPECT_TRUE(steady);
  EXPECT_TRUE(slower);
}

}  // namespace
