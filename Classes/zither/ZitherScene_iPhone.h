// The instrument scene: the board with 21 strings, bridges, sparks, skin and scroll strip; plucks,
// tremolos, scale labels and string animations. Its source is split by concern (ZitherScene_iPhone*.cpp).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/AppShared.h"
#include "app/RefArray.h"
#include "engine/Layer.h"
#include "engine/Scene.h"
#include "engine/Types.h"
#include "help/RotateLayerDelegate.h"
#include "recording/Note.h"
#include "recording/PerformanceTake.h"
#include "songs/LessonJudge.h"
#include "zither/LessonNoteMarks.h"
#include "zither/LessonPlan.h"
#include "zither/XianBoard.h"
#include "zither/XianGeometry.h"
#include "zither/ZitherTuning.h"

#include "engine/Event.h"

namespace engine {
class Scene;
class Touch;
}  // namespace engine
class RotateLayer;
class NotationStrip;

// The string (0..20) a computer key plucks, or -1: Z X C V B N M , . / are strings 0..9 (lowest),
// A S D F G H J K L ; ' strings 10..20, named by their place on a US keyboard.
int xianForKey(engine::KeyCode code);

class ZitherScene_iPhone : public engine::Layer, public RotateLayerDelegate, private XianBoardListener {
 public:
  // Node tags and z-orders of the scene tree.
  static constexpr int kBoardTag = 0;
  static constexpr int kLeftPartTagBase = 101;       // + string
  static constexpr int kRightPartTagBase = 131;      // + string
  static constexpr int kSparkTagBase = 201;          // + string
  static constexpr int kTremoloLabelTagBase = 2001;  // + string
  static constexpr int kScrollStripTag = 9999;
  static constexpr int kScrollThumbTag = 10000;
  static constexpr int kSideMenuTag = 1000;
  static constexpr int kStopTeachingTag = 99999;
  static constexpr int kLabelZ = 2000;

  // A new engine scene holding one new instrument scene (autoreleased).
  static engine::Scene* createScene();
  // Constructed and initialised, autoreleased; null when initialisation fails.
  static ZitherScene_iPhone* create();

  ZitherScene_iPhone();
  ~ZitherScene_iPhone() override;
  bool init() override;
  void onEnter() override;
  void onExit() override;

  // --- hit-testing (view points: origin top-left, y down, design units)
  int whichXianToTap(const engine::Vec2& p) const;
  int whichXianIsOn(const engine::Vec2& p) const;
  int whichXianContainPoint(const engine::Vec2& p) const;
  void moveScreen(const engine::Vec2& p);
  // --- scrolling (ZitherScene_iPhone_Scrolling.cpp)
  // Moves the view `upward` design units of board towards its top (negative: towards the bottom).
  void scrollBoardBy(float upward);
  // The nearest scroll that shows string i with half a string's band to spare; none when shown.
  void scrollXianIntoView(int i);
  void clearPlay();
  // The layout the hit-tests read, with the board's current y.
  ZitherFrame currentFrame() const;

  // --- sound bank and playback
  void changeSoundXishu();
  void changeSound();
  void playSoundOfXian(int i);
  // One pluck of string i sounding open or pressed as `pressed` says, whatever its state holds.
  void playSoundOfXian(int i, bool pressed);
  // A tremolo of string i begins (when enabled and not rolling) or ends (when rolling).
  void lunzhiWithIndex(int i);
  void stopLunZhiWithIndex(int i);

  // --- scale labels
  void yinjieWithSound();
  void yinjieAction(int k);
  void yinjieLunAction(int k);
  void stopYinjieLun(int i);

  // --- string animation and effects
  void startXianActionWithIndex(int i);
  // The same pluck, open or pressed as `pressed` says (the keyboard's Shift).
  void startXianActionWithIndex(int i, bool pressed);
  void startXianLunActionWithIndex(int i);
  void stopXianActiongWithIndex(int i);
  void stopBendingWithIndex(int i);
  void setXianWithTag(int tag, bool grey);
  void setSparkWithIndex(int i, bool visible, float x);
  void texiaoAction(const engine::Vec2& p);

  // --- left-hand techniques, with isSkill (ZitherScene_iPhone_LeftHand.cpp)
  static constexpr float kBendSeconds = 0.08f;     // glide of a bend up or back down
  static constexpr float kVibratoSeconds = 0.04f;  // smoothing of the vibrato's pitch

  // --- computer keyboard (ZitherScene_iPhone_Keys.cpp)
  // A pluck from the computer keyboard, through the same gates as a touch; `pressed` sounds the
  // string pressed for this one pluck.
  void pluckFromKey(int i, bool pressed);

  // --- menus and navigation
  static constexpr int kRecordToggleTag = 21;          // in the side menu
  static constexpr int kMoreButtonTag = 11;            // in the side menu
  static constexpr int kRecordClockTag = 911;          // board child, also its z-order
  static constexpr int kMoreMenuBackgroundTag = 1101;  // board child, also its z-order
  void showMoreMenu(engine::Ref* sender);
  bool isMoreMenuShow() const;
  void platformTouched(engine::Ref* sender);
  void songListTouched(engine::Ref* sender);
  void helpTouched(engine::Ref* sender);
  void tunerTouched(engine::Ref* sender);
  void interruptEndTeach();

  // --- performance recorder (ticks: recordSeconds x ticksPerSecond, 1/256 s at the fixed tempo)
  void recordToggleTouched(engine::Ref* sender);
  void interruptRecord();
  int currentTick() const;
  NoteList recordedNotes;  // notes of the current recording, in append order

  // --- leaving while recording (ZitherScene_iPhone_LeavingRecording.cpp): the song list, help and
  // the video page first ask "正在录音" with three buttons (tags), on a modal alert.
  static constexpr int kRecordingAlertTag = 100000;  // scene child, also its z-order: above the stop tab
  static constexpr int kSaveAndLeave = 1;            // the default: handed over as a stop, then away
  static constexpr int kDiscardAndLeave = 2;         // dropped as interruptRecord does, then away
  static constexpr int kKeepRecording = 3;           // the alert closes; the recording goes on
  bool isAskingToLeave() const { return recordingAlert != nullptr; }
  // The alert's answer (also the back key: keep recording; Enter: the default).
  void catchButtonTag(int tag) override;

  // --- teaching (ZitherScene_iPhone_Teaching.cpp); songNotes holds the lesson's SongBook notes
  static constexpr int kBiaojiZ = 1500;                   // teaching marks on the board; tag = string
  bool isLessonRunning() const { return lessonRunning; }  // from startTeaching to endTeaching
  // --- timed practice (ZitherScene_iPhone_TimedPractice.cpp)
  static constexpr int kJudgementTagBase = 3001;  // + string: the judgement shown on a string (board child)
  static constexpr int kVerdictTag = 99998;       // scene child, also its z-order: the verdict panel
  static constexpr int kPressHintTagBase = 3101;  // + string: practice's hint to press (board child)
  // The judgement of note `index` of songNotes in the timed practice running or last run (Pending
  // for a note not judged, out of range, or in another lesson): what the notation strip colours.
  Judgement timedJudgementOf(int index) const;
  // The verdict of a timed practice is shown (until its button closes it).
  bool isShowingVerdict() const { return getChildByTag(kVerdictTag) != nullptr; }
  // The lesson time, by the audio clock, at which note `index` of songNotes is due in timed practice
  // (negative when it is not part of one).
  double timedDueOf(int index) const;

  // --- the lesson's strip, tempo and loop (ZitherScene_iPhone_Strip.cpp)
  static constexpr int kNotationStripTag = 99990;  // scene child, also its z-order: under the stop tab
  // The strip of a running lesson (owned by the scene's tree), null when none runs.
  NotationStrip* lessonStrip() const;
  // The strip's per-note state for a lesson's judgements (the strip itself; null when none runs).
  LessonNoteMarks* lessonNoteMarks() const;
  // When the running lesson's notes and clicks fall due (its tempo, count-in and loop).
  const LessonPlan& currentLessonPlan() const { return lessonPlan; }
  // The lesson again from bar `firstBar` (index) with the loop, tempo and metronome chosen now.
  void restartLessonAt(int firstBar);

  // --- members (main thread only)
  float recordSeconds = 0;               // seconds since the recording began
  long teachIndex = 0;                   // next position of the lesson's plan to teach (a note of songNotes)
  engine::Node* scrollButton = nullptr;  // the thumb while a touch drags it (not retained)
  int moreMenuTouch = 0;                 // a touch began while the more-menu was open
  bool isRecording = false;
  float ticksPerSecond = 0;          // recording clock rate
  int lastBackKeyTime = 0;           // seconds of the last back-key press, 0 for none
  engine::Node* newBadge = nullptr;  // badge on the platform button (owned by its parent)

  // The effect id of string i's last pluck (0 for none): the string took that sound as its own.
  int lastPluckIdOf(int i) const { return validXian(i) ? pluckAudioID[i] : 0; }
  // The effect id of string i's tremolo loop, 0 when none.
  int lunzhiIdOf(int i) const { return validXian(i) ? lunzhiAudioID[i] : 0; }
  // The tick at which string i's recorded tremolo began (0 when none rolls).
  int tremoloStartTickOf(int i) const { return validXian(i) ? tremoloStartTick[i] : 0; }

  // The scale label's picture of label k: 0..20 the open strings, 21..41 pressed (empty beyond).
  const std::string& yinjie(int k) const;

  // --- the strings (the board model)
  // String i's state, read-only (0..20; anything else reads a blank string).
  const XianState& xian(int i) const { return boardModel.xian(i); }
  // The model itself, to set a string's state directly (a test's set-up: a string as a finger or
  // a lesson would leave it).
  XianBoard& xianBoard() { return boardModel; }

 private:
  // Node tags, z-orders and timings used only inside the scene.
  static constexpr int kBackgroundTag = 1;
  static constexpr int kTopBarTag = 200;
  static constexpr int kBurstTag = -100;
  static constexpr int kBurstZ = 1501;
  static constexpr int kVibrationActionTag = 0;
  // The tremolo's sound and picture start, and stop, whatever the string's flag says (the board
  // model has set it).
  void playLunzhi(int i);
  void endLunzhi(int i);
  // A stopped tremolo's loop fades out over this long: the string rings on after the last stroke.
  static constexpr float kLunzhiRingOutSeconds = 0.3f;

  // Multi-touch and back-key handlers, registered by init (scene-graph priority).
  virtual void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event);
  virtual void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event);
  virtual void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event);
  virtual void onKeyReleased(engine::KeyCode code, engine::Event* event);

  // --- construction and layout
  void startGame();
  void addElement();
  void addZither();
  void changeUI();
  // Completion callback of the label and crossing-mark animations: removes `sprite` with cleanup.
  void removeSprite(engine::Node* sprite);
  engine::Node* getBoard() const;

  // --- scrolling from a computer (ZitherScene_iPhone_Scrolling.cpp); all go through moveScreen
  // with the thumb kept in its margins, as a drag of the thumb does.
  // A touch on the scroll strip: the thumb jumps there and is held by that touch. True when taken.
  bool grabScrollStrip(const std::vector<engine::Touch*>& touches);
  // The mouse wheel (notches, positive up) and the scrolling keys (Up / Down, Page Up / Page Down;
  // true when `code` is one of them); both do nothing during a demonstration.
  void scrollFromWheel(float notches);
  bool scrollFromKey(engine::KeyCode code);
  // Distance between neighbouring strings, design units: one wheel notch or arrow key.
  float xianSpacing() const;

  // --- sound bank and playback
  void loadAudio(engine::Ref* sender);
  void initArray();

  // --- string animation and effects
  void bendAction(engine::Node* node);
  void finishedActiong(engine::Node* node);
  void stopBendingWithXian(engine::Node* node);
  void chushihuaXian();
  void resetTips();

  // --- touch gestures (touches are the engine's, borrowed for the call): the board model recognises
  // them from the string layout of the event (`gestureFrame`, computed once per event), and the scene
  // draws and sounds what it reports.
  ZitherFrame gestureFrame;
  void onXianEvent(const XianEvent& event) override;
  // Touches the platform cancelled: what they held is let go, nothing is plucked.
  virtual void onTouchesCancelled(const std::vector<engine::Touch*>& touches, engine::Event* event);

  // --- left-hand techniques, with isSkill (ZitherScene_iPhone_LeftHand.cpp)
  static constexpr float kVibratoCents = 50.0f;  // largest vibrato offset, a quarter tone
  static constexpr float kVibratoUnits = 16.0f;  // finger offset along the string for kVibratoCents
  // Factor string i sounds at when pressed (a practice lesson's marked note, or the key's press).
  float pressedFactorOf(int i) const;
  // A press of string i began (or ended): a ringing sound glides up to the pressed pitch (or back
  // down to the open pitch).
  void bendXian(int i, bool pressed);
  // The pressing finger is `offset` units along the string from where its press began.
  void vibratoXian(int i, float offset);
  // True while the last pluck or the tremolo of string i sounds.
  bool isXianRinging(int i) const;
  XianBoard boardModel;                      // the strings' state and the fingers on them
  std::string yinjieArray[kSoundFileCount];  // label names: 0..20 open, 21..41 pressed
  int pluckAudioID[kXianCount] = {};         // id of the last pluck of each string, 0 for none
  int lunzhiAudioID[kXianCount] = {};        // id of the tremolo loop, 0 when none
  int tremoloStartTick[kXianCount] = {};     // tick at which a recorded tremolo began
  float ringingPitch[kXianCount] = {};       // factor the last pluck sounds at (bends included)

  // --- computer keyboard (ZitherScene_iPhone_Keys.cpp)
  // Key presses from the engine's keyboard dispatch: a layout key plucks its string (pressed while
  // Shift is held); Space held presses the string last plucked from the keys, bending it.
  virtual void onKeyPressed(engine::KeyCode code, engine::Event* event);
  // Shift and Space let go (from onKeyReleased).
  void onKeyReleasedForPlay(engine::KeyCode code);
  // The bend key (Space) held or let go: the string last plucked from the keys, while it rings, is
  // pressed (gliding up) or released (gliding back down).
  void bendFromKey(bool down);
  int lastKeyXian = -1;      // string last plucked from the keyboard
  bool shiftHeld = false;    // Shift is down: key plucks sound pressed
  bool bendKeyHeld = false;  // Space is down
  int bendPressedXian = -1;  // string the held Space presses, -1 for none

  // --- menus and navigation
  static constexpr int kPlatformButtonTag = 1;      // in the side menu
  static constexpr int kRecordBackgroundTag = 901;  // board child, also its z-order
  static constexpr int kMoreMenuTag = 1011;         // child of the pop-up background
  static constexpr int kSongListButtonTag = 101;    // in the pop-up menu
  static constexpr int kHelpButtonTag = 201;        // in the pop-up menu
  static constexpr int kTunerButtonTag = 301;       // in the pop-up menu
  void initMenu();
  void hideMoreMenu(engine::Ref* sender);
  // The side menu, the recording clock and the pop-up stay children of the board but are placed
  // against its scroll, so they keep their place in the window; after every scroll and rebuild.
  void keepSideMenuInView();

  // --- performance recorder (ticks: recordSeconds x ticksPerSecond, 1/256 s at the fixed tempo)
  void addTime(float dt);
  void stopRecordAndShowResult();
  // Stops a running recording and hands it over (the toggle back to off): the toggle's stop, with
  // `why` null, and the program's end or the host's halt, with `why` saying so in the log.
  void finishRecord(const char* why);
  // Capture hooks at the end of playSoundOfXian, lunzhiWithIndex and stopLunZhiWithIndex (valid
  // strings only); `factor` is the playback factor the string sounded at.
  void recordPluck(int i, float factor);
  void recordLunzhiStart(int i, float factor);
  void recordLunzhiEnd(int i);
  int lunzhiMidiNote[kXianCount] = {};  // MIDI note each string's tremolo started at
  // The take beside the notes: every sound as it happened, for the transcription and MIDI file
  // (ZitherScene_iPhone_RecordingTake.cpp). Each hook does nothing unless recording.
  PerformanceTake recordedTake;
  void beginTake(const std::string& songTitle);
  void recordTakeEvent(TakeEvent::Kind kind, int i, int midiNote = 0, float pitch = 0);

  // --- teaching (ZitherScene_iPhone_Teaching.cpp); songNotes holds the lesson's SongBook notes
  static constexpr int kMaxGroupNotes = 11;     // notes of equal time taught as one group
  static constexpr double kLessonLeadIn = 1.0;  // seconds from the lesson's start to its first group
  void startTeaching();
  void onTimer(float dt);
  // `group`: SongBook notes of one group (borrowed for the call).
  void biaojiWithNotes(RefArray* group);
  // The marks of `group` on its strings, without scrolling.
  void markGroup(RefArray* group);
  // A marked string plucked, `pressed` as it sounded: an open pluck of a mark for a pressed note
  // leaves the mark and shows the hint to press.
  void finishedBiaoji(int i, bool pressed);
  void endTeaching();
  void finishLesson();  // the notice naming the song and mode, and the end
  // Factor a practice press of string i sounds at: the Pitch() of the pressed note marked on it,
  // 0 when there is none (the press amount of the key applies).
  float practicePressPitch(int i) const;
  bool lessonRunning = false;  // from startTeaching to endTeaching
  // --- timed practice (ZitherScene_iPhone_TimedPractice.cpp): the song runs at the strip's tempo on the
  // audio clock (lessonClock); the next group is marked; every pluck is judged at once and shown on
  // its string; at the end the verdict panel, and the best score kept.
  static constexpr double kTimedLeadIn = 2.0;  // seconds from the start to the first note's time
  bool isTimedPractising() const;
  void startTimedPractice();
  void timedPracticeStep(float dt);
  void judgeTimedPluck(int i, bool pressed);
  // Marks the next group's strings (from teachIndex) once the marked group's time has passed.
  void markNextTimedGroup(double now);
  void showJudgement(int i, Judgement judgement);
  void markOnStrip(int judged, Judgement judgement);  // the judged note's colour on the strip
  void finishTimedPractice();
  std::unique_ptr<LessonJudge> timedJudge;  // the running (or last) timed practice's judge
  // Positions count the lesson plan's notes (a note's songNotes index when the lesson starts at bar 1).
  std::vector<int> timedNoteOf;   // plan position of each judged note
  std::vector<int> timedIndexOf;  // judged note of each plan position, -1 for none
  int timedMarkedBegin = 0;       // plan position of the marked group's first note
  double timedMarkedUntil = -1;   // lesson time after which the marked group gives way
  float timedTempo = 1.0f;        // the tempo the running timed practice was started at
  // Practice's hint on string i, whose mark asks for a press, plucked open.
  void showPressHint(int i);
  double lessonSeconds = 0;  // scene time since startTeaching (the steps' dt summed)
  // --- a demonstration on the audio clock (ZitherScene_iPhone_Demonstration.cpp): each note's pluck
  // is sent ahead of its time (the worst frame seen twice, plus the device's buffer) to start on its
  // exact frame however late a frame comes; its string lights and labels on the frame nearest its sound.
  struct ScheduledPluck {
    long position = 0;  // in the lesson's plan (a note of songNotes, pass after pass)
    int id = 0;         // the effect's id
    float factor = 1.0f;
  };
  void demonstrationStep(float dt);
  // Seconds of the lesson heard so far: the audio clock where a back end mixes, else the frames' time.
  double lessonClock() const;
  // Sends the pluck of every note due by lesson time `until`.
  void scheduleDemonstrationPlucks(double until);
  // The group's strings light, vibrate and show their labels; their plucks were sent before (from
  // plan position `begin` to teachIndex).
  void showDemonstratedGroup(RefArray* group, long begin);
  // Stops the plucks sent but not yet shown (a lesson ended early): they are never heard.
  void cancelScheduledPlucks();
  long long lessonAnchorFrame = 0;              // the audio clock's frame heard at the lesson's start
  long teachSoundIndex = 0;                     // next position of the plan whose pluck is to be sent
  float lessonWorstFrame = 0;                   // the longest frame since the lesson began
  std::vector<ScheduledPluck> scheduledPlucks;  // sent, not yet shown
  // The notes of one time from plan position teachIndex on (teachable ones), teachIndex past them.
  void collectGroup(RefArray* group);
  // --- the strip, the plan and the metronome (ZitherScene_iPhone_Strip.cpp)
  struct ScheduledClick {
    int id = 0;
    double due = 0;  // lesson seconds
  };
  NotationSong lessonSongNotation() const;  // songNotes with the song's bars and degree 1
  void makeLessonPlan();
  int barOfNote(int index) const;  // bar index of note `index` of songNotes
  void showNotationStrip();
  void removeNotationStrip();
  // Sends every click due by lesson time `until` (those before `now` are passed over).
  void scheduleClicks(double until, double now);
  void cancelScheduledClicks();
  NotationSong lessonNotation;  // the running lesson's song as the strip writes it
  LessonChoice lessonChoice;    // the span chosen on the strip (the tempo is lessonTempoPercent)
  LessonPlan lessonPlan;
  long clickIndex = 0;  // next click of the plan to send
  std::vector<ScheduledClick> scheduledClicks;
  // Scrolls the board to show the strings of `group` (the top of it when taller than the window; the
  // rest follows as it is plucked); the vibration of every other string stops.
  void scrollToGroup(RefArray* group);
  // Scrolls the board so strings top..bottom show, centred, with half a string's band to spare.
  void showXian(int top, int bottom);
  // After a pluck in practice: brings the marks still to play into view when some lie off it.
  void showRemainingBiaoji();
  float thumbYBeforeLesson = kScrollThumbMargin;  // the player's scroll, restored when a lesson ends
  void removeBiaoji();

  // --- the key of a lesson (ZitherScene_iPhone_LessonKey.cpp)
  // Key 1 for the lesson, the player's key kept in playerBiandiao; and that key back when it ends.
  void playLessonKey();
  void restorePlayerKey();
  int playerBiandiao = 1;  // the key the player chose, while a lesson plays in key 1

  // --- members (main thread only)
  RefArray* biaojiArray = nullptr;  // teaching marks of the current group (retained)
  float xOffset = 0;                // added to table x values before scaling
  float uiScale = 0;                // table units to design units (heights, and pictures' y scale)
  // Table x to design x: window width / 568. uiScale itself when stretched; larger when the window's
  // shape is kept and it is wider than 1136 x 640 (the board widened, its pictures stretched along).
  float uiScaleX = 0;
  float zitherHeight = 0;          // board height in table units
  bool recordHandingOver = false;  // a start or stop runs; toggles meanwhile are ignored

  // --- helpers of the scene's own files
  void registerInput();
  // Finishes a running recording when the program ends or the host's file cannot grow.
  void observeRecordEndings();
  // uiScale and uiScaleX for the window as it is now.
  void setScalesForWindow();
  // The window changed shape: the board, strings, skin and scroll strip laid out for it again, the
  // marks, stop tab and thumb put where they belong (a running vibration is dropped).
  void layoutForWindow();
  float layoutHeight = 0;  // window height the scene was laid out for
  // The thumb to `thumbY` kept in its margins, and the board scrolled to match.
  void placeThumbAndScroll(float thumbY);
  void enableSideMenu();
  engine::Node* rightPartOf(int i) const;
  // gestures
  // A lesson runs and plays itself; a lesson runs and waits for the player's plucks.
  bool isDemonstrating() const;
  bool isPractising() const;
  void endTouchesOnStrings(const std::vector<engine::Touch*>& touches);
  bool lastTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) const;
  void releaseEveryFinger();
  void dragScrollThumb(const engine::Vec2& viewPoint);
  void letGoWhenNoTouchIsLeft(const std::vector<engine::Touch*>& touches, engine::Event* event);
  // String k let go: the open factor, colour and spark back; a ringing sound glides down when it was pressed.
  void releaseXian(int k);
  void showReleasedXian(int k, bool wasPressed);
  // String k held pressed (press factor, spark at x), as by a finger on its left part.
  void holdXianPressed(int k, float x);
  void cancelTouchesOnStrings(const std::vector<engine::Touch*>& touches);
  void glideRingingXian(int i, float target, float seconds);
  void addCrossingMark(const engine::Vec2& at);
  // menus
  engine::Node* sideMenuItem(int tag) const;
  void setSideButtonsEnabled(bool enabled);
  float sideColumnX() const;  // x of the side menu's buttons' middle
  void leaveForScene(engine::Ref* sender, engine::Scene* target, const char* what);
  // leaving while recording
  enum class WayOut { SongList, Help, Video, Tuner };
  // Takes `way` at once when not recording; else asks first.
  void leaveBy(WayOut way);
  void askBeforeLeaving(WayOut way);
  void takeWayOut(WayOut way);
  static const char* leavingWords(WayOut way);  // "leaving for the song list", for the log
  RotateLayer* recordingAlert = nullptr;        // the "正在录音" alert while it shows (owned by the scene's tree)
  WayOut askedWayOut = WayOut::SongList;        // where its answer leads
  void quitFromBackKey();
  // recorder
  void setRecordClock(const char* text);
};
