// The lesson's strip of numbered notation, its plan (tempo, count-in, a loop of bars) and the
// metronome's clicks on the audio clock; what the strip's buttons and bars choose restarts the lesson.
#include <algorithm>
#include <cmath>

#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "songs/SongBook.h"
#include "zither/LessonNotes.h"
#include "zither/NotationStrip.h"
#include "zither/ZitherScene_iPhone.h"

namespace {

const char* const kTag = "zither";
const char* const kStrongClick = "metronome_strong.mp3";
const char* const kWeakClick = "metronome_weak.mp3";
constexpr float kStripLeftOfSideColumn = 50;  // past the side buttons' middle: clear of them
constexpr float kClickGain = 0.8f;

}  // namespace

NotationSong ZitherScene_iPhone::lessonSongNotation() const {
  NotationSong song;
  song.tonic = teachingTonic;
  song.bars = teachingBars;
  for (int i = 0; i < lessonNoteCount(); ++i) {
    const SongBook* note = lessonNoteAt(i);
    song.notes.push_back(NotationNote{note->note, static_cast<int>(std::lround(note->beat)), note->noteSound,
                                      note->isTeachable() && !note->isOpenNote()});
  }
  return song;
}

void ZitherScene_iPhone::makeLessonPlan() {
  std::vector<TimedNote> timed;
  for (int i = 0; i < lessonNoteCount(); ++i) {
    const SongBook* note = lessonNoteAt(i);
    timed.push_back(TimedNote{static_cast<int>(std::lround(note->beat)), note->time, note->tempo});
  }
  LessonChoice choice = lessonChoice;
  const bool timedLesson = teachingMode == kTeachingDemonstration || teachingMode == kTeachingTimed;
  choice.leadIn = teachingMode == kTeachingTimed ? kTimedLeadIn : kLessonLeadIn;
  if (teachingMode == kTeachingTimed) choice.loop = false;  // one pass of the span, then the verdict
  choice.tempoFactor = timedLesson ? lessonTempoFactor() : 1.0;
  // The song as it was always taught unless a tempo, the metronome or a span is chosen: then a
  // bar of clicks first.
  choice.countIn = timedLesson && (lessonTempoPercent != 100 || lessonMetronome || choice.loop || choice.firstBar > 0);
  lessonPlan = LessonPlan(timed, barsOf(lessonNotation), choice);
}

int ZitherScene_iPhone::barOfNote(int index) const {
  const SongBook* note = lessonNoteAt(index);
  if (note == nullptr) return 0;
  const std::vector<NotationBar> bars = barsOf(lessonNotation);
  const int onset = static_cast<int>(std::lround(note->beat));
  for (int b = static_cast<int>(bars.size()) - 1; b >= 0; --b)
    if (bars[b].onset <= onset) return b;
  return 0;
}

void ZitherScene_iPhone::showNotationStrip() {
  removeNotationStrip();
  const engine::Size win = engine::Director::getInstance()->getWinSize();
  // Up to where a finger on the scroll strip is taken (its area may be grown past its picture).
  float right = win.width;
  if (engine::Node* scrollStrip = getChildByTag(kScrollStripTag)) right = scrollStrip->getTouchArea().getMinX();
  const float left = sideColumnX() + kStripLeftOfSideColumn;
  const SongBook* first = lessonNoteAt(0);
  NotationStrip::Choices choices;
  choices.tempo = [this](int percent) {
    lessonTempoPercent = percent;
    restartLessonAt(lessonChoice.loop ? lessonChoice.firstBar : barOfNote(lessonStrip()->currentNote()));
  };
  choices.metronome = [](bool on) { lessonMetronome = on; };
  choices.loop = [this](int firstBar, int lastBar) {
    lessonChoice.loop = true;
    lessonChoice.lastBar = lastBar;
    restartLessonAt(firstBar);
  };
  choices.loopCleared = [this]() {
    lessonChoice.loop = false;
    lessonChoice.lastBar = -1;
    restartLessonAt(lessonChoice.firstBar);
  };
  NotationStrip* strip = NotationStrip::create(lessonNotation, first != nullptr ? first->tempo : 0,
                                               teachingMode == kTeachingDemonstration || teachingMode == kTeachingTimed,
                                               std::max(right - left, 0.0f), choices);
  if (strip == nullptr) return;
  strip->setPosition(left, win.height - NotationStrip::kHeight);
  strip->showTempo(lessonTempoPercent);
  strip->showMetronome(lessonMetronome);
  addChild(strip, kNotationStripTag, kNotationStripTag);
}

void ZitherScene_iPhone::removeNotationStrip() { removeChildByTag(kNotationStripTag, true); }

NotationStrip* ZitherScene_iPhone::lessonStrip() const {
  return dynamic_cast<NotationStrip*>(getChildByTag(kNotationStripTag));
}

LessonNoteMarks* ZitherScene_iPhone::lessonNoteMarks() const { return lessonStrip(); }

void ZitherScene_iPhone::restartLessonAt(int firstBar) {
  if (!lessonRunning) return;
  lessonChoice.firstBar = std::max(firstBar, 0);
  engine::log(kTag, "lesson again from bar %d at %d %%%s%s", lessonChoice.firstBar + 1, lessonTempoPercent,
              lessonChoice.loop ? ", looped" : "", lessonMetronome ? ", with the metronome" : "");
  chushihuaXian();
  startTeaching();
  if (NotationStrip* strip = lessonStrip())
    strip->showLoop(lessonChoice.loop ? lessonChoice.firstBar : -1, lessonChoice.lastBar);
}

void ZitherScene_iPhone::scheduleClicks(double until, double now) {
  engine::AudioEngine* audio = engine::AudioEngine::getInstance();
  while (lessonPlan.hasClick(clickIndex, lessonMetronome)) {
    const LessonClick click = lessonPlan.clickAt(clickIndex);
    if (click.due > until) break;
    ++clickIndex;
    // The metronome switched on in the middle: the beats gone by are not played late.
    if (click.due < now) continue;
    const long long frame = lessonAnchorFrame + std::llround(click.due * audio->getSampleRate());
    const int id = audio->playEffect(click.strong ? kStrongClick : kWeakClick, false, 1.0f, 0.0f, kClickGain, frame);
    if (id != 0) scheduledClicks.push_back(ScheduledClick{id, click.due});
  }
  scheduledClicks.erase(std::remove_if(scheduledClicks.begin(), scheduledClicks.end(),
                                       [now](const ScheduledClick& c) { return c.due < now - 1.0; }),
                        scheduledClicks.end());
}

void ZitherScene_iPhone::cancelScheduledClicks() {
  engine::AudioEngine* audio = engine::AudioEngine::getInstance();
  for (const ScheduledClick& click : scheduledClicks) audio->stopEffect(click.id);
  scheduledClicks.clear();
}
