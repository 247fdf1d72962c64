#include "platform/ffmpeg/audio_file.h"

#include <QtCore/QFile>
#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace nork::ffmpeg {

namespace {

// Failures are reported through results; the libraries' own chatter would only
// fill the terminal.
void quietLibraries() {
  static std::once_flag once;
  std::call_once(once, [] { av_log_set_level(AV_LOG_FATAL); });
}

QByteArray nativePath(const QString& path) {
  return QFile::encodeName(path);
}

void defaultLayout(AVChannelLayout* layout, int channels) {
  av_channel_layout_uninit(layout);
  av_channel_layout_default(layout, channels);
}

}  // namespace

// ---------------------------------------------------------------- reader

struct AudioReader::Impl {
  AVFormatContext* format = nullptr;
  AVCodecContext* decoder = nullptr;
  SwrContext* resampler = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  int stream = -1;
  int outRate = 0;
  int outChannels = 0;
  bool inputDone = false;
  bool drained = false;
  bool failed = false;
  std::vector<float> converted;  // resampler output, source channel count
  std::vector<float> queue;      // ready frames, output channel count
  size_t queueAt = 0;            // first unread sample in `queue`

  ~Impl() {
    swr_free(&resampler);
    avcodec_free_context(&decoder);
    avformat_close_input(&format);
    av_packet_free(&packet);
    av_frame_free(&frame);
  }

  int inChannels() const { return decoder->ch_layout.nb_channels; }

  bool startResampler() {
    AVChannelLayout layout{};
    if (av_channel_layout_copy(&layout, &decoder->ch_layout) < 0) return false;
    // Keep the source's channels here; the mapping to the output count is ours.
    const int ret = swr_alloc_set_opts2(&resampler, &layout, AV_SAMPLE_FMT_FLT, outRate, &layout,
                                        decoder->sample_fmt, decoder->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&layout);
    return ret >= 0 && swr_init(resampler) >= 0;
  }

  // Runs one frame (or the resampler's tail when `source` is null) into the queue.
  bool convert(const AVFrame* source) {
    const int inFrames = source ? source->nb_samples : 0;
    const int room = swr_get_out_samples(resampler, inFrames);
    if (room < 0) return false;
    if (room == 0) return true;
    const int in = inChannels();
    converted.resize(size_t(room) * size_t(in));
    uint8_t* out = reinterpret_cast<uint8_t*>(converted.data());
    const int made =
        swr_convert(resampler, &out, room,
                    source ? const_cast<const uint8_t**>(source->extended_data) : nullptr, inFrames);
    if (made < 0) return false;
    if (queueAt > 0 && queueAt * 2 >= queue.size()) {
      queue.erase(queue.begin(), queue.begin() + qsizetype(queueAt));
      queueAt = 0;
    }
    const int outCh = outChannels;
    const size_t base = queue.size();
    queue.resize(base + size_t(made) * size_t(outCh));
    float* dst = queue.data() + base;
    const float* src = converted.data();
    for (int f = 0; f < made; ++f, src += in, dst += outCh) {
      if (outCh == in) {
        std::copy(src, src + in, dst);
      } else if (outCh == 1) {
        float sum = 0;
        for (int c = 0; c < in; ++c) sum += src[c];
        dst[0] = sum / float(in);
      } else if (in == 1) {
        std::fill(dst, dst + outCh, src[0]);
      } else {
        for (int c = 0; c < outCh; ++c) dst[c] = c < in ? src[c] : 0.0f;
      }
    }
    return true;
  }

  // Decodes until the queue grows; false at the end of the stream or on error.
  bool pump() {
    if (failed || drained) return false;
    if (!resampler && !startResampler()) {
      failed = true;
      return false;
    }
    for (;;) {
      const int got = avcodec_receive_frame(decoder, frame);
      if (got == 0) {
        const bool ok = convert(frame);
        av_frame_unref(frame);
        if (!ok) failed = true;
        return ok;
      }
      if (got == AVERROR_EOF) {
        drained = true;
        if (!convert(nullptr)) failed = true;
        return !failed;
      }
      // A damaged frame (the cut end of a file whose writer was killed) is
      // dropped like one the parser already refused.
      if (got == AVERROR_INVALIDDATA) continue;
      if (got != AVERROR(EAGAIN)) {
        failed = true;
        return false;
      }
      const int read = av_read_frame(format, packet);
      if (read == AVERROR_EOF) {
        inputDone = true;
        avcodec_send_packet(decoder, nullptr);
        continue;
      }
      if (read < 0) {
        failed = true;
        return false;
      }
      if (packet->stream_index == stream) {
        const int sent = avcodec_send_packet(decoder, packet);
        // A damaged frame is dropped as players do; anything else is a real failure.
        if (sent < 0 && sent != AVERROR_INVALIDDATA && sent != AVERROR(EAGAIN)) {
          av_packet_unref(packet);
          failed = true;
          return false;
        }
      }
      av_packet_unref(packet);
    }
  }

  size_t queuedFrames() const { return (queue.size() - queueAt) / size_t(outChannels); }
};

AudioReader::AudioReader() = default;
AudioReader::~AudioReader() = default;

bool AudioReader::open(const QString& path) {
  quietLibraries();
  d_ = std::make_unique<Impl>();
  if (avformat_open_input(&d_->format, nativePath(path).constData(), nullptr, nullptr) < 0 ||
      avformat_find_stream_info(d_->format, nullptr) < 0) {
    d_.reset();
    return false;
  }
  const AVCodec* codec = nullptr;
  d_->stream = av_find_best_stream(d_->format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
  if (d_->stream < 0 || !codec) {
    d_.reset();
    return false;
  }
  d_->decoder = avcodec_alloc_context3(codec);
  if (!d_->decoder ||
      avcodec_parameters_to_context(d_->decoder, d_->format->streams[d_->stream]->codecpar) < 0 ||
      avcodec_open2(d_->decoder, codec, nullptr) < 0 || d_->decoder->sample_rate <= 0 ||
      d_->decoder->ch_layout.nb_channels <= 0) {
    d_.reset();
    return false;
  }
  if (d_->decoder->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
    defaultLayout(&d_->decoder->ch_layout, d_->decoder->ch_layout.nb_channels);
  d_->packet = av_packet_alloc();
  d_->frame = av_frame_alloc();
  d_->outRate = d_->decoder->sample_rate;
  d_->outChannels = d_->decoder->ch_layout.nb_channels;
  if (!d_->packet || !d_->frame) {
    d_.reset();
    return false;
  }
  return true;
}

int AudioReader::sourceRate() const {
  return d_ ? d_->decoder->sample_rate : 0;
}
int AudioReader::sourceChannels() const {
  return d_ ? d_->inChannels() : 0;
}
QString AudioReader::codecName() const {
  return d_ ? QString::fromLatin1(avcodec_get_name(d_->decoder->codec_id)) : QString();
}

void AudioReader::setOutput(int rate, int channels) {
  if (!d_ || d_->resampler) return;
  if (rate > 0) d_->outRate = rate;
  if (channels > 0) d_->outChannels = channels;
}

int AudioReader::rate() const {
  return d_ ? d_->outRate : 0;
}
int AudioReader::channels() const {
  return d_ ? d_->outChannels : 0;
}

qint64 AudioReader::read(float* interleaved, qint64 frames) {
  if (!d_) return -1;
  while (d_->queuedFrames() < size_t(frames) && d_->pump()) {
  }
  if (d_->failed) return -1;
  const qint64 n = std::min<qint64>(frames, qint64(d_->queuedFrames()));
  const size_t samples = size_t(n) * size_t(d_->outChannels);
  if (interleaved) std::memcpy(interleaved, d_->queue.data() + d_->queueAt, samples * sizeof(float));
  d_->queueAt += samples;
  return n;
}

qint64 AudioReader::skip(qint64 frames) {
  qint64 done = 0;
  while (done < frames) {
    const qint64 n = read(nullptr, std::min<qint64>(frames - done, 1 << 16));
    if (n < 0) return -1;
    if (n == 0) break;
    done += n;
  }
  return done;
}

// ---------------------------------------------------------------- writer

struct AudioWriter::Impl {
  AVFormatContext* format = nullptr;
  AVCodecContext* encoder = nullptr;
  AVStream* stream = nullptr;
  SwrContext* converter = nullptr;
  AVPacket* packet = nullptr;
  int channels = 0;
  int frameSize = 0;
  bool smallLastFrame = false;
  bool headerWritten = false;
  bool finished = false;
  int64_t pts = 0;
  std::vector<float> pending;  // interleaved frames not yet encoded

  ~Impl() {
    if (format && format->pb) avio_closep(&format->pb);
    avformat_free_context(format);
    avcodec_free_context(&encoder);
    swr_free(&converter);
    av_packet_free(&packet);
  }

  bool drain() {
    for (;;) {
      const int got = avcodec_receive_packet(encoder, packet);
      if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return true;
      if (got < 0) return false;
      av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
      packet->stream_index = stream->index;
      if (av_interleaved_write_frame(format, packet) < 0) return false;
    }
  }

  bool encode(const float* samples, int frames) {
    AVFrame* frame = av_frame_alloc();
    if (!frame) return false;
    frame->format = encoder->sample_fmt;
    frame->sample_rate = encoder->sample_rate;
    frame->nb_samples = frames;
    bool ok = av_channel_layout_copy(&frame->ch_layout, &encoder->ch_layout) >= 0 &&
              av_frame_get_buffer(frame, 0) >= 0;
    if (ok) {
      const uint8_t* in = reinterpret_cast<const uint8_t*>(samples);
      ok = swr_convert(converter, frame->data, frames, &in, frames) == frames;
    }
    if (ok) {
      frame->pts = pts;
      pts += frames;
      ok = avcodec_send_frame(encoder, frame) >= 0 && drain();
    }
    av_frame_free(&frame);
    return ok;
  }
};

AudioWriter::AudioWriter() = default;
AudioWriter::~AudioWriter() = default;

bool AudioWriter::open(const QString& path, AudioFormat kind, int rate, int channels, int bitRate) {
  quietLibraries();
  d_ = std::make_unique<Impl>();
  const char* muxer = "ipod";
  AVCodecID codecId = AV_CODEC_ID_AAC;
  switch (kind) {
    case AudioFormat::M4a:
      break;
    case AudioFormat::Adts:
      muxer = "adts";
      break;
    case AudioFormat::Wav16:
      muxer = "wav", codecId = AV_CODEC_ID_PCM_S16LE;
      break;
    case AudioFormat::Caf16:
      muxer = "caf", codecId = AV_CODEC_ID_PCM_S16LE;
      break;
  }
  const QByteArray file = nativePath(path);
  const AVCodec* codec =
      codecId == AV_CODEC_ID_AAC ? avcodec_find_encoder_by_name("aac") : avcodec_find_encoder(codecId);
  if (!codec || rate <= 0 || channels <= 0 ||
      avformat_alloc_output_context2(&d_->format, nullptr, muxer, file.constData()) < 0) {
    d_.reset();
    return false;
  }
  // No encoder name or time stamp in the header: the same audio gives the same file.
  if (kind == AudioFormat::Wav16) d_->format->flags |= AVFMT_FLAG_BITEXACT;

  AVCodecContext* enc = d_->encoder = avcodec_alloc_context3(codec);
  d_->packet = av_packet_alloc();
  if (!enc || !d_->packet) {
    d_.reset();
    return false;
  }
  enc->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
  enc->sample_rate = rate;
  defaultLayout(&enc->ch_layout, channels);
  enc->time_base = AVRational{1, rate};
  if (codecId == AV_CODEC_ID_AAC) enc->bit_rate = bitRate > 0 ? bitRate : (channels == 1 ? 128000 : 192000);
  if (d_->format->oformat->flags & AVFMT_GLOBALHEADER) enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (avcodec_open2(enc, codec, nullptr) < 0) {
    d_.reset();
    return false;
  }
  d_->stream = avformat_new_stream(d_->format, nullptr);
  if (!d_->stream || avcodec_parameters_from_context(d_->stream->codecpar, enc) < 0) {
    d_.reset();
    return false;
  }
  d_->stream->time_base = enc->time_base;
  d_->channels = channels;
  d_->frameSize = enc->frame_size > 0 ? enc->frame_size : 4096;
  d_->smallLastFrame =
      enc->frame_size <= 0 ||
      (codec->capabilities & (AV_CODEC_CAP_SMALL_LAST_FRAME | AV_CODEC_CAP_VARIABLE_FRAME_SIZE));

  if (swr_alloc_set_opts2(&d_->converter, &enc->ch_layout, enc->sample_fmt, rate, &enc->ch_layout,
                          AV_SAMPLE_FMT_FLT, rate, 0, nullptr) < 0 ||
      swr_init(d_->converter) < 0 || avio_open(&d_->format->pb, file.constData(), AVIO_FLAG_WRITE) < 0 ||
      avformat_write_header(d_->format, nullptr) < 0) {
    d_.reset();
    return false;
  }
  d_->headerWritten = true;
  return true;
}

bool AudioWriter::write(const float* interleaved, qint64 frames) {
  if (!d_ || d_->finished || frames < 0) return false;
  const int ch = d_->channels;
  d_->pending.insert(d_->pending.end(), interleaved, interleaved + frames * ch);
  const size_t frameSamples = size_t(d_->frameSize) * size_t(ch);
  size_t at = 0;
  bool ok = true;
  while (ok && d_->pending.size() - at >= frameSamples) {
    ok = d_->encode(d_->pending.data() + at, d_->frameSize);
    at += frameSamples;
  }
  d_->pending.erase(d_->pending.begin(), d_->pending.begin() + qsizetype(at));
  return ok;
}

bool AudioWriter::flush() {
  if (!d_ || d_->finished || !d_->format->pb) return false;
  avio_flush(d_->format->pb);
  return d_->format->pb->error == 0;
}

bool AudioWriter::finish() {
  if (!d_ || d_->finished) return false;
  d_->finished = true;
  bool ok = true;
  if (!d_->pending.empty()) {
    int frames = int(d_->pending.size() / size_t(d_->channels));
    if (!d_->smallLastFrame) {
      d_->pending.resize(size_t(d_->frameSize) * size_t(d_->channels), 0.0f);
      frames = d_->frameSize;
    }
    ok = d_->encode(d_->pending.data(), frames);
    d_->pending.clear();
  }
  ok = ok && avcodec_send_frame(d_->encoder, nullptr) >= 0 && d_->drain();
  ok = ok && av_write_trailer(d_->format) >= 0;
  const bool closed = avio_closep(&d_->format->pb) >= 0;
  return ok && closed;
}

}  // namespace nork::ffmpeg
