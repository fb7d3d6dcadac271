// The lesson's strip: the layout of NotationLayout drawn with labels (digits, accidentals, the
// pressed mark) and filled rectangles (lines, dashes, dots), only what lies in its window shown;
// the buttons and the picking of a loop's bars.
#include "zither/NotationStrip.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListener.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Touch.h"
#include "engine/View.h"

namespace {

const char* const kFont = "arial.ttf";
const char* const kHoldKey = "holdBar";
const char* const kFollowKey = "followNote";
constexpr float kDigitSize = 27;
constexpr float kBaseY = 36;      // centre of a chord's lowest digit (a single note's)
constexpr float kStackStep = 28;  // between a chord's digits
constexpr float kDotAbove = 15;   // first octave dot above a digit's centre
constexpr float kDotStep = 6;
constexpr float kFirstLineBelow = 15;  // first underline below the lowest digit's centre
constexpr float kLineStep = 4.5f;
constexpr float kTieAbove = 14;       // a tie's line above its digits' centre
constexpr float kHoldSeconds = 0.6f;  // a bar held this long picks its phrase
constexpr float kFollowRate = 8.0f;   // per second: how fast the notes slide to the current one
constexpr float kCurrentAt = 0.3f;    // the current note's place across the window
constexpr float kHeaderWidth = 104;
constexpr float kButtonGap = 4;  // between the touch areas of neighbouring buttons

const engine::Color3B kInk(245, 236, 214);
const engine::Color3B kPressedInk(150, 212, 255);
const engine::Color3B kCurrentInk(255, 214, 80);
const engine::Color3B kLineInk(200, 188, 160);

engine::Color3B inkOf(NoteMark mark, bool pressed) {
  switch (mark) {
    case NoteMark::OnTime:
      return engine::Color3B(110, 230, 120);
    case NoteMark::Early:
    case NoteMark::Late:
      return engine::Color3B(255, 160, 60);
    case NoteMark::Missed:
      return engine::Color3B(150, 140, 130);
    case NoteMark::WrongString:
      return engine::Color3B(255, 70, 60);
    case NoteMark::None:
      break;
  }
  return pressed ? kPressedInk : kInk;
}

// Vertical centre of digit `stack` of a chord.
float digitY(int stack) { return kBaseY + stack * kStackStep; }

}  // namespace

NotationStrip* NotationStrip::create(const NotationSong& song, int tempoMark, bool timed, float width,
                                     const Choices& choices) {
  return engine::createAndInit<NotationStrip>(song, tempoMark, timed, width, choices);
}

NotationStrip::~NotationStrip() = default;

void NotationStrip::onEnter() {
  engine::Node::onEnter();
  listener_ = engine::EventListenerTouchOneByOne::create();
  listener_->setSwallowTouches(true);
  listener_->onTouchBegan = [this](engine::Touch* t, engine::Event*) { return onTouchBegan(t); };
  listener_->onTouchEnded = [this](engine::Touch* t, engine::Event*) { onTouchEnded(t); };
  listener_->onTouchCancelled = [this](engine::Touch* t, engine::Event*) {
    if (t == heldTouch_) heldTouch_ = nullptr;
    heldButton_ = nullptr;
    unschedule(kHoldKey);
  };
  engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener_, this);
}

void NotationStrip::onExit() {
  // The dispatcher holds the strip through its listener: let go, so that the strip can go.
  if (listener_ != nullptr) engine::Director::getInstance()->getEventDispatcher()->removeEventListener(listener_);
  listener_ = nullptr;
  heldTouch_ = nullptr;
  heldButton_ = nullptr;
  engine::Node::onExit();
}

std::string NotationStrip::keyAndMeterText(int tonic, const NotationBar& firstBar) {
  static const char* const kNames[12] = {"D", "bE", "E", "F", "#F", "G", "bA", "A", "bB", "B", "C", "#C"};
  const int pc = ((tonic - 25) % 12 + 12) % 12;  // note 25 is D
  return std::string("1=") + kNames[pc] + "  " + std::to_string(firstBar.beats) + "/" + std::to_string(firstBar.unit);
}

bool NotationStrip::init(const NotationSong& song, int tempoMark, bool timed, float width, const Choices& choices) {
  if (!engine::Node::init()) return false;
  choices_ = choices;
  width_ = width;
  // A finger's area around each button (grown to the view's minimum) overlaps no neighbour's.
  const engine::View* view = engine::Director::getInstance()->getOpenGLView();
  const float least = view != nullptr ? view->getMinimumTouchSize().width : 0;
  pitch_ = std::max(kButtonPitch, least + kButtonGap);
  rightMargin_ = std::max(kButtonGap, (least - kButtonSize) / 2 + kButtonGap);
  setContentSize(engine::Size(width, kHeight));
  if (engine::LayerColor* background = engine::LayerColor::create(engine::Color4B(24, 14, 10, 255), width, kHeight))
    addChild(background, 0);
  buildHeader(song, tempoMark);
  buildButtons(timed);
  viewX0_ = kHeaderWidth;
  viewX1_ = width - (timed ? 3 : 1) * pitch_ - rightMargin_;
  layout_ = layoutNotation(song);
  phrases_ = phrasesOf(song);
  marks_.assign(song.notes.size(), NoteMark::None);
  pressed_.assign(song.notes.size(), false);
  for (size_t i = 0; i < song.notes.size(); ++i) pressed_[i] = song.notes[i].pressed;
  noteDigits_.assign(song.notes.size(), {});
  notes_ = engine::Node::create();
  addChild(notes_, 1);
  buildGlyphs();
  hint_ = engine::Label::createWithTTF("点小节：先点起，再点止；按住一小节：循环它那一句", kFont, 16);
  if (hint_ != nullptr) {
    hint_->setPosition((viewX0_ + viewX1_) / 2, kHeight - 10);
    hint_->setColor(kCurrentInk);
    hint_->setVisible(false);
    addChild(hint_, 3);
  }
  placeNotes();
  schedule([this](float dt) { follow(dt); }, kFollowKey, 0);
  return true;
}

void NotationStrip::buildHeader(const NotationSong& song, int tempoMark) {
  const std::vector<NotationBar> bars = barsOf(song);
  const NotationBar first = bars.empty() ? NotationBar{} : bars.front();
  if (engine::Label* key = engine::Label::createWithTTF(keyAndMeterText(song.tonic, first), kFont, 18)) {
    key->setPosition(kHeaderWidth / 2, 56);
    key->setColor(kInk);
    addChild(key, 2);
  }
  if (engine::Label* tempo = engine::Label::createWithTTF("♩=" + std::to_string(tempoMark), kFont, 18)) {
    tempo->setPosition(kHeaderWidth / 2, 26);
    tempo->setColor(kInk);
    addChild(tempo, 2);
  }
}

engine::Node* NotationStrip::makeButton(const std::string& top, const std::string& bottom, float centreX) {
  engine::LayerColor* button = engine::LayerColor::create(engine::Color4B(70, 40, 28, 255), kButtonSize, kButtonSize);
  if (button == nullptr) return nullptr;
  button->setPosition(centreX - kButtonSize / 2, (kHeight - kButtonSize) / 2);
  button->setTouchTarget(true);
  if (engine::Label* upper = engine::Label::createWithTTF(top, kFont, 15)) {
    upper->setPosition(kButtonSize / 2, kButtonSize * 0.7f);
    upper->setColor(kInk);
    button->addChild(upper, 1, 1);
  }
  if (engine::Label* lower = engine::Label::createWithTTF(bottom, kFont, 17)) {
    lower->setPosition(kButtonSize / 2, kButtonSize * 0.3f);
    lower->setColor(kInk);
    button->addChild(lower, 1, 2);
  }
  addChild(button, 4);
  return button;
}

void NotationStrip::setButtonText(engine::Node* button, const std::string& bottom) {
  if (button == nullptr) return;
  if (auto* lower = dynamic_cast<engine::Label*>(button->getChildByTag(2))) lower->setString(bottom);
}

void NotationStrip::setButtonLit(engine::Node* button, bool lit) {
  if (button != nullptr) button->setColor(lit ? engine::Color3B(190, 120, 40) : engine::Color3B(70, 40, 28));
}

void NotationStrip::buildButtons(bool timed) {
  const float right = width_ - pitch_ / 2 - rightMargin_;
  loopButton_ = makeButton("循环", "关", right);
  if (!timed) return;
  metronomeButton_ = makeButton("节拍器", "关", right - pitch_);
  tempoButton_ = makeButton("速度", "100%", right - 2 * pitch_);
}

engine::Node* NotationStrip::addRect(float x, float y, float w, float h, const engine::Color3B& color, uint8_t opacity,
                                     int bar) {
  engine::LayerColor* rect = engine::LayerColor::create(engine::Color4B(color.r, color.g, color.b, opacity), w, h);
  if (rect == nullptr) return nullptr;
  rect->setPosition(x, y);
  notes_->addChild(rect, 1);
  drawn_.push_back(Drawn{rect, bar});
  return rect;
}

engine::Label* NotationStrip::addText(const std::string& text, float size, float x, float y, int bar) {
  engine::Label* label = engine::Label::createWithTTF(text, kFont, size);
  if (label == nullptr) return nullptr;
  label->setPosition(x, y);
  label->setColor(kInk);
  notes_->addChild(label, 2);
  drawn_.push_back(Drawn{label, bar});
  return label;
}

void NotationStrip::buildGlyphs() {
  // Bands behind the bars: the loop's, and the start picked for one.
  loopBand_.node = engine::LayerColor::create(engine::Color4B(70, 150, 255, 70), 1, kHeight - 8);
  pendingBand_.node = engine::LayerColor::create(engine::Color4B(255, 255, 255, 50), 1, kHeight - 8);
  cursor_.node = engine::LayerColor::create(engine::Color4B(255, 200, 60, 80), kSlotWidth, kHeight - 8);
  for (engine::LayerColor* band : {loopBand_.node, pendingBand_.node, cursor_.node}) {
    if (band == nullptr) continue;
    band->setVisible(false);
    band->setPositionY(4);
    notes_->addChild(band, 0);
  }
  std::map<int, float> lastXOfNote;  // slot x of each note's glyph before, where a tie starts
  for (const NotationGlyph& g : layout_.glyphs) {
    const float cx = g.x * kSlotWidth;
    const int bar = g.bar;
    if (g.kind == GlyphKind::Degree && g.tied) {
      const auto before = lastXOfNote.find(g.noteIndex);
      const float barStart = layout_.bars[bar].x0 * kSlotWidth;
      if (before != lastXOfNote.end()) addTie(std::max(before->second, barStart), cx, digitY(g.stack) + kTieAbove, bar);
    }
    if (g.noteIndex >= 0 && (g.kind == GlyphKind::Degree || g.kind == GlyphKind::Dash)) lastXOfNote[g.noteIndex] = cx;
    switch (g.kind) {
      case GlyphKind::Degree:
      case GlyphKind::Rest: {
        const float y = digitY(g.stack);
        engine::Label* digit =
            addText(std::to_string(g.kind == GlyphKind::Rest ? 0 : g.degree), kDigitSize, cx, y, bar);
        if (g.kind == GlyphKind::Rest) break;
        if (digit != nullptr && g.noteIndex >= 0 && g.noteIndex < static_cast<int>(noteDigits_.size()))
          noteDigits_[g.noteIndex].push_back(digit);
        if (g.accidental != 0) {
          if (engine::Label* sign = addText(g.accidental > 0 ? "#" : "b", 15, cx - 10, y + 7, bar))
            if (g.noteIndex >= 0) noteDigits_[g.noteIndex].push_back(sign);
        }
        if (g.pressed) {
          if (engine::Label* mark = addText("按", 12, cx + 11, y + 11, bar)) mark->setColor(kPressedInk);
        }
        for (int k = 0; k < g.octave; ++k) addRect(cx - 2.5f, y + kDotAbove + k * kDotStep, 5, 5, kInk, 255, bar);
        const float below = y - kFirstLineBelow - (g.stack == 0 ? kLineStep * g.underlines : 0) - 2;
        for (int k = 0; k < -g.octave; ++k) addRect(cx - 2.5f, below - 5 - k * kDotStep, 5, 5, kInk, 255, bar);
        break;
      }
      case GlyphKind::Dash:
        addRect(cx - 7, kBaseY - 1.5f, 14, 3, kInk, 255, bar);
        break;
      case GlyphKind::Dot:
        addRect(cx - 2.5f, kBaseY - 6, 5, 5, kInk, 255, bar);
        break;
      case GlyphKind::BarLine:
        addRect(cx - 1, 12, 2, 50, kLineInk, 255, bar);
        break;
      case GlyphKind::EndLine:
        addRect(cx - 4, 12, 2, 50, kLineInk, 255, bar);
        addRect(cx, 12, 4, 50, kLineInk, 255, bar);
        break;
    }
  }
  for (const NotationUnderline& u : layout_.underlines) {
    const float x0 = u.x0 * kSlotWidth + 2, x1 = u.x1 * kSlotWidth - 2;
    addRect(x0, kBaseY - kFirstLineBelow - (u.level - 1) * kLineStep, x1 - x0, 2.5f, kInk, 255,
            layout_.barAt((u.x0 + u.x1) / 2));
  }
}

void NotationStrip::addTie(float fromX, float toX, float y, int bar) {
  // A flat arc: a line over the two notes, its ends bent down.
  const float x0 = fromX + 3, x1 = toX - 3;
  if (x1 - x0 < 6) return;
  addRect(x0 + 3, y + 3, x1 - x0 - 6, 2, kInk, 255, bar);
  for (const float end : {x0, x1 - 5}) {
    if (engine::Node* hook = addRect(end, y + 1, 5, 2, kInk, 255, bar)) hook->setRotation(end == x0 ? -30.0f : 30.0f);
  }
}

void NotationStrip::placeNotes() {
  if (notes_ == nullptr) return;
  notes_->setPositionX(viewX0_ + offset_);
  // Only the bars wholly inside the window show (with the line after each): the header and
  // buttons stay clear, and no note shows without its dots and lines.
  const float slack = 0.5f;
  std::vector<bool> shown(layout_.bars.size());
  for (size_t b = 0; b < layout_.bars.size(); ++b) {
    const float left = viewX0_ + offset_ + layout_.bars[b].x0 * kSlotWidth;
    const float right = viewX0_ + offset_ + (layout_.bars[b].x1 + 1) * kSlotWidth;
    shown[b] = left >= viewX0_ - slack && right <= viewX1_ + slack;
  }
  for (const Drawn& d : drawn_)
    d.node->setVisible(d.bar >= 0 && d.bar < static_cast<int>(shown.size()) && shown[d.bar]);
  for (Band* band : {&loopBand_, &pendingBand_, &cursor_}) placeBand(*band);
}

void NotationStrip::placeBand(Band& band) {
  if (band.node == nullptr) return;
  // The part of it inside the window, in notes_'s space.
  const float x0 = std::max(band.x0, -offset_);
  const float x1 = std::min(band.x1, viewX1_ - viewX0_ - offset_);
  band.node->setVisible(band.on && x1 > x0);
  band.node->setPositionX(x0);
  band.node->setContentSize(engine::Size(std::max(x1 - x0, 0.0f), kHeight - 8));
}

void NotationStrip::showBand(Band& band, bool on, float x0, float x1) {
  band.on = on;
  band.x0 = x0;
  band.x1 = x1;
  placeBand(band);
}

void NotationStrip::follow(float dt) {
  if (std::fabs(targetOffset_ - offset_) < 0.25f) {
    if (offset_ == targetOffset_) return;
    offset_ = targetOffset_;
  } else {
    offset_ += (targetOffset_ - offset_) * std::min(1.0f, kFollowRate * dt);
  }
  placeNotes();
}

void NotationStrip::setCurrentNote(int index) {
  const int previous = currentNote_;
  currentNote_ = index;
  if (previous >= 0) colourNote(previous);
  const float x = index < 0 ? -1 : layout_.xOfNote(index);
  if (x < 0) {
    showBand(cursor_, false, 0, 0);
    return;
  }
  colourNote(index);
  showBand(cursor_, true, x * kSlotWidth - kSlotWidth / 2, x * kSlotWidth + kSlotWidth / 2);
  const float window = viewX1_ - viewX0_;
  const float lowest = std::min(0.0f, window - layout_.width * kSlotWidth);
  targetOffset_ = std::max(lowest, std::min(0.0f, window * kCurrentAt - x * kSlotWidth));
  placeNotes();
}

void NotationStrip::colourNote(int index) {
  if (index < 0 || index >= static_cast<int>(noteDigits_.size())) return;
  const engine::Color3B ink =
      index == currentNote_ && marks_[index] == NoteMark::None ? kCurrentInk : inkOf(marks_[index], pressed_[index]);
  for (engine::Label* digit : noteDigits_[index]) digit->setColor(ink);
}

void NotationStrip::setNoteMark(int index, NoteMark mark) {
  if (index < 0 || index >= static_cast<int>(marks_.size())) return;
  marks_[index] = mark;
  colourNote(index);
}

NoteMark NotationStrip::noteMark(int index) const {
  return index >= 0 && index < static_cast<int>(marks_.size()) ? marks_[index] : NoteMark::None;
}

void NotationStrip::clearNoteMarks() {
  for (size_t i = 0; i < marks_.size(); ++i) {
    marks_[i] = NoteMark::None;
    colourNote(static_cast<int>(i));
  }
}

void NotationStrip::showTempo(int percent) {
  tempoPercent_ = percent;
  setButtonText(tempoButton_, std::to_string(percent) + "%");
  setButtonLit(tempoButton_, percent != 100);
}

void NotationStrip::showMetronome(bool on) {
  metronomeOn_ = on;
  setButtonText(metronomeButton_, on ? "开" : "关");
  setButtonLit(metronomeButton_, on);
}

void NotationStrip::showLoop(int first, int last) {
  looping_ = first >= 0;
  setButtonText(loopButton_, looping_ ? "开" : "关");
  setButtonLit(loopButton_, looping_);
  const int count = static_cast<int>(layout_.bars.size());
  if (!looping_ || first >= count) {
    showBand(loopBand_, false, 0, 0);
    return;
  }
  last = std::min(std::max(last, first), count - 1);
  showBand(loopBand_, true, layout_.bars[first].x0 * kSlotWidth, layout_.bars[last].x1 * kSlotWidth);
}

float NotationStrip::stripXOfBar(int bar) const {
  if (bar < 0 || bar >= static_cast<int>(layout_.bars.size())) return -1;
  return viewX0_ + offset_ + (layout_.bars[bar].x0 + layout_.bars[bar].x1) / 2 * kSlotWidth;
}

float NotationStrip::stripXOfNote(int index) const {
  const float x = layout_.xOfNote(index);
  return x < 0 ? -1 : viewX0_ + offset_ + x * kSlotWidth;
}

int NotationStrip::barUnder(float stripX) const {
  if (stripX < viewX0_ || stripX > viewX1_) return -1;
  return layout_.barAt((stripX - viewX0_ - offset_) / kSlotWidth);
}

bool NotationStrip::onTouchBegan(engine::Touch* touch) {
  if (!isVisible() || heldTouch_ != nullptr) return false;
  const engine::Vec2 world = touch->getLocation();
  const engine::Vec2 p = convertToNodeSpace(world);
  for (engine::Node* button : {tempoButton_, metronomeButton_, loopButton_}) {
    if (button != nullptr && button->getTouchArea().containsPoint(world)) {
      heldTouch_ = touch;
      heldButton_ = button;
      return true;
    }
  }
  // The bars answer only while a loop is being picked; else the strings below take the touch.
  if (!picking_ || p.y < 0 || p.y > kHeight) return false;
  const int bar = barUnder(p.x);
  if (bar < 0) return false;
  heldTouch_ = touch;
  heldButton_ = nullptr;
  heldBar_ = bar;
  heldLong_ = false;
  scheduleOnce(
      [this](float) {
        heldLong_ = true;
        pressBar(heldBar_);
      },
      kHoldKey, kHoldSeconds);
  return true;
}

void NotationStrip::onTouchEnded(engine::Touch* touch) {
  if (touch != heldTouch_) return;
  heldTouch_ = nullptr;
  unschedule(kHoldKey);
  engine::Node* button = heldButton_;
  heldButton_ = nullptr;
  if (button != nullptr) {
    if (!button->getTouchArea().containsPoint(touch->getLocation())) return;  // slid off it
    if (button == tempoButton_) {
      // 100 -> 75 -> 50 -> 100
      const int next = tempoPercent_ == 100 ? 75 : tempoPercent_ == 75 ? 50 : 100;
      showTempo(next);
      if (choices_.tempo) choices_.tempo(next);
    } else if (button == metronomeButton_) {
      showMetronome(!metronomeOn_);
      if (choices_.metronome) choices_.metronome(metronomeOn_);
    } else {
      loopButtonTapped();
    }
    return;
  }
  if (!heldLong_) tapBar(heldBar_);
}

void NotationStrip::loopButtonTapped() {
  if (looping_) {
    showLoop(-1, -1);
    if (choices_.loopCleared) choices_.loopCleared();
    return;
  }
  picking_ = !picking_;
  pendingStart_ = -1;
  showBand(pendingBand_, false, 0, 0);
  if (hint_ != nullptr) hint_->setVisible(picking_);
  setButtonText(loopButton_, picking_ ? "选" : "关");
  setButtonLit(loopButton_, picking_);
}

void NotationStrip::tapBar(int bar) {
  if (!picking_ || bar < 0) return;
  if (pendingStart_ < 0) {
    pendingStart_ = bar;
    const NotationBarSpan& span = layout_.bars[bar];
    showBand(pendingBand_, true, span.x0 * kSlotWidth, span.x1 * kSlotWidth);
    return;
  }
  const int first = std::min(pendingStart_, bar), last = std::max(pendingStart_, bar);
  picking_ = false;
  pendingStart_ = -1;
  showBand(pendingBand_, false, 0, 0);
  if (hint_ != nullptr) hint_->setVisible(false);
  showLoop(first, last);
  if (choices_.loop) choices_.loop(first, last);
}

void NotationStrip::pressBar(int bar) {
  if (!picking_ || bar < 0) return;
  for (const BarSpan& phrase : phrases_) {
    if (bar < phrase.first || bar > phrase.last) continue;
    pendingStart_ = phrase.first;
    tapBar(phrase.last);
    return;
  }
}
