// Leaving the instrument while recording: the song list, help, the tuner (it takes the microphone)
// and the video page first ask with the "正在录音" alert: save and leave (the recording handed over
// as a stop does), discard and leave (as interruptRecord), or keep recording. While it shows, nothing under it takes a
// touch or a key pluck.
#include "Platform/PFPageTransControl.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListener.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "help/HelpScene_iPhone.h"
#include "help/RotateLayer.h"
#include "songs/SongScene_iPhone.h"
#include "tuner/TunerScene_iPhone.h"
#include "zither/ZitherScene_iPhone.h"

namespace {

const char* const kTag = "zither";
const RotateChoicePictures kLeavePhone = {
    "luyin_xuan_bg_iphone-hd.png",
    {"luyin_white1_iphone-hd.png", "luyin_white2_iphone-hd.png", "luyin_white3_iphone-hd.png"}};
const RotateChoicePictures kLeaveTablet = {
    "luyin_xuan_bg_ipad.png", {"luyin_white1_ipad-hd.png", "luyin_white2_ipad-hd.png", "luyin_white3_ipad-hd.png"}};

}  // namespace

const char* ZitherScene_iPhone::leavingWords(WayOut way) {
  switch (way) {
    case WayOut::SongList:
      return "leaving for the song list";
    case WayOut::Help:
      return "leaving for the help scene";
    case WayOut::Tuner:
      return "leaving for the tuner";
    case WayOut::Video:
      break;
  }
  return "leaving for the video page";
}

void ZitherScene_iPhone::leaveBy(WayOut way) {
  if (isRecording) {
    askBeforeLeaving(way);
    return;
  }
  takeWayOut(way);
}

void ZitherScene_iPhone::askBeforeLeaving(WayOut way) {
  if (recordingAlert != nullptr) return;  // already asking
  const char* const leaving = leavingWords(way);
  RotateLayer* alert = RotateLayer::createWithColor(engine::Color4B(0, 0, 0, 0));
  if (alert != nullptr) alert->showChoice(kLeavePhone, kLeaveTablet);
  if (alert == nullptr || alert->choiceBackground == nullptr) {
    // Without its pictures the alert has no buttons: the default answer, which loses nothing.
    engine::logWarning(kTag, "the recording alert cannot be shown; the recording is kept before %s", leaving);
    finishRecord(leaving);
    takeWayOut(way);
    return;
  }
  engine::log(kTag, "asking before %s while recording", leaving);
  if (isMoreMenuShow()) hideMoreMenu(nullptr);
  engine::Node* board = getBoard();
  if (auto* sideMenu = dynamic_cast<engine::Menu*>(board != nullptr ? board->getChildByTag(kSideMenuTag) : nullptr))
    sideMenu->setEnabled(false);
  // Below the alert's buttons, a catcher takes every other new touch: the strings stay silent.
  engine::Node* catcher = engine::Node::create();
  alert->addChild(catcher, 0);
  engine::EventListenerTouchOneByOne* touches = engine::EventListenerTouchOneByOne::create();
  touches->setSwallowTouches(true);
  touches->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
  engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touches, catcher);
  alert->setRotateLayerDelegate(this);
  addChild(alert, kRecordingAlertTag, kRecordingAlertTag);
  recordingAlert = alert;
  askedWayOut = way;
}

void ZitherScene_iPhone::catchButtonTag(int tag) {
  if (recordingAlert == nullptr) return;
  // The alert's own button may be running this: the layer goes at the end of the frame, not now.
  recordingAlert->retain();
  recordingAlert->setRotateLayerDelegate(nullptr);
  recordingAlert->removeFromParentAndCleanup(true);
  recordingAlert->autorelease();
  recordingAlert = nullptr;
  const WayOut way = askedWayOut;
  const char* const leaving = leavingWords(way);
  if (tag == kSaveAndLeave) {
    engine::log(kTag, "the recording is kept before %s", leaving);
    finishRecord(leaving);  // nothing when the recording ended meanwhile (a full disk)
  } else if (tag == kDiscardAndLeave) {
    engine::log(kTag, "the recording is dropped before %s", leaving);
    if (isRecording) interruptRecord();
  } else {
    engine::log(kTag, "the recording goes on; not %s", leaving);
    enableSideMenu();
    return;
  }
  takeWayOut(way);
}

void ZitherScene_iPhone::takeWayOut(WayOut way) {
  switch (way) {
    case WayOut::SongList:
      leaveForScene(nullptr, SongScene_iPhone::scene(), "the song list");
      return;
    case WayOut::Help:
      nowpage = 1;
      leaveForScene(nullptr, HelpScene_iPhone::scene(), "the help scene");
      return;
    case WayOut::Tuner:
      leaveForScene(nullptr, TunerScene_iPhone::scene(), "the tuner");
      return;
    case WayOut::Video:
      enableSideMenu();  // the host's page opens over the scene, which stays as it is
      PFPageTransControl::sharedInstance()->transToVideo("");
      return;
  }
}
