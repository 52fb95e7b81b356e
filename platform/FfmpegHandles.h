#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <memory>

extern "C" {
#include <libavutil/log.h>
}

// Owners of the decoder library's objects, shared by the movie reader and writer.
namespace platform::ffmpeg {

struct CodecFree {
  void operator()(AVCodecContext* codec) const { avcodec_free_context(&codec); }
};
struct ScalerFree {
  void operator()(SwsContext* scaler) const { sws_freeContext(scaler); }
};
struct FrameFree {
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFree {
  void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};

// Damaged movies are the game's data: the library's notes about them are not the player's to
// print.
inline void quietLibrary() {
  av_log_set_level(AV_LOG_QUIET);
}

using Codec = std::unique_ptr<AVCodecContext, CodecFree>;
using Scaler = std::unique_ptr<SwsContext, ScalerFree>;
using Frame = std::unique_ptr<AVFrame, FrameFree>;
using Packet = std::unique_ptr<AVPacket, PacketFree>;

// The packet's data goes back once it has been handed on.
class PacketUse {
 public:
  explicit PacketUse(AVPacket* packet) : packet_(packet) {}
  ~PacketUse() { av_packet_unref(packet_); }
  PacketUse(const PacketUse&) = delete;
  PacketUse& operator=(const PacketUse&) = delete;

 private:
  AVPacket* packet_;
};

}  // namespace platform::ffmpeg
