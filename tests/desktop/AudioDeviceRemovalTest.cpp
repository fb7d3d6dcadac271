// SDL's device-removed event reaches the audio engine through the input pump: the playback device's
// own removal is a loss (logged once, the device closed), other devices' removals change nothing.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "InputPump.h"
#include "engine/AudioEngine.h"
#include "engine/Log.h"
#include "engine/View.h"

namespace {

SDL_Event removal(unsigned device, bool capture) {
  SDL_Event e{};
  e.type = SDL_AUDIODEVICEREMOVED;
  e.adevice.which = device;
  e.adevice.iscapture = capture ? 1 : 0;
  return e;
}

class AudioDeviceRemovalTest : public ::testing::Test {
 protected:
  AudioDeviceRemovalTest() {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    engine::setLogSink([this](const std::string&, const std::string& line) { lines.push_back(line); }, false);
  }
  ~AudioDeviceRemovalTest() override {
    audio->shutdown();
    engine::setLogSink({});
    view->release();
  }
  int losses() const {
    int n = 0;
    for (const std::string& line : lines) n += line.find("audio device lost") != std::string::npos;
    return n;
  }
  // Queues the events, lets the pump serve them and the frame loop's audio update run.
  void serve(const std::vector<SDL_Event>& events) {
    for (SDL_Event e : events) ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    ASSERT_TRUE(pump.serveQueued());
    audio->update();
  }

  engine::AudioEngine* audio = engine::AudioEngine::getInstance();
  engine::View* view = new engine::View("test", nullptr);
  desktop::InputPump pump{view, nullptr};
  std::vector<std::string> lines;
};

TEST_F(AudioDeviceRemovalTest, OnlyThePlaybackDevicesOwnRemovalIsALoss) {
  ASSERT_TRUE(audio->openDeviceBackend(256));
  const unsigned id = audio->getDeviceId();
  ASSERT_NE(id, 0u);

  serve({removal(id, true), removal(id + 1, false), removal(0, false)});  // a microphone, another device
  EXPECT_EQ(losses(), 0);
  EXPECT_EQ(audio->getDeviceId(), id);

  serve({removal(id, false)});
  EXPECT_EQ(losses(), 1);
  EXPECT_EQ(audio->getDeviceId(), 0u) << "the removed device was not closed";
  EXPECT_TRUE(audio->isMixing()) << "the sounds go on silently while no device is there";
}

}  // namespace
