// The song list: the songs of the song database as a column of rows dragged up and down; a tapped
// row asks for demonstration, practice or cancel, loads the song's notes and returns to the instrument.
#pragma once

#include <string>
#include <vector>

#include "app/AppShared.h"
#include "app/RefArray.h"
#include "engine/Event.h"
#include "engine/Layer.h"
#include "engine/Scene.h"
#include "engine/Types.h"
#include "help/RotateLayer.h"
#include "help/RotateLayerDelegate.h"
#include "songs/MySong.h"

namespace engine {
class Menu;
class MenuItem;
class Touch;
}  // namespace engine

// Receiver of the song titles once they are loaded.
class SongListDelegate {
 public:
  virtual ~SongListDelegate() = default;
  // Both arrays are borrowed for the call.
  virtual void finishLoadingSongTitles(RefArray* titles, RefArray* details) = 0;
};

class SongScene_iPhone : public engine::Layer, public SongListDelegate, public RotateLayerDelegate {
 public:
  static constexpr int kListMenuTag = 101;         // also its z-order
  static constexpr int kTitleBarTag = 11;          // also its z-order
  static constexpr int kDecorationTag = 21;        // also its z-order
  static constexpr int kHiddenDecorationTag = 31;  // also its z-order
  static constexpr int kLibraryNoticeTag = 41;     // the line saying the library could not be read
  static constexpr int kAlertZ = 1000;
  static constexpr int kMaxRows = 111;
  static constexpr float kRowSpacing = 60;  // at least; more where a finger needs it (rowSpacing)
  // Design units from one row to the next: kRowSpacing, or the view's minimum touch height when
  // that is taller, so that no row's touch area reaches into its neighbour's.
  static float rowSpacing();
  static constexpr float kDragDistance = 10;  // a touch moving farther than this is a drag, not a tap
  static constexpr int kRowDetailsTag = 1;    // a row's label of origin and difficulty (left of it)
  static constexpr int kRowBestTag = 2;       // a row's label of best timed-practice results (right of it)
  // Design units the list moves for one notch of the mouse wheel (touchpads give fractions).
  static constexpr float kWheelNotch = 60;

  // "陕北民歌 · 难度 12": the origin and the difficulty, rounded; either left out when unknown.
  static std::string songDetailsText(const MySong& song);
  // "最佳 50% ★★☆ 82  100% ★☆☆ 61": the best kept at each tempo that has one; empty for none.
  static std::string bestResultsText(int song);

  // A new engine scene holding one new song list (autoreleased); the bare scene when the list fails.
  static engine::Scene* scene();
  // Constructed and initialised, autoreleased; null when initialisation fails.
  static SongScene_iPhone* create();

  SongScene_iPhone() = default;
  ~SongScene_iPhone() override;
  bool init() override;
  // While shown: a window that changes shape gets a song list laid out for it (the dialog closed).
  void onEnter() override;
  void onExit() override;

  void initSongList();
  void finishLoadingSongTitles(RefArray* titles, RefArray* details) override;
  void showSongList();
  void showLocalSong();
  // Action of a song row (the sender).
  void selsonglocal(engine::Ref* sender);
  // The mode dialog's button: 1 demonstration, 2 practice, 3 cancel, 4 timed practice (RotateLayer.h).
  void catchButtonTag(int tag) override;
  // Back button and back key (sender null).
  void back(engine::Ref* sender);

  bool onTouchBegan(engine::Touch* touch, engine::Event* event);
  void onTouchMoved(engine::Touch* touch, engine::Event* event);
  void onTouchEnded(engine::Touch* touch, engine::Event* event);
  void onTouchCancelled(engine::Touch* touch, engine::Event* event);
  void onKeyReleased(engine::KeyCode code, engine::Event* event);
  // The mouse wheel and touchpad (notches, positive up): the list moves as a drag would, within its range.
  void scrollFromWheel(float notches);

  // --- the song database (SongScene_iPhone_Database.cpp). Both refresh the working copy in the
  // writable directory from the resource "zither.sqlite" and set "isDatabaseCopied" after a read.
  // Appends one MySong per row of the song table, in _id order, to localSongs.
  void addDatabaseList();
  // Empties songNotes, then appends the notes of song key `song` in id order with chained onsets.
  static void LoadDataFromDatabase(int song);
  // The song table's rows, each holding one reference owned by the caller. When the library cannot
  // be read (whole or in part), `failure` (when given) receives SQLite's words; it is logged either way.
  static std::vector<MySong*> readSongTable(std::string* failure = nullptr);

  engine::Menu* listMenu() const;

  std::vector<MySong*> localSongs;  // one reference each, released with the scene
  std::string songLibraryError;     // why the song library could not be read; empty when it was
  engine::Vec2 lastTouch;           // layer coordinates
  float scrollOffset = 0;           // total distance the list has moved
  bool touchActive = false;
  int lastRowY = 0;  // y of the lowest row
  bool dialogOpen = false;
  bool leaving = false;               // a pop has been asked for
  RotateLayer* alertLayer = nullptr;  // waiting layer, then the mode dialog (a child while set)

 private:
  engine::MenuItem* rowAt(const engine::Vec2& location) const;
  // The line saying the song library could not be read, where row `row` would be.
  void showLibraryNotice(int row);
  void moveList(float dy);

  engine::Vec2 touchStart;                 // where the current touch began
  engine::MenuItem* pressedRow = nullptr;  // row under the finger at a touch's start (a child of the list)
  engine::MenuItem* backButton = nullptr;  // owned by its menu
  bool dragging = false;                   // the current touch moved farther than kDragDistance
};
