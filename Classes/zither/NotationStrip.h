// The strip of numbered notation along the top of the board during a lesson: the key, meter and
// the song's own tempo, the bars moving with the lesson (the current note lit, judged notes
// coloured), and its buttons: the tempo (100 %, 75 %, 50 %), the metronome and a loop of bars.
// A touch on its buttons, or on its bars while a loop is being picked, is its own; every other
// touch goes through to the strings below.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/Node.h"
#include "zither/LessonNoteMarks.h"
#include "zither/NotationLayout.h"

namespace engine {
class Label;
class LayerColor;
class Touch;
class EventListenerTouchOneByOne;
}  // namespace engine

class NotationStrip : public engine::Node, public LessonNoteMarks {
 public:
  static constexpr float kHeight = 84;     // design units
  static constexpr float kSlotWidth = 22;  // design units per slot of the layout
  static constexpr float kButtonSize = 66;
  static constexpr float kButtonPitch = 72;  // centre to centre at least (more where a finger's area is larger)

  struct Choices {
    std::function<void(int percent)> tempo;         // 100, 75 or 50 chosen
    std::function<void(bool on)> metronome;         // switched
    std::function<void(int first, int last)> loop;  // bars first..last (indices) to repeat
    std::function<void()> loopCleared;              // the loop switched off
  };

  // `song`: the lesson's notes and bars; `tempoMark`: the song's own tempo (quarters a minute);
  // `timed`: the tempo and metronome buttons show (a lesson that runs in time). Width: design units.
  static NotationStrip* create(const NotationSong& song, int tempoMark, bool timed, float width,
                               const Choices& choices);
  using engine::Node::init;  // the plain init stays reachable beside this one
  bool init(const NotationSong& song, int tempoMark, bool timed, float width, const Choices& choices);
  ~NotationStrip() override;
  void onEnter() override;
  void onExit() override;

  // The buttons' states as the lesson has them.
  void showTempo(int percent);
  void showMetronome(bool on);
  // The bars of a running loop tinted (first..last), or none (first < 0).
  void showLoop(int first, int last);

  // LessonNoteMarks
  void setCurrentNote(int index) override;
  void setNoteMark(int index, NoteMark mark) override;
  NoteMark noteMark(int index) const override;
  void clearNoteMarks() override;

  int currentNote() const { return currentNote_; }
  bool isPickingLoop() const { return picking_; }
  int pendingLoopStart() const { return pendingStart_; }
  const NotationLayout& layout() const { return layout_; }
  // The strip's own x of bar `bar`'s middle and of note `index` as drawn now (for taps and tests);
  // design units from the strip's left.
  float stripXOfBar(int bar) const;
  float stripXOfNote(int index) const;
  // The buttons (touch targets, for the layout tests): tempo, metronome, loop; null when hidden.
  engine::Node* tempoButton() const { return tempoButton_; }
  engine::Node* metronomeButton() const { return metronomeButton_; }
  engine::Node* loopButton() const { return loopButton_; }

  // Text of the header: "1=D  2/4" and "♩=72".
  static std::string keyAndMeterText(int tonic, const NotationBar& firstBar);

  // Public for createAndInit; use create().
  NotationStrip() = default;

 private:
  // A tinted band behind the notes (x in notes_'s space), drawn only inside the window.
  struct Band {
    engine::LayerColor* node = nullptr;  // child of notes_
    float x0 = 0, x1 = 0;
    bool on = false;
  };
  void placeBand(Band& band);
  void showBand(Band& band, bool on, float x0, float x1);
  struct Drawn {
    engine::Node* node;  // child of notes_
    int bar;             // the bar it belongs to: it shows with that bar
  };
  void buildHeader(const NotationSong& song, int tempoMark);
  void buildButtons(bool timed);
  void buildGlyphs();
  engine::Node* addRect(float x, float y, float w, float h, const engine::Color3B& color, uint8_t opacity, int bar);
  engine::Label* addText(const std::string& text, float size, float x, float y, int bar);
  void addTie(float fromX, float toX, float y, int bar);
  engine::Node* makeButton(const std::string& top, const std::string& bottom, float centreX);
  void setButtonText(engine::Node* button, const std::string& bottom);
  void setButtonLit(engine::Node* button, bool lit);
  void colourNote(int index);
  void follow(float dt);
  void placeNotes();

  bool onTouchBegan(engine::Touch* touch);
  void onTouchEnded(engine::Touch* touch);
  void tapBar(int bar);
  void pressBar(int bar);  // held: the phrase under the finger
  void loopButtonTapped();
  int barUnder(float stripX) const;

  NotationLayout layout_;
  std::vector<BarSpan> phrases_;
  Choices choices_;
  float width_ = 0;
  float pitch_ = kButtonPitch;     // the buttons' centre to centre
  float rightMargin_ = 0;          // right of the last button's picture
  float viewX0_ = 0, viewX1_ = 0;  // the notes' window, strip x
  engine::Node* notes_ = nullptr;  // moves inside the window (owned by the strip's tree)
  std::vector<Drawn> drawn_;
  std::vector<std::vector<engine::Label*>> noteDigits_;  // per note: its degree labels
  std::vector<NoteMark> marks_;
  std::vector<bool> pressed_;
  Band cursor_, loopBand_, pendingBand_;
  engine::Label* hint_ = nullptr;
  engine::Node* tempoButton_ = nullptr;
  engine::Node* metronomeButton_ = nullptr;
  engine::Node* loopButton_ = nullptr;
  float offset_ = 0, targetOffset_ = 0;  // notes_'s x in the window
  int currentNote_ = -1;
  int tempoPercent_ = 100;
  bool metronomeOn_ = false;
  bool looping_ = false;
  bool picking_ = false;
  int pendingStart_ = -1;
  engine::Touch* heldTouch_ = nullptr;  // the touch the strip claimed (the dispatcher's, while down)
  engine::Node* heldButton_ = nullptr;
  int heldBar_ = -1;
  bool heldLong_ = false;
  engine::EventListenerTouchOneByOne* listener_ = nullptr;  // registered while the strip is on screen
};
