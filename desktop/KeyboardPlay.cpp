// Key layout and key plucks of the desktop program. Key presses are taken from an SDL event watch,
// so the back key (Escape, Backspace) and the mouse keep their own handling untouched.
#include "KeyboardPlay.h"

#include "ZitherScene_iPhone.h"
#include "engine/Director.h"
#include "engine/Scene.h"

namespace desktop {
namespace {

const SDL_Scancode kBottomRow[] = {SDL_SCANCODE_Z, SDL_SCANCODE_X, SDL_SCANCODE_C,     SDL_SCANCODE_V,
                                   SDL_SCANCODE_B, SDL_SCANCODE_N, SDL_SCANCODE_M,     SDL_SCANCODE_COMMA,
                                   SDL_SCANCODE_PERIOD, SDL_SCANCODE_SLASH};
const SDL_Scancode kHomeRow[] = {SDL_SCANCODE_A, SDL_SCANCODE_S, SDL_SCANCODE_D, SDL_SCANCODE_F,
                                 SDL_SCANCODE_G, SDL_SCANCODE_H, SDL_SCANCODE_J, SDL_SCANCODE_K,
                                 SDL_SCANCODE_L, SDL_SCANCODE_SEMICOLON, SDL_SCANCODE_APOSTROPHE};
constexpr int kBottomRowCount = sizeof kBottomRow / sizeof kBottomRow[0];
constexpr int kHomeRowCount = sizeof kHomeRow / sizeof kHomeRow[0];
static_assert(kBottomRowCount + kHomeRowCount == kXianCount, "the two rows cover every string once");

ZitherScene_iPhone* runningZither() {
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  if (scene == nullptr) return nullptr;
  for (engine::Node* child : scene->getChildren()) {
    if (auto* zither = dynamic_cast<ZitherScene_iPhone*>(child)) return zither;
  }
  return nullptr;
}

int watchKeys(void*, SDL_Event* event) {
  if (event != nullptr) handleKeyboardPlay(*event);
  return 0;
}

}  // namespace

int xianForScancode(SDL_Scancode scancode) {
  for (int i = 0; i < kBottomRowCount; ++i)
    if (kBottomRow[i] == scancode) return i;
  for (int i = 0; i < kHomeRowCount; ++i)
    if (kHomeRow[i] == scancode) return kBottomRowCount + i;
  return -1;
}

std::string keyboardLayoutText() {
  return "Playing on a computer keyboard (keys as on a US keyboard, found by position):\n"
         "  Z X C V B N M , . /     strings 0..9 (lowest; Z is the lowest D)\n"
         "  A S D F G H J K L ; '   strings 10..20 (A is the middle D, ' the highest)\n"
         "  Shift + key             the string pressed (raised as by a finger on its left part)\n"
         "  Escape or Backspace     back key (twice within 2 s quits)\n"
         "  The mouse is one finger: click to pluck, drag across strings, rub along one for tremolo.\n";
}

bool handleKeyboardPlay(const SDL_Event& event) {
  if (event.type != SDL_KEYDOWN || event.key.repeat != 0) return false;
  const int xian = xianForScancode(event.key.keysym.scancode);
  if (xian < 0) return false;
  if (ZitherScene_iPhone* zither = runningZither()) zither->pluckFromKey(xian, (event.key.keysym.mod & KMOD_SHIFT) != 0);
  return true;
}

void installKeyboardPlay() {
  static bool installed = false;
  if (installed) return;
  SDL_AddEventWatch(watchKeys, nullptr);
  installed = true;
}

}  // namespace desktop
