// Launch of the app: view, 1136 x 640 design (stretched, or to the window's shape), 27 search paths, no statistics, 60
// fps, then the opening scene. Background and foreground only stop and restart the frame loop; the end is announced to
// the scenes by a notification.
#include "app/AppDelegate.h"

#include "app/ScreenFit.h"
#include "app/StoredSettings.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/NotificationCenter.h"
#include "engine/Scene.h"
#include "engine/View.h"
#include "help/CoolLoadingLayer_iPhone.h"

const std::vector<std::string>& AppDelegate::resourceSearchPaths() {
  static const std::vector<std::string> kPaths = {
      "zh-Hans.lproj",
      "Audio_Res",
      "Audio_Res/Sound",
      "Audio_Res/Top10",
      "Audio_Res/Yaozhi",
      "Pic_Res",
      "Pic_Res/bg",
      "Pic_Res/btn",
      "Pic_Res/iPad",
      "Pic_Res/iPad/help",
      "Pic_Res/iPad/select",
      "Pic_Res/iPad/shida",
      "Pic_Res/iPad/teach",
      "Pic_Res/iPad/yinfu",
      "Pic_Res/iPad/zither_heng",
      "Pic_Res/iPad/zither_shu",
      "Pic_Res/iPhone",
      "Pic_Res/iPhone/help",
      "Pic_Res/iPhone/select",
      "Pic_Res/iPhone/shop",
      "Pic_Res/iPhone/teach",
      "Pic_Res/iPhone/zither",
      "Pic_Res/Loading",
      "Pic_Res/Loading/zh-Hans.lproj",
      "Pic_Res/More",
      "Pic_Res/pic",
      "Pic_Res/uploadLoading",
  };
  return kPaths;
}

const std::vector<std::string>& AppDelegate::essentialResources() {
  static const std::vector<std::string> kNames = {
      "logo1_iphone-hd.png", "red_bg_iphone-hd.jpg",      "red_scroll_bg-hd.png",       "scroll-hd.png",
      "top_iphone-hd.png",   "line_red_1L_iphone-hd.png", "line_red_21R_iphone-hd.png", "zheng_forte_1_1.mp3",
      "arial.ttf",
  };
  return kNames;
}

const std::vector<std::string>& AppDelegate::optionalResources() {
  static const std::vector<std::string> kNames = {"ch_kaisu.ttf", "zither.sqlite"};
  return kNames;
}

void AppDelegate::initGLContextAttrs() {
  engine::GLContextAttrs attrs;
  attrs.red = 8;
  attrs.green = 8;
  attrs.blue = 8;
  attrs.alpha = 8;
  attrs.depth = 24;
  attrs.stencil = 8;
  engine::View::setGLContextAttrs(attrs);
}

bool AppDelegate::applicationDidFinishLaunching() {
  engine::Director* director = engine::Director::getInstance();
  engine::View* view = director->getOpenGLView();
  if (view == nullptr) {
    view = engine::View::create("My Game");
    director->setOpenGLView(view);
  }
  loadStoredScreenFit();
  applyScreenFit();  // 1136 x 640, stretched (exact fit) unless the player chose the window's shape
  engine::FileUtils::getInstance()->setSearchPaths(resourceSearchPaths());
  director->setDisplayStats(false);
  director->setAnimationInterval(1.0 / 60);
  director->runWithScene(CoolLoadingLayer_iPhone::createScene());
  return true;
}

void AppDelegate::applicationDidEnterBackground() { engine::Director::getInstance()->stopAnimation(); }

void AppDelegate::applicationWillEnterForeground() { engine::Director::getInstance()->startAnimation(); }

void AppDelegate::applicationWillTerminate() {
  engine::log("AppDelegate", "the program is ending");
  engine::NotificationCenter::getInstance()->postNotification(kWillTerminateNotification);
}
