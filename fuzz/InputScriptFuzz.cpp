// The headless runner's input script and command line come from whoever runs it: any text must
// parse or be refused with the runner's usage error, nothing else. The first byte picks the
// reader; a command line is the rest split at NUL bytes.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "tests/fixtures/HeadlessRunner.h"

namespace {

std::vector<std::string> arguments(std::string_view text) {
  std::vector<std::string> words;
  for (;;) {
    const size_t end = text.find('\0');
    words.emplace_back(text.substr(0, end));
    if (end == std::string_view::npos) return words;
    text.remove_prefix(end + 1);
  }
}

// What the runner builds from a script: presses that each start after the same key's last one
// has been let go for a frame.
void playScript(std::string_view text) {
  const std::vector<fixtures::KeyPress> presses = fixtures::parseInputScript(text);
  for (const fixtures::KeyPress& press : presses)
    if (press.frame < 0 || press.hold < 1) std::abort();
  fixtures::RunnerBackend backend(presses, 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  try {
    if (data[0] % 2 == 0) {
      playScript(text);
    } else {
      fixtures::parseRunOptions(arguments(text));
    }
  } catch (const fixtures::ERunnerUsage&) {
  }
  return 0;
}
