#include "platform/ffmpeg/audio_file.h"

#include <QtCore/QFile>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <future>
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
  double trimTo = -1;            // after a seek: seconds before which decoded frames are dropped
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
        const size_t before = queuedFrames();
        const bool ok = convert(frame);
        if (ok && trimTo >= 0) trim(before);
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

  // A seek lands on a frame at or before its target: the frames of `frame`
  // (queued after the first `before`) that lie before it are dropped.
  void trim(size_t before) {
    const int64_t pts = frame->best_effort_timestamp;
    if (pts == AV_NOPTS_VALUE) {
      trimTo = -1;
      return;
    }
    const double start = double(pts) * av_q2d(format->streams[stream]->time_base);
    const size_t added = queuedFrames() - before;
    const double early = (trimTo - start) * outRate;
    const size_t drop = early <= 0 ? 0 : std::min(added, size_t(std::llround(early)));
    if (before == 0) queueAt += drop * size_t(outChannels);
    if (drop < added) trimTo = -1;
  }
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

bool AudioReader::seek(double seconds) {
  if (!d_) return false;
  const AVStream* st = d_->format->streams[d_->stream];
  const double to = std::max(0.0, seconds);
  const int64_t target = av_rescale_q(int64_t(to * AV_TIME_BASE), AV_TIME_BASE_Q, st->time_base);
  if (av_seek_frame(d_->format, d_->stream, target, AVSEEK_FLAG_BACKWARD) < 0) return false;
  avcodec_flush_buffers(d_->decoder);
  swr_free(&d_->resampler);
  d_->queue.clear();
  d_->queueAt = 0;
  d_->inputDone = d_->drained = d_->failed = false;
  d_->trimTo = to;
  return true;
}

// ---------------------------------------------------------------- writer

namespace {

// What every encoder of one file is opened with.
struct EncoderSetup {
  const AVCodec* codec = nullptr;
  AVSampleFormat sampleFormat = AV_SAMPLE_FMT_NONE;
  int rate = 0;
  int channels = 0;
  int64_t bitRate = 0;
  bool globalHeader = false;
  bool quick = false;
  bool (*calledOff)() = nullptr;
};

AVCodecContext* openEncoder(const EncoderSetup& setup) {
  AVCodecContext* enc = avcodec_alloc_context3(setup.codec);
  if (!enc) return nullptr;
  enc->sample_fmt = setup.sampleFormat;
  enc->sample_rate = setup.rate;
  defaultLayout(&enc->ch_layout, setup.channels);
  enc->time_base = AVRational{1, setup.rate};
  enc->bit_rate = setup.bitRate;
  if (setup.globalHeader) enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  AVDictionary* options = nullptr;
  // The AAC encoder's quick search for its quantisers: about a third of the
  // CPU of the default one.
  if (setup.quick && setup.codec->id == AV_CODEC_ID_AAC) av_dict_set(&options, "aac_coder", "fast", 0);
  if (avcodec_open2(enc, setup.codec, &options) < 0) avcodec_free_context(&enc);
  av_dict_free(&options);
  return enc;
}

// Frames of input an encoder of a piece codes before the piece's first kept
// frame, so that its rate control and window choice have settled there as a
// single encoder's would have; and after its last, which the last kept frames'
// transforms and the encoder's look-ahead reach into.
constexpr int64_t kLeadFrames = 32;
constexpr int64_t kTailFrames = 4;
constexpr double kPieceSeconds = 30;

// A stretch of the stream coded by an encoder of its own on a worker thread.
// It starts on the single encoder's frame grid and codes some of the stream
// before and after the stretch, so that the packets it keeps join those of
// its neighbours without a seam.
struct Piece {
  int64_t start = 0;             // stream frame of the first input frame
  int64_t keepFrom = INT64_MIN;  // packets kept: from this time stamp…
  int64_t keepTo = INT64_MAX;    // …up to before this one, in stream frames
  int64_t frames = 0;
  std::vector<float> samples;      // interleaved, `frames` frames
  std::vector<AVPacket*> packets;  // kept, time stamps in stream frames
  std::future<bool> done;

  ~Piece() {
    if (done.valid()) done.wait();
    for (AVPacket*& p : packets) av_packet_free(&p);
  }

  bool keep(AVPacket* packet) {
    packet->pts += start;
    packet->dts += start;
    if (packet->pts < keepFrom || packet->pts >= keepTo) {
      av_packet_unref(packet);
      return true;
    }
    AVPacket* kept = av_packet_alloc();
    if (!kept) return false;
    av_packet_move_ref(kept, packet);
    packets.push_back(kept);
    return true;
  }

  bool encode(const EncoderSetup& setup) {
    AVCodecContext* enc = openEncoder(setup);
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    bool ok = enc && frame && packet;
    const int frameSize = ok ? enc->frame_size : 0;
    if (ok) {
      frame->format = enc->sample_fmt;
      frame->sample_rate = enc->sample_rate;
      frame->nb_samples = frameSize;
      ok = av_channel_layout_copy(&frame->ch_layout, &enc->ch_layout) >= 0 &&
           av_frame_get_buffer(frame, 0) >= 0;
    }
    const auto drain = [&] {
      for (;;) {
        const int got = avcodec_receive_packet(enc, packet);
        if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return true;
        if (got < 0 || !keep(packet)) return false;
      }
    };
    for (int64_t at = 0; ok && at < frames; at += frameSize) {
      if (setup.calledOff && setup.calledOff()) {
        ok = false;
        break;
      }
      const int n = int(std::min<int64_t>(frameSize, frames - at));
      ok = av_frame_make_writable(frame) >= 0;
      if (!ok) break;
      frame->nb_samples = n;
      // The encoder takes one plane a channel.
      const int channels = setup.channels;
      const float* src = samples.data() + size_t(at) * size_t(channels);
      for (int c = 0; c < channels; ++c) {
        float* dst = reinterpret_cast<float*>(frame->data[c]);
        for (int f = 0; f < n; ++f) dst[f] = src[size_t(f) * size_t(channels) + size_t(c)];
      }
      frame->pts = at;
      ok = avcodec_send_frame(enc, frame) >= 0 && drain();
    }
    ok = ok && avcodec_send_frame(enc, nullptr) >= 0 && drain();
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&enc);
    return ok;
  }
};

}  // namespace

struct AudioWriter::Impl {
  AVFormatContext* format = nullptr;
  AVCodecContext* encoder = nullptr;  // with pieces: only a pattern for the file's header
  AVStream* stream = nullptr;
  SwrContext* converter = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  EncoderSetup setup;
  int channels = 0;
  int frameSize = 0;
  bool smallLastFrame = false;
  bool finished = false;
  // A write or encode failed: nothing more is taken in or buffered, and
  // finish only closes the file.
  bool failed = false;
  int error = 0;  // the library's code of the first failure, when it gave one
  int64_t pts = 0;
  std::vector<float> pending;  // interleaved frames not yet encoded
  size_t pendingAt = 0;        // first sample of `pending` not yet encoded

  // Coding in pieces: `pending` holds the stream from frame `pendingStart` on.
  int threads = 1;
  int64_t pieceFrames = 0;
  int64_t pendingStart = 0;
  int64_t nextPiece = 0;  // stream frame where the next piece's kept part begins
  std::deque<std::unique_ptr<Piece>> inFlight;
  std::vector<std::vector<float>> spare;  // sample buffers of pieces written out, for reuse

  ~Impl() {
    inFlight.clear();
    if (format && format->pb) avio_closep(&format->pb);
    avformat_free_context(format);
    avcodec_free_context(&encoder);
    swr_free(&converter);
    av_packet_free(&packet);
    av_frame_free(&frame);
  }

  bool inPieces() const { return threads > 1; }

  bool fail(int code) {
    if (!failed) error = code;
    failed = true;
    pending.clear();
    pendingAt = 0;
    return false;
  }

  bool writePacket(AVPacket* p) {
    av_packet_rescale_ts(p, encoder->time_base, stream->time_base);
    p->stream_index = stream->index;
    const int wrote = av_interleaved_write_frame(format, p);
    if (wrote < 0) return fail(format->pb && format->pb->error < 0 ? format->pb->error : wrote);
    return true;
  }

  bool drain() {
    for (;;) {
      const int got = avcodec_receive_packet(encoder, packet);
      if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return true;
      if (got < 0) return fail(got);
      if (!writePacket(packet)) return false;
    }
  }

  // One encoder frame: never more frames than the frame's buffer holds.
  bool encode(const float* samples, int frames) {
    if (failed || frames <= 0 || frames > frameSize) return fail(AVERROR(EINVAL));
    if (const int ret = av_frame_make_writable(frame); ret < 0) return fail(ret);
    frame->nb_samples = frames;
    const uint8_t* in = reinterpret_cast<const uint8_t*>(samples);
    if (swr_convert(converter, frame->data, frames, &in, frames) != frames) return fail(AVERROR(EINVAL));
    frame->pts = pts;
    pts += frames;
    if (const int ret = avcodec_send_frame(encoder, frame); ret < 0) return fail(ret);
    return drain();
  }

  // ---- pieces

  // Hands the stream frames [from, to) to a new piece that keeps the packets
  // stamped [keepFrom, keepTo).
  bool startPiece(int64_t from, int64_t to, int64_t keepFrom, int64_t keepTo) {
    auto piece = std::make_unique<Piece>();
    piece->start = from;
    piece->frames = to - from;
    piece->keepFrom = keepFrom;
    piece->keepTo = keepTo;
    // Buffers go round: fresh memory for every piece costs more than the copy into it.
    if (!spare.empty()) {
      piece->samples = std::move(spare.back());
      spare.pop_back();
    }
    const float* src = pending.data() + size_t(from - pendingStart) * size_t(channels);
    piece->samples.assign(src, src + size_t(piece->frames) * size_t(channels));
    Piece* raw = piece.get();
    const EncoderSetup* pattern = &setup;
    piece->done = std::async(std::launch::async, [raw, pattern] { return raw->encode(*pattern); });
    inFlight.push_back(std::move(piece));
    // Never more pieces waiting than threads at work: the caller slows down
    // to the encoders' pace instead of holding the stream in memory.
    while (inFlight.size() > size_t(threads)) {
      if (!writeOldestPiece()) return false;
    }
    while (!inFlight.empty() &&
           inFlight.front()->done.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
      if (!writeOldestPiece()) return false;
    }
    return true;
  }

  bool writeOldestPiece() {
    std::unique_ptr<Piece> piece = std::move(inFlight.front());
    inFlight.pop_front();
    bool ok = piece->done.get();
    if (!ok && !failed) fail(AVERROR(EINVAL));
    for (AVPacket*& p : piece->packets) {
      // After a failed write the rest is dropped, not written.
      ok = ok && !failed && writePacket(p);
      av_packet_free(&p);
    }
    piece->packets.clear();
    spare.push_back(std::move(piece->samples));
    return ok;
  }

  // Starts every piece whose input is complete and drops what no later piece reads.
  bool startReadyPieces() {
    const int64_t lead = kLeadFrames * frameSize;
    const int64_t tail = kTailFrames * frameSize;
    const int64_t have = pendingStart + int64_t(pending.size()) / channels;
    bool ok = !failed;
    while (ok && nextPiece + pieceFrames + tail <= have) {
      const int64_t from = std::max<int64_t>(0, nextPiece - lead);
      const int64_t end = nextPiece + pieceFrames;
      ok = startPiece(from, end + tail, nextPiece == 0 ? INT64_MIN : nextPiece, end);
      nextPiece = end;
    }
    if (failed) return fail(error);
    const int64_t keepFrom = std::max<int64_t>(0, nextPiece - lead);
    if (keepFrom > pendingStart) {
      pending.erase(pending.begin(), pending.begin() + qsizetype((keepFrom - pendingStart) * channels));
      pendingStart = keepFrom;
    }
    return ok;
  }

  bool finishPieces() {
    const int64_t have = pendingStart + int64_t(pending.size()) / channels;
    bool ok = !failed;
    if (ok && (have > nextPiece || nextPiece == 0)) {
      const int64_t from = std::max<int64_t>(0, nextPiece - kLeadFrames * frameSize);
      ok = startPiece(from, have, nextPiece == 0 ? INT64_MIN : nextPiece, INT64_MAX);
    }
    while (ok && !inFlight.empty()) ok = writeOldestPiece();
    inFlight.clear();
    pending.clear();
    return ok && !failed;
  }
};

AudioWriter::AudioWriter() = default;
AudioWriter::~AudioWriter() = default;

void AudioWriter::setThreads(int threads, qint64 pieceFrames) {
  threads_ = std::max(1, threads);
  pieceFrames_ = std::max<qint64>(0, pieceFrames);
}

void AudioWriter::setQuick(bool quick) {
  quick_ = quick;
}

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

  EncoderSetup& setup = d_->setup;
  setup.codec = codec;
  setup.sampleFormat = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
  setup.rate = rate;
  setup.channels = channels;
  if (codecId == AV_CODEC_ID_AAC) setup.bitRate = bitRate > 0 ? bitRate : (channels == 1 ? 128000 : 192000);
  setup.globalHeader = d_->format->oformat->flags & AVFMT_GLOBALHEADER;
  setup.quick = quick_;
  setup.calledOff = calledOff_;
  AVCodecContext* enc = d_->encoder = openEncoder(setup);
  d_->packet = av_packet_alloc();
  d_->frame = av_frame_alloc();
  if (!enc || !d_->packet || !d_->frame) {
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
  // Pieces only where each piece's encoder is independent of the others and
  // the encoder takes planar float: the AAC encoder into an MPEG-4 file.
  if (kind == AudioFormat::M4a && threads_ > 1 && enc->frame_size > 0 &&
      setup.sampleFormat == AV_SAMPLE_FMT_FLTP) {
    d_->threads = threads_;
    const int64_t wanted = pieceFrames_ > 0 ? pieceFrames_ : int64_t(kPieceSeconds * rate);
    d_->pieceFrames = std::max<int64_t>(1, (wanted + d_->frameSize - 1) / d_->frameSize) * d_->frameSize;
  }

  AVFrame* frame = d_->frame;
  frame->format = enc->sample_fmt;
  frame->sample_rate = rate;
  frame->nb_samples = d_->frameSize;
  if (av_channel_layout_copy(&frame->ch_layout, &enc->ch_layout) < 0 || av_frame_get_buffer(frame, 0) < 0 ||
      swr_alloc_set_opts2(&d_->converter, &enc->ch_layout, enc->sample_fmt, rate, &enc->ch_layout,
                          AV_SAMPLE_FMT_FLT, rate, 0, nullptr) < 0 ||
      swr_init(d_->converter) < 0 || avio_open(&d_->format->pb, file.constData(), AVIO_FLAG_WRITE) < 0 ||
      avformat_write_header(d_->format, nullptr) < 0) {
    d_.reset();
    return false;
  }
  return true;
}

bool AudioWriter::write(const float* interleaved, qint64 frames) {
  if (!d_ || d_->finished || d_->failed || frames < 0) return false;
  Impl& d = *d_;
  const int ch = d.channels;
  d.pending.insert(d.pending.end(), interleaved, interleaved + frames * ch);
  if (d.inPieces()) return d.startReadyPieces();
  const size_t frameSamples = size_t(d.frameSize) * size_t(ch);
  // Whole frames only; what is left is less than a frame. A failure drops
  // everything pending, so nothing piles up behind a full disk.
  while (d.pending.size() - d.pendingAt >= frameSamples) {
    if (!d.encode(d.pending.data() + d.pendingAt, d.frameSize)) return false;
    d.pendingAt += frameSamples;
  }
  // Moved down only now and then, so that many small writes cost no more than a few large ones.
  if (d.pendingAt > 0 && (d.pendingAt * 2 >= d.pending.size() || d.pendingAt >= (size_t(1) << 16))) {
    d.pending.erase(d.pending.begin(), d.pending.begin() + qsizetype(d.pendingAt));
    d.pendingAt = 0;
  }
  return true;
}

bool AudioWriter::flush() {
  if (!d_ || d_->finished || d_->failed || !d_->format->pb) return false;
  avio_flush(d_->format->pb);
  if (d_->format->pb->error < 0) return d_->fail(d_->format->pb->error);
  return true;
}

bool AudioWriter::finish() {
  if (!d_ || d_->finished) return false;
  Impl& d = *d_;
  d.finished = true;
  bool ok = !d.failed;
  if (d.inPieces()) {
    // Waits for the pieces under way even after a failure: they read its buffers.
    ok = d.finishPieces() && ok;
  } else if (ok) {
    const size_t frameSamples = size_t(d.frameSize) * size_t(d.channels);
    // Less than a frame is left; coded in frames all the same, so the last
    // never holds more than its buffer.
    while (ok && d.pending.size() > d.pendingAt) {
      const size_t left = d.pending.size() - d.pendingAt;
      int frames = int(std::min(left, frameSamples) / size_t(d.channels));
      if (frames < d.frameSize && !d.smallLastFrame) {
        d.pending.resize(d.pendingAt + frameSamples, 0.0f);
        frames = d.frameSize;
      }
      ok = d.encode(d.pending.data() + d.pendingAt, frames);
      d.pendingAt += size_t(frames) * size_t(d.channels);
    }
    d.pending.clear();
    d.pendingAt = 0;
    if (ok) {
      const int sent = avcodec_send_frame(d.encoder, nullptr);
      ok = sent >= 0 ? d.drain() : d.fail(sent);
    }
  }
  // After a failure the file is only closed: what reached the disk stays as
  // it is, and a muxer that lost its writes is asked for nothing more.
  if (ok) {
    const int trailer = av_write_trailer(d.format);
    if (trailer < 0) ok = d.fail(d.format->pb && d.format->pb->error < 0 ? d.format->pb->error : trailer);
  }
  const int closed = avio_closep(&d.format->pb);
  if (closed < 0 && ok) ok = d.fail(closed);
  return ok;
}

bool AudioWriter::failed() const {
  return d_ && d_->failed;
}

bool AudioWriter::diskFull() const {
  if (!d_ || !d_->failed) return false;
  const int e = d_->error;
  return e == AVERROR(ENOSPC) || e == AVERROR(EFBIG) || e == AVERROR(EDQUOT);
}

}  // namespace nork::ffmpeg
