// The help scene: twelve pages over one background (settings and contact lines, playing
// techniques, ten famous pieces), back / next / previous, vertical drag scrolling per page.
#pragma once

#include <vector>

#include "engine/Event.h"
#include "engine/Layer.h"
#include "engine/Scene.h"
#include "engine/Types.h"

namespace engine {
class EventListenerTouchOneByOne;
class Label;
class Menu;
class MenuItem;
class Sprite;
class Touch;
}  // namespace engine

class HelpScene_iPhone : public engine::Layer {
 public:
  static constexpr int kPageCount = 12;
  static constexpr float kColumnWidth = 960.0f;  // page content is laid out on a centred column
  // Per page 1..12: how far (points) the content may be dragged up.
  static float scrollLimitOf(int page);

  // A new engine scene holding one help layer (autoreleased); the scene alone when the layer fails.
  static engine::Scene* scene();
  static HelpScene_iPhone* create();

  HelpScene_iPhone() = default;
  bool init() override;
  void initMenu();
  void onEnter() override;
  void onExit() override;
  // Builds the page `nowpage` names (1 when outside 1..12), then drops unused textures.
  void onEnterTransitionDidFinish() override;
  // Where the page's content reaches across the bottom buttons' columns (page 2 stretched to the
  // design width), it scrolls under a band of the background behind them, never under the buttons.
  void coverContentUnderButtons();

  // Leaving: each stops the music; back pops, next and previous replace the scene. Only the
  // first leave of a scene acts: a second one in the same frame would pop the scene below.
  void back(engine::Ref* sender);
  void next(engine::Ref* sender);
  void previous(engine::Ref* sender);
  void onKeyReleased(engine::KeyCode code, engine::Event* event);

  bool onTouchBegan(engine::Touch* touch, engine::Event* event);
  void onTouchMoved(engine::Touch* touch, engine::Event* event);
  void onTouchEnded(engine::Touch* touch, engine::Event* event);

  // --- page builders
  void initScene1();
  void initScene2();
  void initScene3ToScene12();
  void shidaView(const char* title, const char* picture, const char* description);
  void initAboutUs();
  // The FAQ button's callback: shows "wenzi.png" over the page until a touch begins outside it.
  void help(engine::Ref* sender);
  void closePopup();

  // --- settings rows (page 1)
  void initMinor();
  void initJiQiao();
  void initYinSe();
  void initChangeUI();
  void initHuaMian();  // the screen row (画面): stretch (tag 1) or the window's shape (tag -1)
  void initTuner();    // the tuner's entry beside the key row
  void openTuner(engine::Ref* sender);
  void changeMinor(engine::Ref* sender);
  void changeHuaMian(engine::Ref* sender);
  void changeSkill(engine::Ref* sender);
  void changeYinSe(engine::Ref* sender);
  // A touch's end point (world coordinates) chooses the skin of the thumbnail it lies on.
  void changeSkinAt(const engine::Vec2& worldPoint);

  // Every node that scrolls on the current page (the background and the bottom menu never do).
  std::vector<engine::Node*> scrollNodes() const;

  // --- members. Nodes are children of this layer, owned by it; the pointers are not retained.
  engine::Menu* bottomMenu = nullptr;
  engine::Sprite* headingPicture = nullptr;  // pages 2..12
  engine::Sprite* secondPicture = nullptr;   // pages 2..12: how-to-play diagrams / the piece
  engine::Menu* minorMenu = nullptr;         // key row: lower (tag -1), raise (tag +1)
  engine::Menu* skillMenu = nullptr;         // techniques row: on (tag 1), off (tag -1)
  engine::Menu* yinseMenu = nullptr;         // timbre row: standard (tag 1), mellow (tag -1)
  engine::Menu* huamianMenu = nullptr;       // screen row: stretch (tag 1), keep ratio (tag -1)
  engine::Menu* tunerMenu = nullptr;         // the "调音" entry, page 1
  engine::Sprite* minorPicture = nullptr;    // "minor_%d", tag = the key it shows
  engine::Sprite* rowHeadings[5] = {};       // key, techniques, timbre, skin, screen
  engine::Sprite* redMini = nullptr;         // skin thumbnails and the selection mark
  engine::Sprite* xiandaiMini = nullptr;
  engine::Sprite* selectedMark = nullptr;
  engine::Label* skillLines[3] = {};
  static constexpr int kContactLineCount = 3;
  engine::Label* contactLabels[kContactLineCount] = {};  // below the FAQ heading, page 1
  engine::Menu* faqMenu = nullptr;                       // the "常见问题" entry, page 1
  engine::Sprite* popup = nullptr;                       // "wenzi.png" while shown
  engine::Sprite* introducePicture = nullptr;            // page 2
  engine::Label* titleLabel = nullptr;                   // pages 3..12
  engine::Label* descriptionLabel = nullptr;
  engine::Vec2 lastTouchPoint;
  float scrollOffset = 0;  // points the content has been dragged up
  bool dragging = false;
  bool leaving = false;  // a back / next / previous has already run

 private:
  engine::EventListenerTouchOneByOne* touchListener_ = nullptr;  // owned by the dispatcher
  // Layer position of column point (x, y below the top edge).
  engine::Vec2 place(float x, float y) const;
  void addAt(engine::Node* node, float x, float y, int z);
  bool beginLeaving(const char* logLine);
  void showPage(int page);
  void setRowMenusEnabled(bool enabled);
};
