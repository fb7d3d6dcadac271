// Registration of the one application delegate.
#include "engine/Application.h"

namespace engine {
namespace {
Application* registered = nullptr;
}  // namespace

Application* Application::getInstance() { return registered; }

Application::Application() { registered = this; }

Application::~Application() {
  if (registered == this) registered = nullptr;
}

}  // namespace engine
