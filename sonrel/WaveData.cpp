/*
 * Reads a file into memory and turns WAV bytes into stereo floats through SDL. The rate stays that
 * of the file, since the mixer's cursor step makes up the difference while playing. Both steps
 * report failure by an empty result.
 */
#include "sonrel/WaveData.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace sonrel {

namespace {

bool hasTag(const std::vector<uint8_t>& bytes, size_t at, const char* tag) {
  // The size test comes first, so a file shorter than the tag is never read past its end.
  return bytes.size() >= at + 4 && std::memcmp(bytes.data() + at, tag, 4) == 0;
}

struct SdlWave {
  Uint8* buffer = nullptr;
  Uint32 length = 0;
  SDL_AudioSpec spec{};

  // Frees SDL's buffer on every way out of decodeWave; a null buffer is accepted.
  ~SdlWave() { SDL_FreeWAV(buffer); }
};

}  // namespace

bool isWaveFile(const std::vector<uint8_t>& bytes) {
  return hasTag(bytes, 0, "RIFF") && hasTag(bytes, 8, "WAVE");
}

std::shared_ptr<const WaveData> decodeWave(const std::vector<uint8_t>& bytes) {
  if (!isWaveFile(bytes) || bytes.size() > INT_MAX) return nullptr;
  SdlWave wave;
  SDL_RWops* source = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  // The 1 makes SDL close the source, on failure too.
  if (!SDL_LoadWAV_RW(source, 1, &wave.spec, &wave.buffer, &wave.length) || wave.length == 0) {
    return nullptr;
  }

  SDL_AudioCVT convert;
  // Both rates are the same, so only format and channel count change.
  if (SDL_BuildAudioCVT(&convert, wave.spec.format, wave.spec.channels, wave.spec.freq,
                        AUDIO_F32SYS, 2, wave.spec.freq) < 0 ||
      wave.length > static_cast<Uint32>(INT_MAX / convert.len_mult)) {
    return nullptr;
  }
  // The conversion runs in place, so the buffer must hold its largest stage, len_mult times the
  // input.
  std::vector<Uint8> work(static_cast<size_t>(wave.length) * convert.len_mult);
  std::memcpy(work.data(), wave.buffer, wave.length);
  convert.buf = work.data();
  convert.len = static_cast<int>(wave.length);
  if (convert.needed && SDL_ConvertAudio(&convert) != 0) return nullptr;
  const size_t converted = convert.needed ? static_cast<size_t>(convert.len_cvt) : wave.length;

  auto data = std::make_shared<WaveData>();
  data->rate = wave.spec.freq;
  // Keeps whole frames only: 20 bytes give 20 / 8 * 2 = 4 samples, and the last 4 bytes are
  // dropped.
  data->samples.resize(converted / (2 * sizeof(float)) * 2);
  std::memcpy(data->samples.data(), work.data(), data->samples.size() * sizeof(float));
  if (data->rate <= 0 || data->frames() == 0) return nullptr;
  return data;
}

std::vector<uint8_t> readFileBytes(const char* path) {
  const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return {};
  std::vector<uint8_t> bytes;
  struct stat info;
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= INT_MAX) {
    bytes.resize(static_cast<size_t>(info.st_size));
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
      if (got < 0 && errno == EINTR) continue;
      // A read error discards what was read; an early end of file keeps it.
      if (got < 0) done = 0;
      if (got <= 0) break;
      done += static_cast<size_t>(got);
    }
    bytes.resize(done);
  }
  ::close(fd);
  return bytes;
}

}  // namespace sonrel
