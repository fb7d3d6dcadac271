// Numbered notation laid out from a song's notes and bars: every note, held note and rest of a bar
// cut into written symbols on the beat, each symbol given its slot, the lines under each beat joined.
#include "zither/NotationLayout.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kDigitSlot = 1.0f;
constexpr float kDotSlot = 2 * kDotHalfWidth;
constexpr float kBeatGap = 0.3f;  // between the beats of a bar, so each beat reads as a group
constexpr float kBarSlot = 1.0f;  // a bar line in the middle of its slot
constexpr int kMaxBars = 5000;    // bars filled in for a song without any, at most

// What sounds over a stretch of the song: a group of notes of one onset, or a rest.
struct Segment {
  int start = 0, end = 0;
  int first = -1, count = 0;  // the notes (indices) of the group; count 0 for a rest
};

std::vector<Segment> segmentsOf(const NotationSong& song, int songEnd) {
  std::vector<Segment> out;
  int pos = 0;
  const int n = static_cast<int>(song.notes.size());
  for (int i = 0; i < n;) {
    const int onset = song.notes[i].onset;
    int j = i, length = 0;
    while (j < n && song.notes[j].onset == onset) length = std::max(length, song.notes[j++].length);
    if (onset < pos) {  // overlapping or out of order: written from where the line has got to
      i = j;
      continue;
    }
    const int next = j < n ? std::max(song.notes[j].onset, onset + 1) : songEnd;
    if (length <= 0) length = next - onset;
    const int end = std::max(onset + 1, std::min(onset + length, next));
    if (onset > pos) out.push_back(Segment{pos, onset, -1, 0});
    out.push_back(Segment{onset, end, i, j - i});
    pos = end;
    i = j;
  }
  if (songEnd > pos) out.push_back(Segment{pos, songEnd, -1, 0});
  return out;
}

// One written symbol's value in units: one that starts on the beat lasts the whole beat when it can
// (a dotted quarter when first and that long), else as much of the beat as a plain or dotted
// eighth, sixteenth or 32nd holds.
int pieceUnits(int remaining, int offset, int beat, bool first) {
  if (offset == 0 && remaining >= beat) {
    if (first && beat == kUnitsPerQuarter && remaining >= beat * 3 / 2 && remaining < 2 * beat) return beat * 3 / 2;
    return beat;
  }
  const int room = std::min(remaining, beat - offset);
  for (int value : {12, 8, 6, 4, 3, 2, 1})
    if (value <= room && value < beat) return value;
  return 1;
}

int underlinesOf(int units) {
  if (units >= kUnitsPerQuarter) return 0;
  if (units >= 3) return 1;  // 4 (eighth), 6 and 3 below
  return units == 2 ? 2 : 3;
}

bool dottedValue(int units) { return units == 12 || units == 6 || units == 3; }

class Layouter {
 public:
  explicit Layouter(const NotationSong& song) : song_(song), bars_(barsOf(song)) {}

  NotationLayout run() {
    const int songEnd = bars_.empty() ? 0 : bars_.back().onset + bars_.back().units();
    const std::vector<Segment> segments = segmentsOf(song_, songEnd);
    size_t s = 0;
    for (size_t b = 0; b < bars_.size(); ++b) {
      const NotationBar& bar = bars_[b];
      const int barEnd = bar.onset + bar.units();
      NotationBarSpan span;
      span.x0 = cursor_;
      span.onset = bar.onset;
      span.end = barEnd;
      lastBeat_ = -1;
      while (s < segments.size() && segments[s].end <= bar.onset) ++s;
      for (size_t k = s; k < segments.size() && segments[k].start < barEnd; ++k) {
        const Segment& seg = segments[k];
        writeSegment(seg, std::max(seg.start, bar.onset), std::min(seg.end, barEnd), bar, static_cast<int>(b));
      }
      flushUnderlines();
      span.x1 = cursor_;
      layout_.bars.push_back(span);
      const bool last = b + 1 == bars_.size();
      NotationGlyph line;
      line.kind = last ? GlyphKind::EndLine : GlyphKind::BarLine;
      line.x = cursor_ + kBarSlot / 2;
      line.bar = static_cast<int>(b);
      layout_.glyphs.push_back(line);
      cursor_ += kBarSlot;
    }
    layout_.width = cursor_;
    return layout_;
  }

 private:
  struct Piece {
    float x0, x1;
    int underlines;
  };

  void writeSegment(const Segment& seg, int from, int to, const NotationBar& bar, int barIndex) {
    const int beat = bar.beatUnits();
    for (int pos = from; pos < to;) {
      const int offset = (pos - bar.onset) % beat;
      const bool first = pos == seg.start;
      const int units = pieceUnits(to - pos, offset, beat, first);
      const int beatIndex = (pos - bar.onset) / beat;
      if (beatIndex != lastBeat_) {
        flushUnderlines();
        if (lastBeat_ >= 0) cursor_ += kBeatGap;
        lastBeat_ = beatIndex;
      }
      const float x0 = cursor_;
      const int lines = underlinesOf(units);
      const bool heldBeat = !first && seg.count > 0 && offset == 0 && units >= beat;
      if (heldBeat) {
        push(GlyphKind::Dash, seg.first, barIndex, 0);
      } else if (seg.count == 0) {
        push(GlyphKind::Rest, -1, barIndex, lines);
      } else {
        writeDegrees(seg, barIndex, lines, !first);
      }
      if (!heldBeat && dottedValue(units)) push(GlyphKind::Dot, seg.count > 0 ? seg.first : -1, barIndex, lines);
      if (lines > 0) beatPieces_.push_back(Piece{x0, cursor_, lines});
      pos += units;
    }
  }

  // The notes of one onset, lowest at the bottom of the stack.
  void writeDegrees(const Segment& seg, int barIndex, int lines, bool tied) {
    std::vector<int> order;
    for (int k = 0; k < seg.count; ++k) order.push_back(seg.first + k);
    std::stable_sort(order.begin(), order.end(),
                     [this](int a, int b) { return song_.notes[a].note < song_.notes[b].note; });
    const float x = cursor_ + kDigitSlot / 2;
    for (size_t k = 0; k < order.size(); ++k) {
      const NotationNote& note = song_.notes[order[k]];
      const Degree d = degreeOf(note.note, song_.tonic);
      NotationGlyph g;
      g.kind = GlyphKind::Degree;
      g.x = x;
      g.stack = static_cast<int>(k);
      g.degree = d.degree;
      g.accidental = d.accidental;
      g.octave = d.octave;
      g.pressed = note.pressed;
      g.tied = tied;
      g.underlines = lines;
      g.noteIndex = order[k];
      g.bar = barIndex;
      layout_.glyphs.push_back(g);
    }
    cursor_ += kDigitSlot;
  }

  void push(GlyphKind kind, int noteIndex, int barIndex, int lines) {
    const float slot = kind == GlyphKind::Dot ? kDotSlot : kDigitSlot;
    NotationGlyph g;
    g.kind = kind;
    g.x = cursor_ + slot / 2;
    g.noteIndex = noteIndex;
    g.bar = barIndex;
    g.underlines = lines;
    layout_.glyphs.push_back(g);
    cursor_ += slot;
  }

  // The lines under one beat: at each level, consecutive symbols that have it share one line.
  void flushUnderlines() {
    for (int level = 1; level <= 3; ++level) {
      for (size_t k = 0; k < beatPieces_.size();) {
        if (beatPieces_[k].underlines < level) {
          ++k;
          continue;
        }
        size_t j = k;
        while (j + 1 < beatPieces_.size() && beatPieces_[j + 1].underlines >= level) ++j;
        layout_.underlines.push_back(NotationUnderline{beatPieces_[k].x0, beatPieces_[j].x1, level});
        k = j + 1;
      }
    }
    beatPieces_.clear();
  }

  const NotationSong& song_;
  std::vector<NotationBar> bars_;
  NotationLayout layout_;
  float cursor_ = kBeatGap;
  int lastBeat_ = -1;
  std::vector<Piece> beatPieces_;
};

}  // namespace

Degree degreeOf(int note, int tonic) {
  // Semitones above degree 1 to degree and accidental: the raised 1, 4 and 5, the lowered 3 and 7.
  static const int kDegree[12] = {1, 1, 2, 3, 3, 4, 4, 5, 5, 6, 7, 7};
  static const int kAccidental[12] = {0, 1, 0, -1, 0, 0, 1, 0, 1, 0, -1, 0};
  const int semis = note - tonic;
  const int octave = semis >= 0 ? semis / 12 : -((11 - semis) / 12);
  const int pc = semis - 12 * octave;
  return Degree{kDegree[pc], kAccidental[pc], octave};
}

std::vector<NotationBar> barsOf(const NotationSong& song) {
  std::vector<NotationBar> bars = song.bars;
  int lastEnd = 0;
  for (const NotationNote& n : song.notes) lastEnd = std::max(lastEnd, n.onset + std::max(n.length, 1));
  NotationBar meter = bars.empty() ? NotationBar{} : bars.back();
  int end = bars.empty() ? 0 : bars.back().onset + bars.back().units();
  while (end < lastEnd && static_cast<int>(bars.size()) < kMaxBars) {
    meter.onset = end;
    bars.push_back(meter);
    end += meter.units();
  }
  return bars;
}

NotationLayout layoutNotation(const NotationSong& song) { return Layouter(song).run(); }

float NotationLayout::xOfNote(int index) const {
  for (const NotationGlyph& g : glyphs)
    if (g.kind == GlyphKind::Degree && g.noteIndex == index && !g.tied) return g.x;
  return -1;
}

int NotationLayout::barAt(float x) const {
  if (bars.empty()) return -1;
  for (size_t b = 0; b < bars.size(); ++b)
    if (x < bars[b].x1 + kBarSlot / 2) return static_cast<int>(b);
  return static_cast<int>(bars.size()) - 1;
}

std::vector<BarSpan> phrasesOf(const NotationSong& song) {
  const std::vector<NotationBar> bars = barsOf(song);
  const int songEnd = bars.empty() ? 0 : bars.back().onset + bars.back().units();
  const std::vector<Segment> segments = segmentsOf(song, songEnd);
  // How each bar ends and begins: the segment sounding at its last unit, and whether a note goes on into it.
  auto segmentAt = [&segments](int unit) -> const Segment* {
    for (const Segment& s : segments)
      if (s.start <= unit && unit < s.end) return &s;
    return nullptr;
  };
  std::vector<BarSpan> phrases;
  int first = 0;
  for (int b = 0; b < static_cast<int>(bars.size()); ++b) {
    const int end = bars[b].onset + bars[b].units();
    const Segment* closing = segmentAt(end - 1);
    const bool restful = closing == nullptr || closing->count == 0 || end - closing->start >= bars[b].units() / 2;
    const Segment* opening = b + 1 < static_cast<int>(bars.size()) ? segmentAt(end) : nullptr;
    const bool heldOn = opening != nullptr && opening->count > 0 && opening->start < end;
    const bool lastBar = b + 1 == static_cast<int>(bars.size());
    if (lastBar || (restful && !heldOn && b - first + 1 >= 4)) {
      phrases.push_back(BarSpan{first, b});
      first = b + 1;
    }
  }
  return phrases;
}
