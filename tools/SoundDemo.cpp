// Plays a MIDI song and a sound effect through the sound library, so that a person can hear
// that both work: SoundDemo [seconds]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "builder/SoundWriter.h"
#include "media/SonrelBinding.h"
#include "platform/GamePath.h"
#include "tests/fixtures/TempDir.h"

// Writes a generated song and tone to a temporary folder and plays them through a library loaded
// at run time. The song runs on while the loop beeps once a second. An argument that is no number
// gives 0 seconds, so no beeps.
int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 8;
  fixtures::TempDir dir;
  builder::writeBytes(dir.path() / "Song.mid", builder::midiBytes(builder::sampleSong(8)));
  builder::writeBytes(dir.path() / "Beep.wav",
                      builder::wavBytes(builder::sineTone(880, 0.15, 22050, 1), 1, 22050));
  // File names are appended directly, so this must end in a separator.
  const std::string folder = platform::toGameFolder(dir.path());

  LoadSonrel("");
  if (!SonrelLibrary) {
    std::fprintf(stderr, "%s not found beside the program or by the system's search\n",
                 kSonrelFileName);
    return 1;
  }
  SonrelCreate();
  SonrelInitMidi();
  SonrelInitWave();
  SonrelPlayMusic(folder + "Song.mid");
  SonrelFadeInMusic(500);
  std::printf("MIDI song playing: %s\n", SonrelGetMusicPlaying() ? "yes" : "no");
  for (int second = 0; second < seconds; ++second) {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    // Second 0 gives 100 (right), second 1 gives 0 (left), and so on.
    const int balance = second % 2 ? 0 : 100;
    SonrelPlaySoundEx(folder + "Beep.wav", 100, 100, balance);
    std::printf("tick %d, beep on the %s\n", SonrelGetMidiTick(), balance ? "right" : "left");
  }
  SonrelFadeOutMusic(1000);
  // Outlasts the 1000 of the fade, so that the release does not cut it short.
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  SonrelRelease();
  return 0;
}
