// The board model's state changes (see XianBoard.h).
#include "zither/XianBoard.h"

namespace {
const XianState kNoXian{};
}  // namespace

const XianState& XianBoard::xian(int i) const { return validXian(i) ? xians[i] : kNoXian; }

void XianBoard::setEnabled(int i, bool enabled) {
  if (validXian(i)) xians[i].enabled = enabled;
}

void XianBoard::setAllEnabled(bool enabled) {
  for (XianState& x : xians) x.enabled = enabled;
}

void XianBoard::setPressed(int i, bool pressed, float anyinPitch) {
  if (!validXian(i)) return;
  xians[i].pressed = pressed;
  xians[i].anyinPitch = anyinPitch;
}

void XianBoard::setAnyinPitch(int i, float anyinPitch) {
  if (validXian(i)) xians[i].anyinPitch = anyinPitch;
}

void XianBoard::setTouched(int i, bool touched) {
  if (validXian(i)) xians[i].touched = touched;
}

void XianBoard::setBending(int i, bool bending) {
  if (validXian(i)) xians[i].bending = bending;
}

void XianBoard::setLunzhiOn(int i, bool on) {
  if (validXian(i)) xians[i].lunzhiOn = on;
}

void XianBoard::setBiaojiPitch(int i, float pitch) {
  if (validXian(i)) xians[i].biaojiPitch = pitch;
}

void XianBoard::clearBiaoji() {
  for (XianState& x : xians) x.biaojiPitch = 0;
}

void XianBoard::setRestOfTouch(int touchId, int xian) {
  auto it = restOfTouch.find(touchId);
  const int before = it != restOfTouch.end() ? it->second : -1;
  if (before == xian) return;
  if (validXian(xian)) {
    restOfTouch[touchId] = xian;
    xians[xian].xuanxianOn = true;
  } else if (it != restOfTouch.end()) {
    restOfTouch.erase(it);
  }
  if (validXian(before)) {
    bool stillRested = false;
    for (const auto& rest : restOfTouch) stillRested = stillRested || rest.second == before;
    xians[before].xuanxianOn = stillRested;
  }
}

const XianBoard::Press* XianBoard::pressOfTouch(int touchId) const {
  auto it = pressOfTouch_.find(touchId);
  return it != pressOfTouch_.end() ? &it->second : nullptr;
}

void XianBoard::setPressOfTouch(int touchId, int xian, float startX) { pressOfTouch_[touchId] = Press{xian, startX}; }

void XianBoard::forgetPressOfTouch(int touchId) { pressOfTouch_.erase(touchId); }

void XianBoard::forgetEveryTouch() {
  restOfTouch.clear();
  pressOfTouch_.clear();
  for (XianState& x : xians) x.xuanxianOn = false;
}
