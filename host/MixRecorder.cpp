// Attaches a fresh tap per recording, and detaches it before the writer drains the rest, so the
// file ends exactly where the recording stopped.
#include "MixRecorder.h"

#include "engine/Log.h"

namespace host {
namespace {
const char* const kTag = "LocalHost";
}

MixRecorder::Start MixRecorder::start(const std::string& wavPath) {
  discard();
  lastDropped_ = 0;
  tap_ = std::make_unique<engine::AudioTap>(kRingFrames);
  const int rate = audio_->getSampleRate();
  if (!writer_.open(wavPath, rate, tap_.get())) return Start::NoFile;
  if (!audio_->attachOutputTap(tap_.get())) {
    engine::logWarning(kTag, "mix recording: no sound is mixed (no audio device); %s stays empty", wavPath.c_str());
    return Start::Silent;
  }
  engine::log(kTag, "mix recording: recording the instrument at %d Hz to %s", rate, wavPath.c_str());
  return Start::Recording;
}

void MixRecorder::detach() {
  audio_->detachOutputTap();  // from here on the audio thread no longer pushes
  lastDropped_ = tap_ ? tap_->droppedFrames() : 0;
}

RecordingEnd MixRecorder::stop() {
  if (!writer_.isOpen()) {
    engine::logWarning(kTag, "mix recording: stop without a recording");
    return RecordingEnd::Failed;
  }
  detach();
  const std::string path = writer_.path();
  const RecordingEnd finished = writer_.finish();
  const unsigned long long frames = writer_.framesWritten();
  const double seconds = static_cast<double>(frames) / audio_->getSampleRate();
  // A cut file has said what it kept.
  if (finished == RecordingEnd::Whole) {
    engine::log(kTag, "mix recording: wrote %llu frames (%.1f s) to %s", frames, seconds, path.c_str());
  }
  if (lastDropped_ > 0) {
    engine::logWarning(kTag, "mix recording: %llu frames were lost (the writer fell behind)",
                       static_cast<unsigned long long>(lastDropped_));
  }
  tap_.reset();  // a fresh ring, with fresh counts, for the next recording
  return finished;
}

void MixRecorder::discard() {
  if (!writer_.isOpen()) return;
  detach();
  writer_.abandon();
  tap_.reset();
}

}  // namespace host
