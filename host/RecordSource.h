// What the local host records beside a performance: the instrument's own sound (the mixer's
// output, the default) or the default microphone. Chosen by each program (the desktop's
// --record-source, the page's microphone choice).
#pragma once

namespace host {

enum class RecordSource { Mix, Microphone };

}  // namespace host
