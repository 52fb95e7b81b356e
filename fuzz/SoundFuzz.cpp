// Music and sound files come from the game folder: any bytes given to the sound engine as a MIDI
// song or a WAV file must play or play nothing, and never hang the mixer.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "sonrel/Engine.h"

namespace {

std::string writeInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/qm-sound-fuzz-" + std::to_string(getpid());
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file) {
    std::fwrite(data, 1, size, file);
    std::fclose(file);
  }
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static sonrel::Engine engine(sonrel::Engine::Output::None);
  static const bool ready = (engine.initMidi(), engine.initWave(), true);
  (void)ready;
  const std::string path = writeInput(data + 1, size - 1);
  if (data[0] & 1) {
    engine.playMusic(path.c_str());
  } else {
    engine.playSound(path.c_str(), 100, 50 + data[0], 50);
  }
  std::vector<float> out(2 * 4096);
  for (int block = 0; block < 4; ++block) engine.render(out.data(), 4096);
  engine.musicPlaying();
  engine.midiTick();
  engine.stopMusic();
  engine.stopSound();
  return 0;
}
