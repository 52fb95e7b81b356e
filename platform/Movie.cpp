/*
 * Plays a movie through FFmpeg, from a file descriptor or from memory, one picture per call. A
 * Source feeds bytes to the demuxer through callbacks. Opening sets up the demuxer and the
 * decoders; nextPicture then reads packets in file order, sending picture packets to one decoder
 * and sound packets through a second decoder and a resampler. Impl keeps the picture and its time
 * between calls, so pictureTime and scalePicture depend on the nextPicture call before them.
 * Failures while opening raise, while failures during play end the movie or drop sound.
 */
#include "platform/Movie.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/mathematics.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "platform/FfmpegHandles.h"
#include "platform/GamePath.h"
#include "platform/SafeFile.h"

namespace platform {

EDirectShowError::EDirectShowError(std::string_view reason)
    : std::runtime_error("DirectShow Error(" + std::string(reason) + ")") {}

namespace {

constexpr int kReadBufferSize = 32 * 1024;
// Beyond any movie the game shows; a damaged header claiming more would only cost memory.
constexpr int64_t kMaxPicturePixels = 4096 * 4096;
constexpr int kMinSoundRate = 4000;
constexpr int kMaxSoundRate = 192000;
constexpr int kMaxSoundChannels = 8;

std::string errorText(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

[[noreturn]] void fail(int code) {
  throw EDirectShowError(errorText(code));
}

// Where the demuxer reads from. The callbacks only read and seek: nothing in them raises.
class Source {
 public:
  virtual ~Source() = default;
  virtual int read(uint8_t* buffer, int size) = 0;
  virtual int64_t seek(int64_t offset, int whence) = 0;

  // FFmpeg expects AVERROR_EOF at the end of the data, so a count of 0 is translated here.
  // Negative error codes pass through unchanged.
  static int readPacket(void* opaque, uint8_t* buffer, int size) {
    const int count = static_cast<Source*>(opaque)->read(buffer, size);
    return count == 0 ? AVERROR_EOF : count;
  }
  static int64_t seekTo(void* opaque, int64_t offset, int whence) {
    return static_cast<Source*>(opaque)->seek(offset, whence);
  }
};

// Owns the descriptor and closes it when destroyed. Copying is deleted because two copies would
// close the same descriptor twice.
class FileSource : public Source {
 public:
  explicit FileSource(int fd) : fd_(fd) {}
  ~FileSource() override { ::close(fd_); }
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

  int read(uint8_t* buffer, int size) override {
    for (;;) {
      const ssize_t count = ::read(fd_, buffer, static_cast<size_t>(size));
      if (count >= 0) return static_cast<int>(count);
      // A read interrupted by a signal is tried again; other errors go back to the demuxer as
      // negative codes.
      if (errno != EINTR) return AVERROR(errno);
    }
  }
  int64_t seek(int64_t offset, int whence) override {
    // AVSEEK_SIZE asks for the total length and must leave the read position where it is.
    if (whence == AVSEEK_SIZE) {
      struct stat info {};
      return ::fstat(fd_, &info) == 0 ? info.st_size : AVERROR(errno);
    }
    // AVSEEK_FORCE is an extra flag bit of FFmpeg's that lseek does not know, so it is masked out.
    const off_t at = ::lseek(fd_, offset, whence & ~AVSEEK_FORCE);
    return at < 0 ? AVERROR(errno) : at;
  }

 private:
  int fd_;
};

class MemorySource : public Source {
 public:
  explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}

  int read(uint8_t* buffer, int size) override {
    // position_ never passes the end, so the subtraction cannot wrap. At the end count is 0, which
    // readPacket turns into the end-of-file code.
    const size_t count = std::min(static_cast<size_t>(size), bytes_.size() - position_);
    std::memcpy(buffer, bytes_.data() + position_, count);
    position_ += count;
    return static_cast<int>(count);
  }
  int64_t seek(int64_t offset, int whence) override {
    const auto size = static_cast<int64_t>(bytes_.size());
    if (whence == AVSEEK_SIZE) return size;
    int64_t base = 0;
    switch (whence & ~AVSEEK_FORCE) {
      case SEEK_SET:
        break;
      case SEEK_CUR:
        base = static_cast<int64_t>(position_);
        break;
      case SEEK_END:
        base = size;
        break;
      default:
        return AVERROR(EINVAL);
    }
    // The bounds are checked before adding, so a huge offset cannot overflow. With 100 bytes and
    // position 40, SEEK_CUR accepts -40 to 60; landing exactly on the end is allowed.
    if (offset < -base || offset > size - base) return AVERROR(EINVAL);
    position_ = static_cast<size_t>(base + offset);
    return base + offset;
  }

 private:
  std::string_view bytes_;
  size_t position_ = 0;
};

using namespace ffmpeg;

// The buffer is freed through the context because FFmpeg may have replaced the one that open
// allocated, and avio_context_free does not free it.
struct AvioFree {
  void operator()(AVIOContext* io) const {
    av_freep(&io->buffer);
    avio_context_free(&io);
  }
};
struct FormatClose {
  void operator()(AVFormatContext* format) const { avformat_close_input(&format); }
};
struct ResamplerFree {
  void operator()(SwrContext* resampler) const { swr_free(&resampler); }
};

Codec openDecoder(const AVStream& stream, const AVCodec& decoder) {
  Codec codec(avcodec_alloc_context3(&decoder));
  if (!codec) throw std::bad_alloc();
  int result = avcodec_parameters_to_context(codec.get(), stream.codecpar);
  if (result < 0) fail(result);
  // Both settings must be in place before avcodec_open2. The pixel limit makes the decoder refuse
  // larger pictures, and one thread keeps it from holding pictures back for parallel decoding.
  codec->max_pixels = kMaxPicturePixels;
  codec->thread_count = 1;
  result = avcodec_open2(codec.get(), &decoder, nullptr);
  if (result < 0) fail(result);
  return codec;
}

// What a resampler converts from.
struct SoundForm {
  int rate = 0;
  int format = AV_SAMPLE_FMT_NONE;
  int channels = 0;
  bool operator==(const SoundForm&) const = default;
};

}  // namespace

// Member order matters: members are destroyed in reverse, so format closes before the io it reads
// through, and io goes before the source its callbacks use.
struct Movie::Impl {
  std::unique_ptr<Source> source;
  std::unique_ptr<AVIOContext, AvioFree> io;
  std::unique_ptr<AVFormatContext, FormatClose> format;
  Codec video;
  Codec audio;
  std::unique_ptr<SwrContext, ResamplerFree> resampler;
  Scaler scaler;
  Frame picture{av_frame_alloc()};
  Frame soundFrame{av_frame_alloc()};
  Packet packet{av_packet_alloc()};
  int videoIndex = -1;
  int audioIndex = -1;
  bool draining = false;
  // Starts with rate 0, which convertSound rejects, so the first accepted frame always differs and
  // makes a resampler.
  SoundForm resamplerForm;
  bool resamplerFailed = false;
  int64_t firstStamp = AV_NOPTS_VALUE;
  int64_t stamp = 0;
  uint32_t time = 0;

  void open();
  bool receivePicture(bool& ended);
  void decodeSound(const AVPacket* packet, std::vector<int16_t>& sound);
  void convertSound(const AVFrame& frame, std::vector<int16_t>& sound);
  bool makeResampler(const AVFrame& frame);
  void notePictureTime();
};

void Movie::Impl::open() {
  quietLibrary();
  if (!picture || !soundFrame || !packet) throw std::bad_alloc();
  auto* buffer = static_cast<uint8_t*>(av_malloc(kReadBufferSize));
  if (buffer == nullptr) throw std::bad_alloc();
  // Once this succeeds the buffer belongs to io. Until then nothing else frees it, hence the
  // av_free on failure.
  io.reset(avio_alloc_context(buffer, kReadBufferSize, 0, source.get(), &Source::readPacket,
                              nullptr, &Source::seekTo));
  if (!io) {
    av_free(buffer);
    throw std::bad_alloc();
  }
  AVFormatContext* opened = avformat_alloc_context();
  if (opened == nullptr) throw std::bad_alloc();
  opened->pb = io.get();
  // Marks pb as the caller's, so closing the format leaves io for its own deleter.
  opened->flags |= AVFMT_FLAG_CUSTOM_IO;
  // On failure the context is freed and the pointer cleared.
  int result = avformat_open_input(&opened, nullptr, nullptr, nullptr);
  if (result < 0) fail(result);
  format.reset(opened);
  result = avformat_find_stream_info(format.get(), nullptr);
  if (result < 0) fail(result);

  const AVCodec* decoder = nullptr;
  videoIndex = av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
  if (videoIndex < 0) fail(videoIndex);
  video = openDecoder(*format->streams[videoIndex], *decoder);

  // A movie whose sound cannot be decoded still shows its pictures.
  const AVCodec* soundDecoder = nullptr;
  // Passing videoIndex prefers a sound stream that belongs with the chosen pictures.
  const int sound =
      av_find_best_stream(format.get(), AVMEDIA_TYPE_AUDIO, -1, videoIndex, &soundDecoder, 0);
  if (sound < 0) return;
  try {
    audio = openDecoder(*format->streams[sound], *soundDecoder);
    // Set only once the decoder is open. Otherwise it stays -1, which matches no packet, so
    // decodeSound never runs without a decoder.
    audioIndex = sound;
  } catch (const EDirectShowError&) {
    audio.reset();
  }
}

std::unique_ptr<Movie> Movie::openFile(const std::string& gamePath) {
  const int fd = openRegularFile(nativePath(gamePath), O_RDONLY | O_CLOEXEC);
  if (fd < 0) fail(AVERROR(errno != 0 ? errno : ENOENT));
  auto impl = std::make_unique<Impl>();
  impl->source = std::make_unique<FileSource>(fd);
  // If this raises, impl goes out of scope and its FileSource closes the descriptor.
  impl->open();
  return std::unique_ptr<Movie>(new Movie(std::move(impl)));
}

std::unique_ptr<Movie> Movie::openMemory(std::string_view bytes) {
  auto impl = std::make_unique<Impl>();
  impl->source = std::make_unique<MemorySource>(bytes);
  impl->open();
  return std::unique_ptr<Movie>(new Movie(std::move(impl)));
}

Movie::Movie(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Movie::~Movie() = default;

// True means a new picture with its time noted. False with ended unset means the decoder needs
// another packet.
bool Movie::Impl::receivePicture(bool& ended) {
  const int result = avcodec_receive_frame(video.get(), picture.get());
  if (result == 0) {
    notePictureTime();
    return true;
  }
  // EAGAIN is the ordinary request for more input, but while draining there is no more to give.
  // Any other error also ends the movie.
  ended = result != AVERROR(EAGAIN) || draining;
  return false;
}

void Movie::Impl::notePictureTime() {
  const AVStream& stream = *format->streams[videoIndex];
  int64_t next = picture->best_effort_timestamp;
  if (next == AV_NOPTS_VALUE) {
    // Without a stamp the picture follows the last one by the stream's frame period.
    const AVRational rate =
        stream.avg_frame_rate.num > 0 ? stream.avg_frame_rate : AVRational{25, 1};
    // At 25 pictures a second and a time base of 1/90000 the step is 3600. The minimum of 1 keeps
    // time moving when the period rounds to 0.
    next = stamp + std::max<int64_t>(av_rescale_q(1, av_inv_q(rate), stream.time_base), 1);
  }
  if (firstStamp == AV_NOPTS_VALUE) firstStamp = next;
  stamp = next;
  // Times count from the first picture, whatever stamp the file starts with. With a time base of
  // 1/15, a stamp 2 past the first gives 133 ms; a stamp before the first is clamped to 0.
  const int64_t ms = av_rescale_q(stamp - firstStamp, stream.time_base, AVRational{1, 1000});
  time = static_cast<uint32_t>(std::clamp<int64_t>(ms, 0, std::numeric_limits<int32_t>::max()));
}

// The decoder is asked for a picture before each read, because it may still hold some from earlier
// packets.
bool Movie::nextPicture(std::vector<int16_t>& sound) {
  Impl& m = *impl_;
  for (;;) {
    bool ended = false;
    if (m.receivePicture(ended)) return true;
    if (ended) return false;
    const int read = av_read_frame(m.format.get(), m.packet.get());
    if (read < 0) {
      // The end of the file, or a read that failed: what the decoder holds is still shown.
      m.draining = true;
      // A null packet tells the decoder that input is over, so the next rounds hand out its
      // remaining pictures until receivePicture reports the end.
      avcodec_send_packet(m.video.get(), nullptr);
      continue;
    }
    const PacketUse use(m.packet.get());
    if (m.packet->stream_index == m.videoIndex) {
      // The decoder has just asked for input, so a refusal here is a real error and not a full
      // queue.
      if (avcodec_send_packet(m.video.get(), m.packet.get()) < 0) return false;
    } else if (m.packet->stream_index == m.audioIndex) {
      m.decodeSound(m.packet.get(), sound);
    }
  }
}

void Movie::Impl::decodeSound(const AVPacket* soundPacket, std::vector<int16_t>& sound) {
  // Damaged sound is left out; the pictures go on.
  if (avcodec_send_packet(audio.get(), soundPacket) < 0) return;
  // One packet can hold several sound frames, so the decoder is emptied before the next packet is
  // sent.
  while (avcodec_receive_frame(audio.get(), soundFrame.get()) == 0) {
    convertSound(*soundFrame, sound);
    av_frame_unref(soundFrame.get());
  }
}

bool Movie::Impl::makeResampler(const AVFrame& frame) {
  AVChannelLayout from{};
  // Such a frame tells only its channel count, so the usual layout for that count is assumed, such
  // as stereo for 2.
  if (frame.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
    av_channel_layout_default(&from, frame.ch_layout.nb_channels);
  } else if (av_channel_layout_copy(&from, &frame.ch_layout) < 0) {
    return false;
  }
  AVChannelLayout stereo{};
  av_channel_layout_default(&stereo, 2);
  SwrContext* made = nullptr;
  const int result =
      swr_alloc_set_opts2(&made, &stereo, AV_SAMPLE_FMT_S16, kMovieSoundRate, &from,
                          static_cast<AVSampleFormat>(frame.format), frame.sample_rate, 0, nullptr);
  av_channel_layout_uninit(&from);
  // Handed over before the result is checked, so a context that fails to initialise is freed too.
  resampler.reset(made);
  if (result >= 0 && swr_init(resampler.get()) >= 0) return true;
  resampler.reset();
  return false;
}

void Movie::Impl::convertSound(const AVFrame& frame, std::vector<int16_t>& sound) {
  // A damaged header may claim any rate: converting from one far outside what sound is recorded
  // at would cost the resampler seconds and a gigabyte to set up.
  if (frame.sample_rate < kMinSoundRate || frame.sample_rate > kMaxSoundRate ||
      frame.ch_layout.nb_channels <= 0 || frame.ch_layout.nb_channels > kMaxSoundChannels) {
    return;
  }
  // A resampler reads the planes of the form it was made for; sound that changes its form on
  // the way needs a new one.
  const SoundForm form{frame.sample_rate, frame.format, frame.ch_layout.nb_channels};
  if (form != resamplerForm) {
    resamplerForm = form;
    // The outcome is remembered with the form, so a form that cannot be converted is not tried
    // again for each frame.
    resamplerFailed = !makeResampler(frame);
  }
  if (resamplerFailed) return;
  // This is an upper bound that includes samples the resampler still holds. For 1152 frames at
  // 22050 Hz it is at least 2304 output frames, or 4608 values; the vector is cut to the real
  // count afterwards.
  const int room = swr_get_out_samples(resampler.get(), frame.nb_samples);
  if (room <= 0) return;
  const size_t start = sound.size();
  sound.resize(start + static_cast<size_t>(room) * 2);
  auto* out = reinterpret_cast<uint8_t*>(sound.data() + start);
  const int made = swr_convert(resampler.get(), &out, room,
                               const_cast<const uint8_t**>(frame.extended_data), frame.nb_samples);
  // A failed conversion returns a negative count, which becomes 0 and leaves the earlier sound as
  // it was.
  sound.resize(start + static_cast<size_t>(std::max(made, 0)) * 2);
}

uint32_t Movie::pictureTime() const {
  return impl_->time;
}

// Call this after nextPicture has returned true and before calling it again: receiving clears the
// frame first, even when no new picture follows.
void Movie::scalePicture(int width, int height, MoviePicture& picture) {
  Impl& m = *impl_;
  picture.width = width;
  picture.height = height;
  picture.pixels.assign(static_cast<size_t>(width) * height, 0);
  const AVFrame& frame = *m.picture;
  // The call either returns the old scaler, when sizes and format still match, or frees it and
  // makes another. Ownership is therefore released first, or the old one would be freed twice.
  m.scaler.reset(sws_getCachedContext(m.scaler.release(), frame.width, frame.height,
                                      static_cast<AVPixelFormat>(frame.format), width, height,
                                      AV_PIX_FMT_RGB565, SWS_BILINEAR, nullptr, nullptr, nullptr));
  // A picture the scaler cannot read stays black.
  if (!m.scaler) return;
  uint8_t* out[4] = {reinterpret_cast<uint8_t*>(picture.pixels.data()), nullptr, nullptr, nullptr};
  // RGB565 takes two bytes a pixel, so a width of 320 gives rows of 640 bytes.
  const int outPitch[4] = {width * 2, 0, 0, 0};
  sws_scale(m.scaler.get(), frame.data, frame.linesize, 0, frame.height, out, outPitch);
}

}  // namespace platform
