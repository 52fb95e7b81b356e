#include "sonrel/MidiSynth.h"

#include <fluidsynth.h>

#include <cstring>
#include <filesystem>

namespace sonrel {

namespace {

uint32_t bigEndian32(const std::vector<uint8_t>& bytes, size_t at) {
  return static_cast<uint32_t>(bytes[at]) << 24 | static_cast<uint32_t>(bytes[at + 1]) << 16 |
         static_cast<uint32_t>(bytes[at + 2]) << 8 | bytes[at + 3];
}

void quietLog(int, const char*, void*) {}

// The synth's own default gain (0.2) leaves General MIDI songs about 11 dB below WAV music; this
// brings typical songs level with it, and the mixer's limiter takes the loudest peaks.
constexpr double kSynthGain = 0.7;

}  // namespace

bool isMidiFile(const std::vector<uint8_t>& bytes) {
  constexpr size_t kChunkHead = 8;
  if (bytes.size() < 14 || std::memcmp(bytes.data(), "MThd", 4) != 0 || bigEndian32(bytes, 4) < 6) {
    return false;
  }
  bool hasTrack = false;
  size_t at = 0;
  while (at + kChunkHead <= bytes.size()) {
    const uint64_t length = bigEndian32(bytes, at + 4);
    if (length > bytes.size() - at - kChunkHead) return false;
    hasTrack = hasTrack || std::memcmp(bytes.data() + at, "MTrk", 4) == 0;
    at += kChunkHead + length;
  }
  return hasTrack;
}

struct MidiSynth::Fluid {
  fluid_settings_t* settings = nullptr;
  fluid_synth_t* synth = nullptr;
  fluid_player_t* player = nullptr;

  ~Fluid() {
    delete_fluid_player(player);
    delete_fluid_synth(synth);
    delete_fluid_settings(settings);
  }
};

MidiSynth::MidiSynth(const std::string& soundFont, int outputRate)
    : fluid_(std::make_unique<Fluid>()), chunkLeft_(kChunk), chunkRight_(kChunk) {
  for (int level : {FLUID_WARN, FLUID_INFO, FLUID_DBG})
    fluid_set_log_function(level, quietLog, nullptr);
  fluid_->settings = new_fluid_settings();
  fluid_settings_setnum(fluid_->settings, "synth.sample-rate", outputRate / 2.0);
  fluid_settings_setstr(fluid_->settings, "player.timing-source", "sample");
  fluid_settings_setint(fluid_->settings, "synth.lock-memory", 0);
  fluid_settings_setnum(fluid_->settings, "synth.gain", kSynthGain);
  fluid_->synth = new_fluid_synth(fluid_->settings);
  std::error_code error;
  if (fluid_->synth && std::filesystem::is_regular_file(soundFont, error)) {
    fluid_synth_sfload(fluid_->synth, soundFont.c_str(), 1);
  }
}

MidiSynth::~MidiSynth() = default;

bool MidiSynth::play(const std::vector<uint8_t>& song) {
  song_ = song;
  chunkAt_ = kChunk;
  lastLeft_ = lastRight_ = 0.0f;
  betweenFrames_ = false;
  looped_ = false;
  return start();
}

// The player plays the song once: its own endless loop spins forever inside the synth on a song
// that ends at its first tick or that it fails to read, so the song is started again from here
// once its last tick has passed.
bool MidiSynth::start() {
  stop();
  if (!fluid_->synth) return false;
  fluid_->player = new_fluid_player(fluid_->synth);
  if (!fluid_->player) return false;
  if (fluid_player_add_mem(fluid_->player, song_.data(), song_.size()) != FLUID_OK) {
    stop();
    return false;
  }
  setTempo(tempo_);
  return fluid_player_play(fluid_->player) == FLUID_OK;
}

void MidiSynth::stop() {
  if (!fluid_->player) return;
  fluid_player_stop(fluid_->player);
  delete_fluid_player(fluid_->player);
  fluid_->player = nullptr;
  fluid_synth_system_reset(fluid_->synth);
}

void MidiSynth::setTempo(int percent) {
  tempo_ = percent;
  if (fluid_->player) {
    fluid_player_set_tempo(fluid_->player, FLUID_PLAYER_TEMPO_INTERNAL, percent / 100.0);
  }
}

bool MidiSynth::renderChunk() {
  fluid_synth_write_float(fluid_->synth, kChunk, chunkLeft_.data(), 0, 1, chunkRight_.data(), 0, 1);
  chunkAt_ = 0;
  // The song is read by the first chunk; one without a single tick was unreadable or empty.
  const int length = fluid_player_get_total_ticks(fluid_->player);
  if (length <= 0) return false;
  if (fluid_player_get_current_tick(fluid_->player) < length) return true;
  looped_ = true;
  return start();
}

bool MidiSynth::render(float* left, float* right, int frames) noexcept {
  if (!fluid_->player) return false;
  for (int i = 0; i < frames; ++i) {
    if (betweenFrames_) {
      left[i] = lastLeft_;
      right[i] = lastRight_;
    } else {
      if (chunkAt_ == kChunk && !renderChunk()) return false;
      const float nextLeft = chunkLeft_[chunkAt_];
      const float nextRight = chunkRight_[chunkAt_++];
      left[i] = (lastLeft_ + nextLeft) * 0.5f;
      right[i] = (lastRight_ + nextRight) * 0.5f;
      lastLeft_ = nextLeft;
      lastRight_ = nextRight;
    }
    betweenFrames_ = !betweenFrames_;
  }
  return fluid_player_get_status(fluid_->player) == FLUID_PLAYER_PLAYING;
}

int MidiSynth::tick() const {
  return fluid_->player ? fluid_player_get_current_tick(fluid_->player) : 0;
}

}  // namespace sonrel
