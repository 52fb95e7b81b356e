/*
 * Mixes one piece of music and up to sixteen sounds into interleaved stereo floats. The commands
 * only set state, cursors and gains; render then works through the output in blocks of at most
 * kBlock frames, adding the music, then the voices, and limiting the sum. Music and voices share
 * scratch_, so each must be added to the output before the next source is read.
 */
#include "sonrel/Mixer.h"

#include <algorithm>

namespace sonrel {

namespace {

// Volume and balance changes glide over this long, so that they do not click.
constexpr int kGlideMilliseconds = 10;

struct Gains {
  float left;
  float right;
};

// Linear volume; the balance only ever lowers the far side, so the centre is full on both.
Gains gainsFor(int volume, int balance) {
  // Volume 80 with balance 75 gives left 0.8 * 25 / 50 = 0.4, while the right side is capped at 1
  // and stays at 0.8.
  const float level = static_cast<float>(std::clamp(volume, 0, 100)) / 100.0f;
  const int pan = std::clamp(balance, 0, 100);
  return {level * std::min(1.0f, static_cast<float>(100 - pan) / 50.0f),
          level * std::min(1.0f, static_cast<float>(pan) / 50.0f)};
}

// A rate of zero or below would never finish a sound; ten times in either direction is plenty.
int clampedTempo(int percent) {
  return std::clamp(percent, 10, 1000);
}

double tempoFactor(int percent) {
  return clampedTempo(percent) / 100.0;
}

}  // namespace

// The buffers are sized for one block here, so rendering need not allocate; no caller may ask for
// more than kBlock frames at once.
Mixer::Mixer(int rate)
    : rate_(rate), limiter_(rate), scratch_(2 * kBlock), midiLeft_(kBlock), midiRight_(kBlock) {
  applyMusicGains(false);
}

Mixer::~Mixer() = default;

// MIDI music stops because its synth is leaving, whereas WAV music plays on. The new synth takes
// over the current tempo.
std::unique_ptr<MidiSynth> Mixer::replaceSynth(std::unique_ptr<MidiSynth> synth) {
  if (!musicIsWave()) stopMusic();
  std::swap(synth_, synth);
  if (synth_) synth_->setTempo(clampedTempo(tempo_));
  return synth;
}

// Widened before the product so that long fades do not overflow: 10 ms at 44100 gives 441 frames.
int64_t Mixer::framesIn(int milliseconds) const {
  return static_cast<int64_t>(milliseconds) * rate_ / 1000;
}

// A 22050 Hz file on a 44100 Hz output at 200 percent steps 0.5 * 2 = 1 source frame per output
// frame.
double Mixer::stepFor(const WaveData& wave, int tempo) const {
  return static_cast<double>(wave.rate) / rate_ * tempoFactor(tempo);
}

void Mixer::applyMusicGains(bool smooth) {
  const Gains gains = gainsFor(volume_, balance_);
  const int64_t frames = smooth ? framesIn(kGlideMilliseconds) : 0;
  leftGain_.moveTo(gains.left, frames);
  rightGain_.moveTo(gains.right, frames);
}

void Mixer::stopMusic() {
  if (synth_) synth_->stop();
  wave_.reset();
  state_ = State::Stopped;
  fadingOut_ = false;
}

void Mixer::playWaveMusic(std::shared_ptr<const WaveData> wave) {
  stopMusic();
  wave_ = std::move(wave);
  // The step is read through wave_, as the parameter is empty after the move; a null wave is not
  // allowed.
  musicCursor_ = Cursor{0.0, stepFor(*wave_, tempo_), false};
  fade_.jump(1.0f);
  applyMusicGains(false);
  state_ = State::Playing;
}

bool Mixer::playMidiMusic(const std::vector<uint8_t>& song) {
  // Clearing wave_ here is what sends renderMusic to the synth. A refused song leaves the music
  // stopped.
  stopMusic();
  if (!synth_ || !synth_->play(song)) return false;
  fade_.jump(1.0f);
  applyMusicGains(false);
  state_ = State::Playing;
  return true;
}

void Mixer::fadeInMusic(int milliseconds) {
  if (state_ != State::Playing) return;
  fadingOut_ = false;
  // Jumping to silence first also makes a zero duration end at full gain.
  fade_.jump(0.0f);
  fade_.moveTo(1.0f, framesIn(milliseconds));
}

void Mixer::fadeOutMusic(int milliseconds) {
  if (state_ != State::Playing) return;
  if (milliseconds <= 0) return stopMusic();
  fadingOut_ = true;
  // The ramp starts from the current gain, so fading out in the middle of a fade-in makes no jump.
  fade_.moveTo(0.0f, framesIn(milliseconds));
}

void Mixer::setMusicVolume(int percent) {
  volume_ = percent;
  applyMusicGains(true);
}

void Mixer::setMusicPanpot(int balance) {
  balance_ = balance;
  applyMusicGains(true);
}

void Mixer::setMusicSpeed(int percent) {
  tempo_ = percent;
  // Only the step changes, so the music goes on from where it is.
  if (wave_) musicCursor_.step = stepFor(*wave_, tempo_);
  if (synth_) synth_->setTempo(clampedTempo(percent));
}

bool Mixer::musicLooping() const {
  if (state_ != State::Playing) return false;
  return wave_ ? musicCursor_.wrapped : synth_ && synth_->looped();
}

int Mixer::midiTick() const {
  return state_ == State::Playing && !wave_ && synth_ ? synth_->tick() : 0;
}

Mixer::Voice& Mixer::freeVoice() {
  auto idle =
      std::find_if(voices_.begin(), voices_.end(), [](const Voice& v) { return !v.active; });
  if (idle != voices_.end()) return *idle;
  // All busy: the voice furthest through its sound gives way.
  return *std::max_element(voices_.begin(), voices_.end(), [](const Voice& a, const Voice& b) {
    // Progress is compared as a fraction: 3000 of 4000 frames gives way before 5000 of 10000.
    return a.cursor.position / a.wave->frames() < b.cursor.position / b.wave->frames();
  });
}

void Mixer::playSound(std::shared_ptr<const WaveData> wave, int volume, int tempo, int balance) {
  Voice& voice = freeVoice();
  const Gains gains = gainsFor(volume, balance);
  // The step must be worked out before the wave is moved away on the next line.
  voice.cursor = Cursor{0.0, stepFor(*wave, tempo), false};
  voice.wave = std::move(wave);
  voice.left = gains.left;
  voice.right = gains.right;
  voice.active = true;
}

void Mixer::stopSound() {
  for (Voice& voice : voices_) voice = Voice{};
}

void Mixer::renderMusic(float* out, int frames) {
  if (state_ != State::Playing) return;
  float* source = scratch_.data();
  if (wave_) {
    resample(*wave_, musicCursor_, true, source, frames);
  } else if (synth_->render(midiLeft_.data(), midiRight_.data(), frames)) {
    for (int i = 0; i < frames; ++i) {
      source[2 * i] = midiLeft_[i];
      source[2 * i + 1] = midiRight_[i];
    }
  } else {
    state_ = State::Finished;
    return;
  }
  for (int i = 0; i < frames; ++i) {
    // Taken once a frame for both channels; a second call would run the fade at double speed.
    const float fade = fade_.next();
    out[2 * i] += source[2 * i] * fade * leftGain_.next();
    out[2 * i + 1] += source[2 * i + 1] * fade * rightGain_.next();
  }
  if (fadingOut_ && !fade_.moving()) state_ = State::Finished;
}

void Mixer::renderVoices(float* out, int frames) {
  float* source = scratch_.data();
  for (Voice& voice : voices_) {
    if (!voice.active) continue;
    const int made = resample(*voice.wave, voice.cursor, false, source, frames);
    for (int i = 0; i < made; ++i) {
      out[2 * i] += source[2 * i] * voice.left;
      out[2 * i + 1] += source[2 * i + 1] * voice.right;
    }
    // An ended voice keeps its wave until the slot is reused or stopSound clears it, so the audio
    // thread frees nothing here.
    voice.active = made == frames;
  }
}

void Mixer::render(float* out, int frames) noexcept {
  std::fill(out, out + 2 * static_cast<size_t>(frames), 0.0f);
  for (int done = 0; done < frames; done += kBlock) {
    const int block = std::min(kBlock, frames - done);
    renderMusic(out + 2 * done, block);
    renderVoices(out + 2 * done, block);
    limiter_.apply(out + 2 * done, block);
  }
}

}  // namespace sonrel
