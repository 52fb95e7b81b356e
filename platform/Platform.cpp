/*
 * Keeps device state and input queue in step: each delivered event updates the state, then waits
 * in the queue until taken.
 */
#include "platform/Platform.h"

#include <utility>

namespace platform {

EDirectDrawError::EDirectDrawError(std::string_view name)
    : std::runtime_error("DirectDraw Error(DDERR_" + std::string(name) + ")") {}

std::vector<InputEvent> Backend::takeInputEvents() {
  return std::exchange(queue_, {});
}

void Backend::deliverInput(const InputEvent& event) {
  state_.apply(event);
  queue_.push_back(event);
}

}  // namespace platform
