// Timed practice (跟奏): the song runs at the lesson's tempo on the audio clock, the next group's
// strings are marked, each pluck is judged by LessonJudge at the moment it is heard and the judgement
// shows at once on its string; at the end the verdict panel, and the best score kept per tempo.
#include <algorithm>
#include <limits>
#include <string>

#include "engine/Actions.h"
#include "engine/AudioEngine.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "songs/BestResults.h"
#include "songs/LessonVerdict.h"
#include "songs/LessonVerdictLayer.h"
#include "songs/SongBook.h"
#include "songs/VerdictText.h"
#include "zither/LessonNotes.h"
#include "zither/NotationStrip.h"
#include "zither/ZitherScene_iPhone.h"

namespace {

const char* const kTag = "zither";
const char* const kTimerKey = "onTimer";  // the lesson's one step, as teaching names it
const char* const kJudgementFont = "arial.ttf";
constexpr float kJudgementFontSize = 30;
constexpr float kJudgementBesideMark = 64;  // design units right of the mark
constexpr float kJudgementShownSeconds = 0.7f;
constexpr float kJudgementFadeSeconds = 0.3f;
constexpr float kPressHintSeconds = 1.5f;
// After the last note is judged the verdict waits this long, so its judgement is seen.
constexpr double kVerdictAfterLastSeconds = 0.6;
// Clicks of the count-in and the metronome are sent this far ahead of their time (past the device's buffer).
constexpr double kClickAheadSeconds = 0.15;

NoteMark noteMarkOf(Judgement j) {
  switch (j) {
    case Judgement::OnTime:
      return NoteMark::OnTime;
    case Judgement::Early:
      return NoteMark::Early;
    case Judgement::Late:
      return NoteMark::Late;
    case Judgement::Missed:
      return NoteMark::Missed;
    case Judgement::Wrong:
    case Judgement::Unpressed:
      return NoteMark::WrongString;
    case Judgement::Pending:
      break;
  }
  return NoteMark::None;
}

struct JudgementLook {
  const char* text;
  engine::Color3B colour;
};

JudgementLook lookOf(Judgement j) {
  switch (j) {
    case Judgement::OnTime:
      return {"准", engine::Color3B(40, 170, 70)};
    case Judgement::Early:
      return {"早", engine::Color3B(40, 120, 220)};
    case Judgement::Late:
      return {"晚", engine::Color3B(230, 140, 20)};
    case Judgement::Missed:
      return {"漏", engine::Color3B(150, 150, 150)};
    case Judgement::Wrong:
      return {"错", engine::Color3B(220, 30, 30)};
    case Judgement::Unpressed:
      return {"要按", engine::Color3B(220, 30, 30)};
    case Judgement::Pending:
      break;
  }
  return {"", engine::Color3B(255, 255, 255)};
}

// A label on the board at `at` that stays `seconds`, fades and goes.
void showFadingLabel(engine::Node* board, const std::string& text, const engine::Color3B& colour, float size,
                     const engine::Vec2& at, float seconds, int tag, int z) {
  board->removeChildByTag(tag, true);
  engine::Label* label = engine::Label::createWithTTF(text, kJudgementFont, size);
  if (label == nullptr) return;  // the engine logs the missing font
  label->setColor(colour);
  label->setPosition(at);
  label->runAction(engine::Sequence::create(engine::DelayTime::create(seconds),
                                            engine::FadeOut::create(kJudgementFadeSeconds),
                                            engine::RemoveSelf::create()));
  board->addChild(label, z, tag);
}

}  // namespace

bool ZitherScene_iPhone::isTimedPractising() const {
  return teaching && lessonRunning && teachingMode == kTeachingTimed && timedJudge != nullptr;
}

Judgement ZitherScene_iPhone::timedJudgementOf(int index) const {
  if (timedJudge == nullptr || index < 0 || index >= static_cast<int>(timedIndexOf.size())) return Judgement::Pending;
  return timedJudge->judgement(timedIndexOf[static_cast<size_t>(index)]);
}

double ZitherScene_iPhone::timedDueOf(int index) const {
  if (timedJudge == nullptr || index < 0 || index >= static_cast<int>(timedIndexOf.size())) return -1;
  const int k = timedIndexOf[static_cast<size_t>(index)];
  return k >= 0 ? timedJudge->note(k).due : -1;
}

void ZitherScene_iPhone::startTimedPractice() {
  // The strip's tempo, count-in and span (one pass of it: the verdict needs an end) time the notes.
  timedTempo = static_cast<float>(lessonTempoFactor());
  const long positions = lessonPlan.notesPerPass();
  std::vector<JudgedNote> notes;
  timedNoteOf.clear();
  timedIndexOf.assign(static_cast<size_t>(positions), -1);
  for (long position = 0; position < positions; ++position) {
    const SongBook* note = lessonNoteAt(lessonPlan.noteAt(position));
    if (note == nullptr || !note->isTeachable()) continue;  // the group that holds it logs it
    timedIndexOf[static_cast<size_t>(position)] = static_cast<int>(notes.size());
    timedNoteOf.push_back(static_cast<int>(position));
    notes.push_back(JudgedNote{lessonPlan.noteDue(position), note->Xian(), !note->isOpenNote()});
  }
  timedJudge = std::make_unique<LessonJudge>(std::move(notes), timedTempo);
  timedMarkedBegin = 0;
  timedMarkedUntil = -1;
  clickIndex = 0;
  engine::AudioEngine* audio = engine::AudioEngine::getInstance();
  lessonAnchorFrame = audio->isMixing() ? audio->getAudioClock() - audio->getOutputLatencyFrames() : 0;
  engine::log(kTag, "timed practice of %d notes at %d%%", timedJudge->noteCount(), tempoPercentOf(timedTempo));
  markNextTimedGroup(0);
  schedule([this](float dt) { timedPracticeStep(dt); }, kTimerKey, 0);
}

void ZitherScene_iPhone::timedPracticeStep(float dt) {
  lessonSeconds += dt;
  const double now = lessonClock();
  engine::AudioEngine* audio = engine::AudioEngine::getInstance();
  const double latency = static_cast<double>(audio->getOutputLatencyFrames()) / audio->getSampleRate();
  scheduleClicks(now + latency + kClickAheadSeconds, now);
  for (int k : timedJudge->passTime(now)) {
    showJudgement(timedJudge->note(k).xian, Judgement::Missed);
    markOnStrip(k, Judgement::Missed);
  }
  markNextTimedGroup(now);
  const int n = timedJudge->noteCount();
  const double last = n > 0 ? timedJudge->note(n - 1).due : lessonPlan.firstNoteDue();
  if (timedJudge->finished() && now >= last + kVerdictAfterLastSeconds) finishTimedPractice();
}

void ZitherScene_iPhone::markNextTimedGroup(double now) {
  if (now < timedMarkedUntil) return;
  removeBiaoji();
  RefArray* group = RefArray::create();
  do {
    if (teachIndex >= lessonPlan.notesPerPass()) {
      timedMarkedUntil = std::numeric_limits<double>::infinity();
      return;
    }
    timedMarkedBegin = teachIndex;
    collectGroup(group);
  } while (group->empty());
  // The group gives way once its on-time window has passed (or when all of it is played).
  timedMarkedUntil = timedDueOf(timedMarkedBegin) + timedJudge->onTimeWindow();
  markGroup(group);
  if (NotationStrip* strip = lessonStrip()) strip->setCurrentNote(lessonPlan.noteAt(timedMarkedBegin));
  // The board moves only when a mark lies off the window: in time, a player keeps their place.
  const ZitherFrame frame = currentFrame();
  const float spare = xianSpacing() / 2;
  int top = kXianCount, bottom = -1;
  bool offWindow = false;
  for (size_t k = 0; k < group->size(); ++k) {
    const int s = group->atAs<SongBook>(k)->Xian();
    top = std::min(top, s);
    bottom = std::max(bottom, s);
    const float y = frame.screenYOf(s);
    offWindow = offWindow || y < spare || y > frame.winHeight - spare;
  }
  if (offWindow) showXian(top, bottom);
}

void ZitherScene_iPhone::judgeTimedPluck(int i, bool pressed) {
  const double at = lessonClock();
  const PluckVerdict verdict = timedJudge->pluck(PlayedPluck{at, i, pressed});
  if (verdict.note < 0) {
    engine::log(kTag, "timed pluck of string %d at %.3f s: no note near", i, at);
    return;  // the sound is all
  }
  engine::log(kTag, "timed pluck of string %d at %.3f s: note %d %s by %+.0f ms", i, at, verdict.note,
              judgementName(verdict.judgement), verdict.offset * 1000);
  showJudgement(i, verdict.judgement);
  markOnStrip(verdict.note, verdict.judgement);
  const int index = timedNoteOf[static_cast<size_t>(verdict.note)];
  if (index < timedMarkedBegin || index >= teachIndex) return;
  // Its mark goes; the judgement beside it is the feedback (no burst: at speed it would hide the next marks).
  const int s = timedJudge->note(verdict.note).xian;
  for (size_t k = 0; k < biaojiArray->size();) {
    auto* biaoji = dynamic_cast<engine::Node*>(biaojiArray->at(k));
    if (biaoji == nullptr || biaoji->getTag() != s) {
      ++k;
      continue;
    }
    biaoji->removeFromParentAndCleanup(true);
    biaojiArray->removeAt(k);
  }
  if (biaojiArray->empty()) timedMarkedUntil = 0;  // the next group is marked on the next step
}

void ZitherScene_iPhone::markOnStrip(int judged, Judgement judgement) {
  if (judged < 0 || judged >= static_cast<int>(timedNoteOf.size())) return;
  if (LessonNoteMarks* marks = lessonNoteMarks())
    marks->setNoteMark(lessonPlan.noteAt(timedNoteOf[static_cast<size_t>(judged)]), noteMarkOf(judgement));
}

void ZitherScene_iPhone::showJudgement(int i, Judgement judgement) {
  engine::Node* board = getBoard();
  if (board == nullptr || !validXian(i)) return;
  const JudgementLook look = lookOf(judgement);
  const ZitherFrame frame = currentFrame();
  showFadingLabel(board, look.text, look.colour, kJudgementFontSize,
                  engine::Vec2(frame.rightMiddleXOf(i) + kJudgementBesideMark, frame.restYOf(i)),
                  kJudgementShownSeconds, kJudgementTagBase + i, kBiaojiZ + 2);
}

void ZitherScene_iPhone::showPressHint(int i) {
  engine::Node* board = getBoard();
  if (board == nullptr || !validXian(i)) return;
  const ZitherFrame frame = currentFrame();
  showFadingLabel(board, "先按住左边再弹", engine::Color3B(220, 30, 30), 26,
                  engine::Vec2(frame.leftMiddleXOf(i), frame.restYOf(i) + 26), kPressHintSeconds, kPressHintTagBase + i,
                  kBiaojiZ + 2);
  engine::log(kTag, "string %d is marked pressed and was plucked open: the hint to press it shows", i);
}

void ZitherScene_iPhone::finishTimedPractice() {
  std::vector<float> beats;
  for (int position : timedNoteOf) beats.push_back(lessonNoteAt(lessonPlan.noteAt(position))->beat);
  const LessonVerdict verdict = verdictOf(*timedJudge, phraseStarts(beats));
  const int percent = tempoPercentOf(timedTempo);
  const int best = bestResult(teachingSong, percent);
  std::string notSaved;
  keepBestResult(teachingSong, percent, verdict.score, &notSaved);
  VerdictText text = verdictText(verdict, teachingSongTitle, percent, best);
  if (!notSaved.empty()) text.best = "成绩无法保存（" + notSaved + "），仅本次有效";
  engine::log(kTag, "timed practice verdict: score %d, %d stars, right %d of %d, on time %d, missed %d, wrong %d",
              verdict.score, verdict.stars, verdict.whole.right, verdict.whole.notes, verdict.whole.onTime,
              verdict.whole.missed, verdict.whole.wrong);
  endTeaching();
  removeChildByTag(kVerdictTag, true);
  if (LessonVerdictLayer* layer = LessonVerdictLayer::create(text)) addChild(layer, kVerdictTag, kVerdictTag);
}
