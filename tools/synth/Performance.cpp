// The performer: schedules notes in samples, renders each string voice into a dry mix (circular for
// loops), then runs the shared body over the mix; the body's state is warmed on a first lap for loops.
#include "Performance.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "Body.h"
#include "Dsp.h"
#include "PluckedString.h"
#include "Render.h"
#include "Timbre.h"

namespace synth {

namespace {
constexpr double kChordRollSeconds = 0.014;  // low-to-high spread of a chord's plucks
constexpr double kCutSeconds = 0.03;          // damping when a pitch is struck again
constexpr double kStrokeRate = 14.0;          // tremolo re-plucks per second

struct Scheduled {
    long onset;   // sample
    long length;  // samples the voice is rendered for
    long strokesUntil;  // tremolo: re-plucks continue until this offset (0: a single pluck)
    int midi;
    double level;
    bool cut;     // ends by damping rather than by its natural decay
};
}  // namespace

std::vector<float> renderMelody(const Melody& melody) {
    const Timbre timbre = timbreByName(melody.timbre).value_or(forteTimbre());
    const double beatSamples = 60.0 / melody.tempo * kSampleRate;
    const long musicLength = std::lround(melody.totalBeats * melody.repeat * beatSamples);
    const long tail = melody.loop ? 0 : (long)kSampleRate;
    const long total = musicLength + tail;
    Noise humanise(0x6E0 + (uint64_t)melody.notes.size() * 31 + (uint64_t)melody.totalBeats);

    std::vector<Scheduled> notes;
    for (int rep = 0; rep < melody.repeat; ++rep) {
        for (const auto& n : melody.notes) {
            double beat = n.beat + rep * melody.totalBeats;
            double jitter = 0.004 * humanise.next();
            long onset = std::lround(beat * beatSamples + (n.chordIndex * kChordRollSeconds + std::max(0.0, jitter)) * kSampleRate);
            double level = n.level * (1.0 + 0.07 * humanise.next());
            long strokes = n.tremolo ? std::lround(n.beats * beatSamples) : 0;
            notes.push_back({onset, 0, strokes, n.midi, level, false});
        }
    }
    // Each voice rings for its natural decay unless the same pitch is struck again (also across the wrap).
    std::map<int, std::vector<size_t>> byPitch;
    for (size_t i = 0; i < notes.size(); ++i) byPitch[notes[i].midi].push_back(i);
    for (auto& [midi, list] : byPitch) {
        std::sort(list.begin(), list.end(), [&](size_t a, size_t b) { return notes[a].onset < notes[b].onset; });
        long ring = (long)((ringSeconds(timbre, midiToHz(midi)) + 0.3) * kSampleRate);
        for (size_t k = 0; k < list.size(); ++k) {
            Scheduled& s = notes[list[k]];
            long natural = s.strokesUntil + ring;
            long next = k + 1 < list.size() ? notes[list[k + 1]].onset
                                            : (melody.loop ? notes[list[0]].onset + musicLength : total + ring);
            long untilNext = next - s.onset;
            s.cut = untilNext < natural;
            s.length = std::max(1L, std::min(natural, untilNext));
        }
    }

    std::vector<double> dry(total, 0.0);
    const long strokeInterval = std::lround(kSampleRate / kStrokeRate);
    for (size_t i = 0; i < notes.size(); ++i) {
        const Scheduled& s = notes[i];
        PluckedString str(timbre, midiToHz(s.midi), 0xA11CE + i * 2654435761ull);
        const long fade = s.cut ? (long)(kCutSeconds * kSampleRate) : (long)(0.3 * kSampleRate);
        const int contact = std::max((int)(0.002 * kSampleRate), (int)std::ceil(str.periodSamples()));
        str.pluck(s.level);
        for (long k = 0; k < s.length; ++k) {
            if (s.strokesUntil > 0 && k > 0 && k < s.strokesUntil) {
                long phase = k % strokeInterval;
                if (phase == strokeInterval - contact) str.damp(0.4, contact);
                if (phase == 0) str.pluck(s.level * ((k / strokeInterval) % 2 ? 0.7 : 0.75));
            }
            double v = str.next();
            long fromEnd = s.length - k;
            if (fromEnd <= fade) v *= 0.5 - 0.5 * std::cos(kPi * (double)fromEnd / fade);
            long at = s.onset + k;
            if (melody.loop) at %= musicLength;
            else if (at >= total) break;
            dry[at] += v;
        }
    }

    Body body(timbre.bodyMix);
    std::vector<float> out(total);
    if (melody.loop) {
        for (long n = 0; n < total; ++n) body.process(dry[n]);  // first lap: the body rings into the wrap
    }
    for (long n = 0; n < total; ++n) out[n] = (float)body.process(dry[n]);
    if (!melody.loop) {
        const long fade = (long)(0.8 * kSampleRate);
        for (long k = 0; k < fade && k < total; ++k)
            out[total - 1 - k] *= (float)(0.5 - 0.5 * std::cos(kPi * (double)k / fade));
    }
    levelTo(out, 0.1, 0.89);
    return out;
}

}  // namespace synth
