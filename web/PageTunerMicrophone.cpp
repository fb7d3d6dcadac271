// Asks the page's script each frame until the player has answered and the worklet runs.
#include "PageTunerMicrophone.h"

#include <emscripten.h>

namespace web {

TunerMicrophone::Access PageTunerMicrophone::ask() {
  // 0 asking, 1 granted (the worklet fills the ring), 2 refused, 3 none.
  const int answer = EM_ASM_INT({ return window.gzTunerMicrophone ? gzTunerMicrophone.ask() : 3; });
  switch (answer) {
    case 0:
      return Access::Asking;
    case 1:
      return Access::Granted;
    case 2:
      return Access::Refused;
    default:
      return Access::Missing;
  }
}

void PageTunerMicrophone::close() {
  device_.close();
  EM_ASM({
    if (window.gzTunerMicrophone) gzTunerMicrophone.release();
  });
}

}  // namespace web
