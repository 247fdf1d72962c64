/*
 * Opens a file with FFmpeg, picks an audio stream, takes its length from the stream or else the
 * container, and returns that only once a frame decodes. Probe owns what the steps allocate, so
 * each early return frees it.
 */
#include "platform/ffmpeg/audio_probe.h"

#include <QtCore/QFile>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

namespace nork::ffmpeg {

namespace {

struct Probe {
  AVFormatContext* format = nullptr;
  AVCodecContext* decoder = nullptr;
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  ~Probe() {
    avcodec_free_context(&decoder);
    avformat_close_input(&format);
    av_packet_free(&packet);
    av_frame_free(&frame);
  }
};

// A damaged header can still open; a decoded frame is what proves the audio.
bool decodesAFrame(Probe& p, int stream) {
  // Packets of other streams count too, so a file with video may get fewer than 64 audio packets
  // tried.
  constexpr int packetLimit = 64;
  for (int read = 0; read < packetLimit && av_read_frame(p.format, p.packet) >= 0; ++read) {
    const bool ours = p.packet->stream_index == stream;
    const int sent = ours ? avcodec_send_packet(p.decoder, p.packet) : -1;
    av_packet_unref(p.packet);
    if (!ours || sent < 0) continue;
    // A decoder that needs more input gives an error here, and the loop goes on to the next
    // packet.
    if (avcodec_receive_frame(p.decoder, p.frame) >= 0) return p.frame->nb_samples > 0;
  }
  return false;
}

}  // namespace

std::optional<double> probeDuration(const QString& path) {
  // The level is global to the process and stays set after the probe.
  av_log_set_level(AV_LOG_FATAL);
  Probe p;
  if (!p.packet || !p.frame) return std::nullopt;
  const QByteArray native = QFile::encodeName(path);
  if (avformat_open_input(&p.format, native.constData(), nullptr, nullptr) < 0) return std::nullopt;
  if (avformat_find_stream_info(p.format, nullptr) < 0) return std::nullopt;
  const AVCodec* codec = nullptr;
  const int stream = av_find_best_stream(p.format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
  if (stream < 0 || !codec) return std::nullopt;
  p.decoder = avcodec_alloc_context3(codec);
  if (!p.decoder || avcodec_parameters_to_context(p.decoder, p.format->streams[stream]->codecpar) < 0 ||
      avcodec_open2(p.decoder, codec, nullptr) < 0)
    return std::nullopt;

  const AVStream* s = p.format->streams[stream];
  // 441000 ticks of 1/44100 s make 10 seconds. With no duration known the result stays 0, which
  // still means the audio decodes, unlike nullopt.
  double seconds = 0;
  if (s->duration > 0 && s->duration != AV_NOPTS_VALUE)
    seconds = double(s->duration) * av_q2d(s->time_base);
  else if (p.format->duration > 0)
    seconds = double(p.format->duration) / AV_TIME_BASE;
  if (!decodesAFrame(p, stream)) return std::nullopt;
  return seconds;
}

}  // namespace nork::ffmpeg
