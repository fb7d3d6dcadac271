// Teaching: a song of songNotes demonstrated on the strings in time with the song (the audio clock's
// part in ZitherScene_iPhone_Demonstration.cpp), practised by plucking the marked strings of each
// group, each group kept in view, or played in time and judged (ZitherScene_iPhone_TimedPractice.cpp);
// the end.
#include <algorithm>
#include <string>

#include "Platform/TipsController.h"
#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Sprite.h"
#include "songs/SongBook.h"
#include "zither/LessonNotes.h"
#include "zither/NotationStrip.h"
#include "zither/ZitherScene_iPhone.h"

namespace {

const char* const kTag = "zither";
const char* const kTimerKey = "onTimer";
const char* const kBiaojiPicture = "yan_ipad.png";
const char* const kPressedBiaojiName = "anyin";  // the name of a mark that asks for a press
constexpr uint8_t kBiaojiOpacity = 180;

// What the player reads when the song has been played to its end: its title and the mode.
std::string finishedNotice(int mode) {
  const std::string done = mode == 1 ? "练习完成" : "演示完成";
  return teachingSongTitle.empty() ? done : "《" + teachingSongTitle + "》" + done;
}

}  // namespace

void ZitherScene_iPhone::startTeaching() {
  // A lesson restarted over a running one keeps the player's own scroll to come back to.
  if (!lessonRunning) {
    engine::Node* thumb = getChildByTag(kScrollThumbTag);
    thumbYBeforeLesson = thumb != nullptr ? thumb->getPositionY() : kScrollThumbMargin;
  }
  const bool fresh = !lessonRunning || lessonStrip() == nullptr;
  teachIndex = 0;
  lessonSeconds = 0;
  lessonRunning = true;
  // A demonstration sounds every string it lights, whatever a stopped practice left disabled.
  boardModel.setAllEnabled(teachingMode != kTeachingPractice);
  removeBiaoji();
  cancelScheduledPlucks();
  if (fresh) {
    lessonNotation = lessonSongNotation();
    showNotationStrip();
  }
  makeLessonPlan();
  if (NotationStrip* strip = lessonStrip()) strip->setCurrentNote(lessonPlan.noteAt(0));
  if (teachingMode == kTeachingPractice) {
    schedule([this](float dt) { onTimer(dt); }, kTimerKey, kLessonLeadIn);
    return;
  }
  if (teachingMode == kTeachingTimed) {
    startTimedPractice();
    return;
  }
  engine::AudioEngine* audio = engine::AudioEngine::getInstance();
  lessonAnchorFrame = audio->isMixing() ? audio->getAudioClock() - audio->getOutputLatencyFrames() : 0;
  teachSoundIndex = 0;
  clickIndex = 0;
  lessonWorstFrame = 0;
  schedule([this](float dt) { demonstrationStep(dt); }, kTimerKey, 0);
}

void ZitherScene_iPhone::finishLesson() {
  const std::string notice = finishedNotice(teachingMode);
  endTeaching();
  TipsController::getInstance()->showNotificationTips(notice.c_str());
}

void ZitherScene_iPhone::onTimer(float dt) {
  lessonSeconds += dt;
  unschedule(kTimerKey);
  RefArray* group = RefArray::create();
  // A practice group without a teachable note is passed over.
  do {
    if (!lessonPlan.hasNote(teachIndex)) {
      finishLesson();
      return;
    }
    if (NotationStrip* strip = lessonStrip()) strip->setCurrentNote(lessonPlan.noteAt(teachIndex));
    collectGroup(group);
  } while (group->empty());
  biaojiWithNotes(group);
}

void ZitherScene_iPhone::collectGroup(RefArray* group) {
  SongBook* first = lessonNoteAt(lessonPlan.noteAt(teachIndex));
  if (first == nullptr) return;
  const float groupTime = first->time;
  const int pass = lessonPlan.passOf(teachIndex);
  const long begin = teachIndex;
  while (SongBook* note = lessonNoteAt(lessonPlan.noteAt(teachIndex))) {
    if (teachIndex != begin && (note->time != groupTime || lessonPlan.passOf(teachIndex) != pass ||
                                static_cast<int>(group->size()) >= kMaxGroupNotes))
      break;
    ++teachIndex;
    if (!note->isTeachable()) {
      engine::logWarning(kTag, "teaching skips note %d (id %d): outside %d..%d", note->note, note->id,
                         SongBook::kLowestNote, SongBook::kHighestNote);
      continue;
    }
    group->pushBack(note);
  }
}

void ZitherScene_iPhone::biaojiWithNotes(RefArray* group) {
  if (getBoard() == nullptr) return;
  markGroup(group);
  scrollToGroup(group);
}

void ZitherScene_iPhone::markGroup(RefArray* group) {
  engine::Node* board = getBoard();
  if (board == nullptr) return;
  for (size_t k = 0; k < group->size(); ++k) {
    auto* note = group->atAs<SongBook>(k);
    const int s = note->Xian();
    boardModel.setEnabled(s, true);
    if (!note->isOpenNote()) boardModel.setBiaojiPitch(s, note->Pitch());
    // Without its picture (the engine logs the name) the marker is an empty node: the string
    // still waits for its pluck.
    engine::Node* biaoji = engine::Sprite::create(kBiaojiPicture);
    if (biaoji == nullptr) biaoji = engine::Node::create();
    engine::Node* rightPart = board->getChildByTag(kRightPartTagBase + s);
    const ZitherFrame frame = currentFrame();
    biaoji->setPosition(frame.rightMiddleXOf(s), rightPart != nullptr ? rightPart->getPositionY() : frame.restYOf(s));
    biaoji->setTag(s);
    biaoji->setScale(0.5f);
    biaoji->setColor(engine::Color3B(255, 255, 255));
    biaoji->setOpacity(kBiaojiOpacity);
    board->addChild(biaoji, kBiaojiZ);
    if (!note->isOpenNote()) {
      biaoji->setName(kPressedBiaojiName);
      // Where to press: a second ring near the middle of the part left of the bridge.
      if (engine::Sprite* press = engine::Sprite::create(kBiaojiPicture)) {
        const int n = static_cast<int>((xianGeometry[s].right - xianGeometry[s].left) / 2 * uiScaleX);
        press->setOpacity(kBiaojiOpacity);
        press->setColor(engine::Color3B(255, 255, 255));
        press->setPosition(-2.0f * static_cast<float>(n), biaoji->getContentSize().height / 2);
        biaoji->addChild(press);
      }
    }
    biaojiArray->pushBack(biaoji);
  }
}

void ZitherScene_iPhone::scrollToGroup(RefArray* group) {
  if (group->empty()) return;
  int top = kXianCount - 1, bottom = 0;
  bool inGroup[kXianCount] = {};
  for (size_t k = 0; k < group->size(); ++k) {
    const int s = group->atAs<SongBook>(k)->Xian();
    top = std::min(top, s);
    bottom = std::max(bottom, s);
    inGroup[s] = true;
  }
  engine::Node* board = getBoard();
  for (int i = 0; i < kXianCount; ++i) {
    if (!inGroup[i] && board != nullptr) finishedActiong(board->getChildByTag(kRightPartTagBase + i));
  }
  showXian(top, bottom);
}

void ZitherScene_iPhone::showXian(int top, int bottom) {
  const ZitherFrame frame = currentFrame();
  // The strings shown below the lesson's strip where the board's scroll allows and they fit there.
  const float spare = xianSpacing() / 2;
  ZitherFrame belowStrip = frame;
  if (lessonStrip() != nullptr &&
      frame.restYOf(top) - frame.restYOf(bottom) <= frame.winHeight - NotationStrip::kHeight - 2 * spare)
    belowStrip.winHeight -= NotationStrip::kHeight;
  const float lowest = std::min(0.0f, frame.winHeight - frame.boardHeight());
  const float boardY = std::max(lowest, boardYShowingXian(belowStrip, top, bottom, spare));
  placeThumbAndScroll(thumbYForBoard(frame, boardY));
}

void ZitherScene_iPhone::showRemainingBiaoji() {
  int top = kXianCount, bottom = -1;
  for (size_t k = 0; k < biaojiArray->size(); ++k) {
    if (auto* biaoji = dynamic_cast<engine::Node*>(biaojiArray->at(k))) {
      top = std::min(top, biaoji->getTag());
      bottom = std::max(bottom, biaoji->getTag());
    }
  }
  if (bottom < 0) return;
  // Only a group taller than the window leaves marks off it: the next part comes into view.
  const ZitherFrame frame = currentFrame();
  const float spare = xianSpacing() / 2;
  if (frame.restYOf(top) + frame.boardY > frame.winHeight - spare || frame.restYOf(bottom) + frame.boardY < spare)
    showXian(top, bottom);
}

void ZitherScene_iPhone::finishedBiaoji(int i, bool pressed) {
  if (!validXian(i) || biaojiArray == nullptr) return;
  bool cleared = false, askedForPress = false, pressStillAsked = false;
  for (size_t k = 0; k < biaojiArray->size();) {
    auto* biaoji = dynamic_cast<engine::Node*>(biaojiArray->at(k));
    if (biaoji == nullptr || biaoji->getTag() != i) {
      ++k;
      continue;
    }
    // A note written pressed sounds only pressed: the open string is another note.
    if (biaoji->getName() == kPressedBiaojiName && !pressed) {
      askedForPress = pressStillAsked = true;
      ++k;
      continue;
    }
    const engine::Vec2 at = biaoji->getPosition();
    biaoji->removeFromParentAndCleanup(true);
    texiaoAction(at);
    biaojiArray->removeAt(k);
    cleared = true;
  }
  if (!cleared) {
    if (askedForPress) showPressHint(i);
    return;
  }
  if (!pressStillAsked) boardModel.setBiaojiPitch(i, 0);
  if (biaojiArray->empty()) {
    boardModel.setAllEnabled(false);
    onTimer(0);
  } else {
    showRemainingBiaoji();
  }
}

float ZitherScene_iPhone::practicePressPitch(int i) const {
  return (isPractising() || isTimedPractising()) && validXian(i) ? boardModel.xian(i).biaojiPitch : 0.0f;
}

void ZitherScene_iPhone::removeBiaoji() {
  if (biaojiArray != nullptr) {
    for (size_t k = 0; k < biaojiArray->size(); ++k) {
      if (auto* biaoji = dynamic_cast<engine::Node*>(biaojiArray->at(k))) biaoji->removeFromParentAndCleanup(true);
    }
    biaojiArray->clear();
  }
  boardModel.clearBiaoji();
}

void ZitherScene_iPhone::endTeaching() {
  if (lessonRunning) restorePlayerKey();  // before the strings rest at the open pitch of that key
  unschedule(kTimerKey);
  cancelScheduledPlucks();
  removeNotationStrip();
  lessonChoice = LessonChoice{};
  teaching = false;
  lessonRunning = false;
  if (engine::Node* stopButton = getChildByTag(kStopTeachingTag)) stopButton->setVisible(false);
  chushihuaXian();
  resetTips();
  boardModel.setAllEnabled(true);
  removeBiaoji();
  if (engine::Node* board = getBoard()) {
    for (int s = 0; s < kXianCount; ++s) board->removeChildByTag(kPressHintTagBase + s, true);
  }
  placeThumbAndScroll(thumbYBeforeLesson);  // the board as the player left it
}
