/*
 * Encodes caller-drawn pictures and a generated sine tone into an AVI or MPEG file through FFmpeg.
 * The Writer's constructor sets up the encoders and writes the header; write then paints, converts
 * and encodes each picture, followed by enough tone to cover it, so the two streams advance
 * together. Both streams pass through encode, which moves finished packets into the file. At the
 * end the encoders are flushed before the trailer is written. FFmpeg failures are raised through
 * check.
 */
#include "platform/MovieWriter.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
}

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>

#include "platform/FfmpegHandles.h"

namespace platform {
namespace {

using namespace ffmpeg;

void check(int result, const char* what) {
  if (result >= 0) return;
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(result, text, sizeof text);
  throw std::runtime_error(std::string(what) + ": " + text);
}

struct OutputClose {
  void operator()(AVFormatContext* output) const {
    // pb is still null when the constructor fails before opening the file. The file is closed
    // first because the context holds its handle.
    if (output->pb != nullptr) avio_closep(&output->pb);
    avformat_free_context(output);
  }
};

struct Track {
  Codec codec;
  AVStream* stream = nullptr;
};

class Writer {
 public:
  Writer(const std::filesystem::path& path, const MovieSpec& spec) : spec_(spec) {
    quietLibrary();
    AVFormatContext* made = nullptr;
    check(avformat_alloc_output_context2(&made, nullptr, mpeg() ? "mpeg" : "avi", path.c_str()),
          "output");
    output_.reset(made);
    // The streams must exist before the header is written. The file is opened only after the
    // encoders, so a failed encoder setup does not create or truncate it.
    openVideo();
    if (spec.toneHz > 0) openSound();
    check(avio_open(&output_->pb, path.c_str(), AVIO_FLAG_WRITE), "open");
    check(avformat_write_header(output_.get(), nullptr), "header");
  }

  void write(const MoviePainter& paint) {
    std::vector<uint32_t> rgb(static_cast<size_t>(spec_.width) * spec_.height);
    for (int n = 0; n < spec_.frames; ++n) {
      paint(n, rgb);
      writePicture(n, rgb);
      // The end is computed from the picture number, so rounding does not add up. At 15 pictures a
      // second and 22050 Hz, the first picture needs sound up to sample 1470.
      if (sound_.codec)
        writeSoundUntil(int64_t(n + 1) * sound_.codec->sample_rate / spec_.framesPerSecond);
    }
    // A null frame makes the encoder give out the packets it still holds, which must reach the
    // file before the trailer.
    encode(video_, nullptr);
    if (sound_.codec) encode(sound_, nullptr);
    check(av_write_trailer(output_.get()), "trailer");
  }

 private:
  bool mpeg() const { return spec_.format == MovieFormat::Mpeg; }

  Track openTrack(const char* encoderName,
                  const std::function<void(AVCodecContext&, const AVCodec&)>& setUp) {
    const AVCodec* encoder = avcodec_find_encoder_by_name(encoderName);
    if (encoder == nullptr) throw std::runtime_error(std::string("no encoder ") + encoderName);
    Track track{Codec(avcodec_alloc_context3(encoder)),
                avformat_new_stream(output_.get(), nullptr)};
    if (!track.codec || track.stream == nullptr) throw std::bad_alloc();
    setUp(*track.codec, *encoder);
    // Containers with this flag keep codec headers in the stream's description instead of the
    // packets. The encoder must know before it is opened.
    if (output_->oformat->flags & AVFMT_GLOBALHEADER) {
      track.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    check(avcodec_open2(track.codec.get(), encoder, nullptr), encoderName);
    // Copied after opening, since the encoder fills in some parameters, such as its header data,
    // only then.
    check(avcodec_parameters_from_context(track.stream->codecpar, track.codec.get()), "stream");
    track.stream->time_base = track.codec->time_base;
    return track;
  }

  void openVideo() {
    video_ = openTrack(mpeg() ? "mpeg1video" : "msvideo1",
                       [&](AVCodecContext& codec, const AVCodec& encoder) {
                         codec.width = spec_.width;
                         codec.height = spec_.height;
                         codec.time_base = AVRational{1, spec_.framesPerSecond};
                         codec.framerate = AVRational{spec_.framesPerSecond, 1};
                         codec.pix_fmt = encoder.pix_fmts[0];
                         codec.gop_size = 12;
                         codec.bit_rate = 1'000'000;
                       });
    const AVPixelFormat format = video_.codec->pix_fmt;
    // This format reads each pixel as a native 32-bit 0xRRGGBB value, so the painter's numbers fit
    // on either byte order.
    scaler_.reset(sws_getContext(spec_.width, spec_.height, AV_PIX_FMT_0RGB32, spec_.width,
                                 spec_.height, format, SWS_BILINEAR, nullptr, nullptr, nullptr));
    picture_.reset(av_frame_alloc());
    if (!scaler_ || !picture_) throw std::bad_alloc();
    picture_->format = format;
    picture_->width = spec_.width;
    picture_->height = spec_.height;
    check(av_frame_get_buffer(picture_.get(), 0), "picture");
  }

  void openSound() {
    sound_ = openTrack(mpeg() ? "mp2" : "pcm_s16le", [&](AVCodecContext& codec, const AVCodec&) {
      codec.sample_fmt = AV_SAMPLE_FMT_S16;
      codec.sample_rate = mpeg() ? 44100 : 22050;
      av_channel_layout_default(&codec.ch_layout, mpeg() ? 2 : 1);
      codec.bit_rate = 128'000;
      codec.time_base = AVRational{1, codec.sample_rate};
    });
    samples_.reset(av_frame_alloc());
    if (!samples_) throw std::bad_alloc();
    samples_->format = AV_SAMPLE_FMT_S16;
    samples_->sample_rate = sound_.codec->sample_rate;
    check(av_channel_layout_copy(&samples_->ch_layout, &sound_.codec->ch_layout), "layout");
    // The MP2 encoder demands a fixed frame size, while PCM reports 0 and takes any, so 1024 is
    // used there.
    samples_->nb_samples = sound_.codec->frame_size > 0 ? sound_.codec->frame_size : 1024;
    check(av_frame_get_buffer(samples_.get(), 0), "sound");
  }

  void writePicture(int n, const std::vector<uint32_t>& rgb) {
    // The encoder may still refer to the previous picture's buffer. This gives the frame its own
    // buffer in that case, so the earlier picture is not overwritten.
    check(av_frame_make_writable(picture_.get()), "picture");
    const uint8_t* from[4] = {reinterpret_cast<const uint8_t*>(rgb.data()), nullptr, nullptr,
                              nullptr};
    const int fromPitch[4] = {spec_.width * 4, 0, 0, 0};
    sws_scale(scaler_.get(), from, fromPitch, 0, spec_.height, picture_->data, picture_->linesize);
    // The codec's time base is one picture period, so the picture number is its stamp.
    picture_->pts = n;
    encode(video_, picture_.get());
  }

  // Writes whole frames only, so it may pass end; the surplus counts towards the next call. For an
  // end of 1470 with frames of 1024, two frames bring the position to 2048.
  void writeSoundUntil(int64_t end) {
    const int channels = sound_.codec->ch_layout.nb_channels;
    while (soundPosition_ < end) {
      check(av_frame_make_writable(samples_.get()), "sound");
      auto* out = reinterpret_cast<int16_t*>(samples_->data[0]);
      for (int i = 0; i < samples_->nb_samples; ++i) {
        // The phase comes from the position in the whole stream, so the wave runs on without a
        // click between frames.
        const double phase = 2 * std::numbers::pi * spec_.toneHz * double(soundPosition_ + i) /
                             sound_.codec->sample_rate;
        const auto value = static_cast<int16_t>(std::lround(8000 * std::sin(phase)));
        for (int c = 0; c < channels; ++c) out[i * channels + c] = value;
      }
      samples_->pts = soundPosition_;
      soundPosition_ += samples_->nb_samples;
      encode(sound_, samples_.get());
    }
  }

  void encode(Track& track, const AVFrame* frame) {
    check(avcodec_send_frame(track.codec.get(), frame), "encode");
    for (;;) {
      const int result = avcodec_receive_packet(track.codec.get(), packet_.get());
      // EAGAIN means the encoder wants another frame, and end-of-file means that it is flushed;
      // neither is a failure.
      if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return;
      check(result, "encode");
      // Writing the header may change the stream's time base. From 1/25 to 1/90000, for example,
      // stamp 2 becomes 7200.
      av_packet_rescale_ts(packet_.get(), track.codec->time_base, track.stream->time_base);
      packet_->stream_index = track.stream->index;
      // Takes over the packet's data and leaves the packet blank, so the loop can reuse it.
      check(av_interleaved_write_frame(output_.get(), packet_.get()), "write");
    }
  }

  MovieSpec spec_;
  std::unique_ptr<AVFormatContext, OutputClose> output_;
  Track video_;
  Track sound_;
  Scaler scaler_;
  Frame picture_;
  Frame samples_;
  Packet packet_{av_packet_alloc()};
  int64_t soundPosition_ = 0;
};

}  // namespace

void writeMovie(const std::filesystem::path& path, const MovieSpec& spec,
                const MoviePainter& paint) {
  Writer writer(path, spec);
  writer.write(paint);
}

}  // namespace platform
