// A demonstration on the audio clock: every note's pluck is sent to the mixer ahead of its time and
// starts on its exact frame, so the rhythm holds however unevenly frames come; the strings light,
// vibrate and label themselves on the frame nearest the sound.
#include <algorithm>
#include <cmath>

#include "engine/AudioEngine.h"
#include "songs/SongBook.h"
#include "zither/LessonNotes.h"
#include "zither/NotationStrip.h"
#include "zither/ZitherScene_iPhone.h"

namespace {

// Beyond twice the worst frame and the device's buffer, a plucks' send is this much earlier.
constexpr double kSendMarginSeconds = 0.03;
// The worst frame assumed before any is seen (a page drawn in software reaches 30 a second).
constexpr float kFirstWorstFrame = 1.0f / 30;
// A frame longer than this (a stall) does not make every later send that much earlier.
constexpr float kLongestWorstFrame = 0.5f;
// An audio clock this far behind the frames' time has stalled (no device takes sound): the lesson
// then goes on by its frames.
constexpr double kClockStallSeconds = 0.25;

}  // namespace

double ZitherScene_iPhone::lessonClock() const {
  engine::AudioEngine* audio = engine::AudioEngine::getInstance();
  if (!audio->isMixing()) return lessonSeconds;
  const long long heard = audio->getAudioClock() - audio->getOutputLatencyFrames();
  const double audioSeconds = static_cast<double>(heard - lessonAnchorFrame) / audio->getSampleRate();
  return std::max(audioSeconds, lessonSeconds - kClockStallSeconds);
}

void ZitherScene_iPhone::scheduleDemonstrationPlucks(double until) {
  engine::AudioEngine* audio = engine::AudioEngine::getInstance();
  while (SongBook* note = lessonNoteAt(lessonPlan.noteAt(teachSoundIndex))) {
    const double due = lessonPlan.noteDue(teachSoundIndex);
    if (due > until) break;
    const long position = teachSoundIndex++;
    if (!note->isTeachable()) continue;  // the group that holds it logs it
    const int s = note->Xian();
    const float factor = note->isOpenNote() ? semitoneFactor(yin_int[s]) : note->Pitch();
    const long long frame = lessonAnchorFrame + std::llround(due * audio->getSampleRate());
    const int id = audio->playEffect(soundFiles[s], false, factor, 0.0f, 1.0f, frame);
    scheduledPlucks.push_back(ScheduledPluck{position, id, factor});
  }
}

void ZitherScene_iPhone::cancelScheduledPlucks() {
  engine::AudioEngine* audio = engine::AudioEngine::getInstance();
  for (const ScheduledPluck& pluck : scheduledPlucks) {
    if (pluck.id != 0) audio->stopEffect(pluck.id);
  }
  scheduledPlucks.clear();
  cancelScheduledClicks();
}

void ZitherScene_iPhone::demonstrationStep(float dt) {
  lessonSeconds += dt;
  lessonWorstFrame = std::min(std::max({lessonWorstFrame, dt, kFirstWorstFrame}), kLongestWorstFrame);
  const double now = lessonClock();
  // The frame after the last group's (a song without notes: at the first group's time).
  if (!lessonPlan.hasNote(teachIndex) && now + dt / 2 >= lessonPlan.firstNoteDue()) {
    finishLesson();
    return;
  }
  engine::AudioEngine* audio = engine::AudioEngine::getInstance();
  const double latency = static_cast<double>(audio->getOutputLatencyFrames()) / audio->getSampleRate();
  const double sendBy = now + latency + 2.0 * lessonWorstFrame + kSendMarginSeconds;
  scheduleDemonstrationPlucks(sendBy);
  scheduleClicks(sendBy, now);
  // A group shows on this frame when its sound is nearer to it than to the next, about dt later.
  // Groups of one time split for their size show on successive frames, each seen.
  double shownDue = -1;
  while (lessonPlan.hasNote(teachIndex)) {
    const double due = lessonPlan.noteDue(teachIndex);
    if (due > now + dt / 2 || due == shownDue) break;
    shownDue = due;
    RefArray* group = RefArray::create();
    const long begin = teachIndex;
    if (NotationStrip* strip = lessonStrip()) strip->setCurrentNote(lessonPlan.noteAt(teachIndex));
    collectGroup(group);
    scheduleDemonstrationPlucks(due);  // in case a frame came later than any before
    chushihuaXian();
    showDemonstratedGroup(group, begin);
    // The plucks of the group's notes are now the strings' own.
    for (auto it = scheduledPlucks.begin(); it != scheduledPlucks.end();) {
      if (it->position >= begin && it->position < teachIndex) {
        it = scheduledPlucks.erase(it);
      } else {
        ++it;
      }
    }
  }
}

void ZitherScene_iPhone::showDemonstratedGroup(RefArray* group, long begin) {
  for (size_t k = 0; k < group->size(); ++k) {
    auto* note = group->atAs<SongBook>(k);
    const int s = note->Xian();
    const ScheduledPluck* pluck = nullptr;
    for (const ScheduledPluck& p : scheduledPlucks) {
      if (p.position >= begin && p.position < teachIndex && lessonNoteAt(lessonPlan.noteAt(p.position)) == note)
        pluck = &p;
    }
    setXianWithTag(kRightPartTagBase + s, true);
    const bool pressed = !note->isOpenNote();
    if (pressed) {
      setXianWithTag(kLeftPartTagBase + s, true);
      boardModel.setPressed(s, true, boardModel.xian(s).anyinPitch);  // its factor follows
      setSparkWithIndex(s, true, currentFrame().leftMiddleXOf(s));
    }
    bendAction(rightPartOf(s));
    yinjieAction(pressed ? s + kXianCount : s);
    const float factor = pluck != nullptr ? pluck->factor : 1.0f;
    pluckAudioID[s] = pluck != nullptr ? pluck->id : 0;
    boardModel.setAnyinPitch(s, factor);
    ringingPitch[s] = factor;
    recordPluck(s, factor);
  }
  scrollToGroup(group);
}
