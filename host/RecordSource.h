// What the desktop host records beside a performance: the instrument's own sound (the mixer's
// output, the default) or the default microphone. Chosen by the program's --record-source option.
#pragma once

namespace desktop {

enum class RecordSource { Mix, Microphone };

}  // namespace desktop
