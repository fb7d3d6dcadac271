// Fuzzes the instrument's touch recognisers with touch sequences read from the input (up to ten
// fingers, began/moved/ended/cancelled, pauses between): once every finger has lifted no looping
// sound is left unstopped and no string is left pressed, rested on, touched or bent. Nothing in it
// waits for real time: pauses move the harness's clock. Only the input's last frame is drawn (then
// once more, unchanged); the frames of its pauses pass their time without drawing.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "app/AppDelegate.h"
#include "app/AppShared.h"
#include "app/ScreenFit.h"
#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/TextureCache.h"
#include "engine/UserDefault.h"
#include "engine/testing/Harness.h"
#include "zither/ZitherScene_iPhone.h"

namespace {
engine::testing::Harness* gHarness = nullptr;  // lives for the process
// An instrument scene never run: building it decodes every sample before the first input, and the
// audio engine keeps them for the scenes of all inputs.
engine::Scene* gSamples = nullptr;  // retained for the process

// Every picture of the resources, loaded once and retained for the process: no input reads a
// picture file, and dropping the textures left unused at the end of an input drops none of them.
void holdAllPictures() {
  namespace fs = std::filesystem;
  engine::TextureCache* cache = engine::Director::getInstance()->getTextureCache();
  std::error_code error;
  for (fs::recursive_directory_iterator it(GZ_RESOURCES_DIR, error), end; !error && it != end; it.increment(error)) {
    const std::string extension = it->path().extension().string();
    if (extension != ".png" && extension != ".jpg") continue;
    if (engine::Texture2D* texture = cache->addImage(it->path().string())) texture->retain();
  }
}

// The program's shared settings and lesson choices as the first input finds them. An input may
// change them (the settings page, the song list): each input starts from these again, so that it
// behaves alone as it did in the run that found it.
struct SharedState {
  int nowpage, biandiao, sound, zitherTypes, screenFit, teachingMode, teachingTonic, lessonTempoPercent;
  bool isBianD, isSkill, havechange, ispush, teaching, lessonMetronome;
  std::vector<int> yin, anyin;
  std::string teachingSongTitle;
  std::vector<NotationBar> teachingBars;
};

SharedState captureShared() {
  return SharedState{nowpage,
                     biandiao,
                     sound,
                     zitherTypes,
                     screenFit,
                     teachingMode,
                     teachingTonic,
                     lessonTempoPercent,
                     isBianD,
                     isSkill,
                     havechange,
                     ispush,
                     teaching,
                     lessonMetronome,
                     std::vector<int>(yin_int, yin_int + kXianCount),
                     std::vector<int>(anyin_int, anyin_int + kXianCount),
                     teachingSongTitle,
                     teachingBars};
}

void restoreShared(const SharedState& state) {
  nowpage = state.nowpage;
  biandiao = state.biandiao;
  sound = state.sound;
  zitherTypes = state.zitherTypes;
  screenFit = state.screenFit;
  teachingMode = state.teachingMode;
  teachingTonic = state.teachingTonic;
  lessonTempoPercent = state.lessonTempoPercent;
  isBianD = state.isBianD;
  isSkill = state.isSkill;
  havechange = state.havechange;
  ispush = state.ispush;
  teaching = state.teaching;
  lessonMetronome = state.lessonMetronome;
  std::copy(state.yin.begin(), state.yin.end(), yin_int);
  std::copy(state.anyin.begin(), state.anyin.end(), anyin_int);
  teachingSongTitle = state.teachingSongTitle;
  teachingBars = state.teachingBars;
  applyScreenFit();  // the view's fit follows the restored setting, as the settings page leaves it
}

const SharedState* gShared = nullptr;  // for the process

// What an input left in the writable folder (stored settings, recordings, the song library's
// working copy) goes, and the stored settings are read afresh from the empty folder.
void emptyWritableFolder() {
  namespace fs = std::filesystem;
  std::error_code error;
  for (fs::directory_iterator it(gHarness->writablePath(), error), end; !error && it != end; it.increment(error)) {
    std::error_code ignored;
    fs::remove_all(it->path(), ignored);
  }
  engine::UserDefault::getInstance()->reset();
}

void fail(const char* what, int string) {
  std::fprintf(stderr, "after all touches ended: %s (string %d)\n", what, string);
  std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  gHarness = new engine::testing::Harness(GZ_RESOURCES_DIR, AppDelegate::resourceSearchPaths());
  engine::AudioEngine::getInstance()->useNullBackend();
  // Nothing reads the log here: as in the program, a line nobody reads is not formatted.
  engine::setLogSink(nullptr);
  engine::setStderrLogLevel(engine::LogLevel::Error);
  holdAllPictures();
  gSamples = ZitherScene_iPhone::createScene();
  gSamples->retain();
  gHarness->runScene(engine::Scene::create());
  gShared = new SharedState(captureShared());
  // libFuzzer ends the process with exit(): the harness's temporary folder goes with it.
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(gHarness->writablePath(), ignored);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput input(data, size);
  engine::AudioEngine* audio = engine::AudioEngine::getInstance();
  // Every sound of the last input is stopped; the decoded samples stay, so the scene's preload of
  // them finds them ready (decoding them again was most of an input's time).
  audio->useNullBackend();
  emptyWritableFolder();
  restoreShared(*gShared);
  // A page the last input opened (song list, help) goes with the instrument under it: the new
  // scene replaces the only one left, so no scene, listener or sound piles up from input to input.
  engine::Director* director = engine::Director::getInstance();
  while (director->getSceneStackSize() > 1) director->popScene();
  // The scene enters in a frame of no time, not drawn (the last input left an empty scene running).
  engine::Scene* scene = ZitherScene_iPhone::createScene();
  director->replaceScene(scene);
  gHarness->stepWithoutDrawing(0);
  ZitherScene_iPhone* zither = nullptr;
  for (engine::Node* child : scene->getChildren()) {
    if (auto* z = dynamic_cast<ZitherScene_iPhone*>(child)) zither = z;
  }
  if (zither == nullptr) std::abort();
  audio->clearCallRecord();
  isSkill = input.range(0, 4) != 0;

  std::map<int, engine::Vec2> down;
  for (int event = 0; event < 400 && !input.empty(); ++event) {
    const int kind = input.range(0, 4);
    const int id = input.range(0, 9);
    const engine::Vec2 at(static_cast<float>(input.range(-20, 1156)), static_cast<float>(input.range(-20, 660)));
    const std::vector<engine::TouchPoint> points = {{id, at}};
    if (kind == 0 && !down.count(id)) {
      down[id] = at;
      gHarness->touchesBegan(points);
    } else if (kind == 1 && down.count(id)) {
      gHarness->touchesMoved(points);
    } else if (kind == 2 && down.count(id)) {
      down.erase(id);
      gHarness->touchesEnded(points);
    } else if (kind == 3 && down.count(id)) {
      down.erase(id);
      gHarness->touchesCancelled(points);
    } else if (kind == 4) {
      // A pause of 1..30 frames' time, in one frame of that length: the harness's clock jumps, and
      // what waits on time (ring-outs, fades, the labels' and marks' actions) gets there at once.
      gHarness->stepWithoutDrawing(input.range(1, 30) / 60.0f);
    }
  }
  std::vector<engine::TouchPoint> last;
  for (const auto& finger : down) last.push_back({finger.first, finger.second});
  if (!last.empty()) gHarness->touchesEnded(last);
  gHarness->step(10 / 60.0f);  // drawn

  std::set<int> stopped;
  for (const engine::AudioCall& call : audio->getCallRecord()) {
    if (call.kind == engine::AudioCall::Kind::StopEffect) stopped.insert(call.id);
  }
  for (const engine::AudioCall& call : audio->getCallRecord()) {
    if (call.kind == engine::AudioCall::Kind::PlayEffect && call.loop && call.id != 0 && !stopped.count(call.id)) {
      fail("a looping sound was never stopped", -1);
    }
  }
  for (int i = 0; i < kXianCount; ++i) {
    if (zither->xian(i).lunzhiOn) fail("tremolo on", i);
    if (zither->xian(i).pressed) fail("pressed", i);
    if (zither->xian(i).xuanxianOn) fail("resting finger on", i);
    if (zither->xian(i).touched) fail("touched", i);
    if (zither->xian(i).bending) fail("bending", i);
  }
  // The same frame again, with no time passing: the draw list compares it with the last one drawn.
  gHarness->step(0);
  // What this input built goes with it (the scene, its sounds, what the audio engine noted), so
  // that an input frees what it allocated and libFuzzer's leak check does not run it a second time.
  while (director->getSceneStackSize() > 1) director->popScene();
  gHarness->runScene(engine::Scene::create());
  director->getTextureCache()->removeUnusedTextures();
  audio->useNullBackend();
  audio->clearCallRecord();
  return 0;
}
