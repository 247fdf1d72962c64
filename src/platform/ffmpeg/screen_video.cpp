#include "platform/screen_video.h"

#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>
#include <sys/uio.h>
#include <unistd.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>
#include <xcb/xfixes.h>
#include <QtCore/QFile>
#include <QtCore/QScopeGuard>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include "platform/pulse/pulse_capture.h"

namespace nork {

namespace {

// BT.601 in the video range, in integers; each run vectorizes.
[[gnu::always_inline]] inline void lumaRow(const uint32_t* pixels, uint8_t* luma, int width) {
  for (int x = 0; x < width; ++x) {
    const uint32_t p = pixels[x];
    const int r = int((p >> 16) & 255), g = int((p >> 8) & 255), b = int(p & 255);
    luma[x] = uint8_t(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16);
  }
}

// The colour of each square of four pixels, from the sum of the four.
[[gnu::always_inline]] inline void chromaRow(const uint32_t* top, const uint32_t* bottom, uint8_t* u,
                                             uint8_t* v, int half) {
  for (int x = 0; x < half; ++x) {
    const uint32_t p0 = top[2 * x], p1 = top[2 * x + 1], p2 = bottom[2 * x], p3 = bottom[2 * x + 1];
    const int r =
        int((p0 >> 16) & 255) + int((p1 >> 16) & 255) + int((p2 >> 16) & 255) + int((p3 >> 16) & 255);
    const int g = int((p0 >> 8) & 255) + int((p1 >> 8) & 255) + int((p2 >> 8) & 255) + int((p3 >> 8) & 255);
    const int b = int(p0 & 255) + int(p1 & 255) + int(p2 & 255) + int(p3 & 255);
    u[x] = uint8_t(((-38 * r - 74 * g + 112 * b + 512) >> 10) + 128);
    v[x] = uint8_t(((112 * r - 94 * g - 18 * b + 512) >> 10) + 128);
  }
}

// A copy for processors with AVX2 and one for the rest, chosen at load time.
__attribute__((target_clones("avx2", "default"))) void toI420(const uint8_t* bgr0, int stride, QSize size,
                                                              uint8_t* const planes[3],
                                                              const int strides[3]) {
  for (int y = 0; y + 1 < size.height(); y += 2) {
    const auto* top = reinterpret_cast<const uint32_t*>(bgr0 + size_t(y) * size_t(stride));
    const auto* bottom = reinterpret_cast<const uint32_t*>(bgr0 + size_t(y + 1) * size_t(stride));
    lumaRow(top, planes[0] + size_t(y) * size_t(strides[0]), size.width());
    lumaRow(bottom, planes[0] + size_t(y + 1) * size_t(strides[0]), size.width());
    chromaRow(top, bottom, planes[1] + size_t(y / 2) * size_t(strides[1]),
              planes[2] + size_t(y / 2) * size_t(strides[2]), size.width() / 2);
  }
}

}  // namespace

namespace {

constexpr int kRate = 48000;
constexpr int kChannels = 2;
// Sound the server delivered ahead of the picture's clock beyond this is dropped,
// so a stalled track cannot push the sound out of step.
constexpr size_t kMaxBacklog = kRate * kChannels;

struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

QString avError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return QString::fromLocal8Bit(text);
}

// The three Composite requests a window video needs, sent by hand: the
// extension's own xcb library is not part of the build.
xcb_extension_t compositeId = {"Composite", 0};

unsigned compositeRequest(xcb_connection_t* c, uint8_t minor, bool isVoid, const void* body, size_t size) {
  const xcb_protocol_request_t request = {1, &compositeId, minor, uint8_t(isVoid)};
  iovec parts[3];
  parts[2].iov_base = const_cast<void*>(body);
  parts[2].iov_len = size;
  return xcb_send_request(c, XCB_REQUEST_CHECKED, parts + 2, &request);
}

// Version 0.2 and later name a window's pixmap; false without the extension.
bool compositeReady(xcb_connection_t* c) {
  const xcb_query_extension_reply_t* present = xcb_get_extension_data(c, &compositeId);
  if (!present || !present->present) return false;
  struct {
    uint8_t major, minor;
    uint16_t length;
    uint32_t clientMajor, clientMinor;
  } query = {0, 0, 0, 0, 4};
  xcb_generic_error_t* error = nullptr;
  const unsigned seq = compositeRequest(c, 0, false, &query, sizeof query);
  struct VersionReply {
    uint8_t type, pad;
    uint16_t sequence;
    uint32_t length, major, minor;
  };
  Reply<VersionReply> version(static_cast<VersionReply*>(xcb_wait_for_reply(c, seq, &error)));
  std::free(error);
  return version && (version->major > 0 || version->minor >= 2);
}

struct WindowRequest {
  uint8_t major, minor;
  uint16_t length;
  uint32_t window;
  uint32_t second;  // the update mode of a redirect, the pixmap of a name
};

// The server keeps the window's contents in a pixmap of its own while the
// window still shows on the screen as before.
bool redirectWindow(xcb_connection_t* c, xcb_window_t w) {
  const WindowRequest body = {0, 0, 0, w, 0 /* automatic */};
  Reply<xcb_generic_error_t> refused(
      xcb_request_check(c, xcb_void_cookie_t{compositeRequest(c, 1, true, &body, sizeof body)}));
  return !refused;
}

// The pixmap holding the window's contents now; 0 when it is not mapped.
xcb_pixmap_t nameWindowPixmap(xcb_connection_t* c, xcb_window_t w) {
  const xcb_pixmap_t pixmap = xcb_generate_id(c);
  const WindowRequest body = {0, 6, 0, w, pixmap};
  Reply<xcb_generic_error_t> refused(
      xcb_request_check(c, xcb_void_cookie_t{compositeRequest(c, 6, true, &body, sizeof body)}));
  return refused ? 0 : pixmap;
}

// One source's samples, filled on the capture thread, drained by the worker.
struct SoundQueue {
  std::mutex lock;
  std::deque<float> samples;

  void push(const float* in, qint64 frames) {
    std::lock_guard guard(lock);
    samples.insert(samples.end(), in, in + frames * kChannels);
    while (samples.size() > kMaxBacklog) samples.pop_front();
  }
  // Adds up to `count` samples into `out`; what is missing stays silent.
  void mixInto(float* out, size_t count) {
    std::lock_guard guard(lock);
    const size_t have = std::min(count, samples.size());
    for (size_t i = 0; i < have; ++i) out[i] += samples[i];
    samples.erase(samples.begin(), samples.begin() + have);
  }
};

}  // namespace

struct ScreenVideo::Impl {
  // Set before the worker starts, read-only afterwards.
  xcb_connection_t* x = nullptr;
  xcb_window_t root = 0;
  bool cursor = false;
  // Memory shared with the X server, which writes each picture straight into
  // it; none when the server cannot share it (a display on another machine):
  // the pixels then travel through the connection. A busy server may still
  // be writing the pictures of the next ticks while one is converted, and the
  // picture before it is kept to compare with.
  struct Shared {
    xcb_shm_seg_t seg = 0;
    uint8_t* pixels = nullptr;
  };
  static constexpr int kPieces = 4;
  Shared shared[kPieces];
  bool pieceBusy[kPieces] = {};  // under shotsLock
  int previousPiece = -1;        // the picture before, on the encoder's side
  bool sharing() const { return shared[kPieces - 1].pixels; }
  // A tick's picture asked of the server and waiting for the encoder, with
  // the sound due by then.
  struct Shot {
    qint64 pts = 0;
    qint64 soundUntil = 0;
    int piece = -1;  // the shared piece the server writes the screen into
    bool asked = false;
    xcb_shm_get_image_cookie_t shm{};
    xcb_get_image_cookie_t image{};
    xcb_xfixes_get_cursor_image_cookie_t pointer{};
    // Where a window read off the screen is, asked right after the grab.
    xcb_translate_coordinates_cookie_t where{};
  };
  // How often a window read off the screen is grabbed again when it moved
  // away before the grab; after that the last picture is shown again.
  static constexpr int kFollowTries = 3;
  QRect area;
  QSize out;
  // A window video: the window, and its contents' pixmap while the server
  // keeps one for it (renamed when the window changes size).
  xcb_window_t target = 0;
  bool contents = false;
  xcb_pixmap_t pixmap = 0;
  QSize pixmapSize;
  std::vector<uint8_t> canvas;  // the window's picture at the video's size
  AVFormatContext* format = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* sound = nullptr;
  AVStream* videoStream = nullptr;
  AVStream* soundStream = nullptr;
  AVFrame* chunk = nullptr;
  AVPacket* packet = nullptr;
  bool headerWritten = false;

  pulse::Capture mic;
  pulse::Capture system;
  SoundQueue micQueue;
  SoundQueue systemQueue;
  std::vector<float> mixed;
  qint64 soundWritten = 0;  // sample frames

  std::thread worker;
  std::atomic<bool> stopping{false};
  std::atomic<bool> running{false};
  std::atomic<bool> broken{false};
  std::atomic<bool> unreadable{false};
  std::atomic<qint64> frames{0};
  std::atomic<qint64> dropped{0};
  std::atomic<qint64> longestGap{0};
  // Seconds the encoder spends on a picture, smoothed from 0: the first
  // picture also pays for the encoder's setup, which is not its pace.
  std::atomic<double> encodeCost{0};
  mutable std::mutex failureLock;
  QString failure;

  ~Impl() { release(); }

  bool writeFailed = false;  // the worker's own: the file took no more

  void fail(const QString& what) {
    std::lock_guard guard(failureLock);
    if (failure.isEmpty()) failure = what;
  }

  void release() {
    mic.close();
    system.close();
    if (format) {
      if (!(format->oformat->flags & AVFMT_NOFILE) && format->pb) avio_closep(&format->pb);
      avformat_free_context(format);
      format = nullptr;
    }
    avcodec_free_context(&video);
    avcodec_free_context(&sound);
    av_frame_free(&chunk);
    for (AVFrame*& spare : spareFrames) av_frame_free(&spare);
    spareFrames.clear();
    av_packet_free(&packet);
    if (pixmap && x) xcb_free_pixmap(x, pixmap);
    pixmap = 0;
    lastPicture = nullptr;
    for (Shared& piece : shared) {
      if (!piece.pixels) continue;
      if (x) xcb_shm_detach(x, piece.seg);
      shmdt(piece.pixels);
      piece = {};
    }
    if (x) xcb_disconnect(x);
    x = nullptr;
  }

  bool openX(const QString& display, const QRect& wanted, xcb_window_t window, bool covered, QString* error) {
    const QByteArray name = display.toLocal8Bit();
    x = xcb_connect(display.isEmpty() ? nullptr : name.constData(), nullptr);
    if (!x || xcb_connection_has_error(x)) {
      *error = QStringLiteral("Немає доступу до екрана X11");
      return false;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
    root = screen->root;
    const QRect whole(0, 0, screen->width_in_pixels, screen->height_in_pixels);
    target = window;
    contents = target && !covered && compositeReady(x) && redirectWindow(x, target);
    // The window's own contents are whole even where it leaves the screen.
    area = contents ? wanted : wanted.isEmpty() ? whole : wanted.intersected(whole);
    out = evenSize(area.size());
    if (contents) canvas.assign(size_t(out.width()) * size_t(out.height()) * 4, 0);
    if (out.width() < 2 || out.height() < 2) {
      *error = QStringLiteral("Область запису порожня");
      return false;
    }
    area.setSize(out);
    Reply<xcb_xfixes_query_version_reply_t> version(
        xcb_xfixes_query_version_reply(x, xcb_xfixes_query_version(x, 4, 0), nullptr));
    cursor = version && version->major_version >= 1;
    openShared();
    return true;
  }

  void openShared() {
    // Asking a server without the extension would close the connection.
    const xcb_query_extension_reply_t* shm = xcb_get_extension_data(x, &xcb_shm_id);
    if (!shm || !shm->present) return;
    Reply<xcb_shm_query_version_reply_t> version(
        xcb_shm_query_version_reply(x, xcb_shm_query_version(x), nullptr));
    if (!version) return;
    for (Shared& piece : shared)
      if (!(piece = attachShared()).pixels) return;
  }

  // A piece of memory the size of a picture, shared with the server; none
  // when it will not take it.
  Shared attachShared() {
    const int id = shmget(IPC_PRIVATE, size_t(out.width()) * size_t(out.height()) * 4, IPC_CREAT | 0600);
    if (id < 0) return {};
    void* at = shmat(id, nullptr, 0);
    const xcb_shm_seg_t seg = xcb_generate_id(x);
    Reply<xcb_generic_error_t> refused(at == reinterpret_cast<void*>(-1)
                                           ? nullptr
                                           : xcb_request_check(x, xcb_shm_attach_checked(x, seg, id, 0)));
    // Marked for removal at once: the memory goes when both sides let go of
    // it, also when the program ends without a word.
    shmctl(id, IPC_RMID, nullptr);
    if (at == reinterpret_cast<void*>(-1)) return {};
    if (refused) {
      shmdt(at);
      return {};
    }
    return {seg, static_cast<uint8_t*>(at)};
  }

  bool openCodecs(const QString& file, QString* error) {
    const QByteArray path = QFile::encodeName(file);
    int ret = avformat_alloc_output_context2(&format, nullptr, "mp4", path.constData());
    if (ret < 0) return setError(error, ret);

    const AVCodec* h264 = avcodec_find_encoder_by_name("libx264");
    if (!h264) h264 = avcodec_find_encoder(AV_CODEC_ID_H264);
    const AVCodec* aac = avcodec_find_encoder_by_name("aac");
    if (!h264 || !aac) {
      *error = QStringLiteral("Немає кодека H.264 або AAC");
      return false;
    }
    video = avcodec_alloc_context3(h264);
    video->width = out.width();
    video->height = out.height();
    video->pix_fmt = AV_PIX_FMT_YUV420P;
    video->time_base = AVRational{1, fps};
    video->framerate = AVRational{fps, 1};
    video->gop_size = fps * 2;
    // The encoder's own threads, as ffmpeg's tool takes them: one thread
    // falls behind a moving full-HD screen and drops whole runs of pictures.
    video->thread_count = 0;
    // No reordered pictures: each one reaches the file's next fragment as it
    // comes, a killed program loses none still held back, and a scrolling
    // screen costs about half the encoder's time.
    video->max_b_frames = 0;
    if (format->oformat->flags & AVFMT_GLOBALHEADER) video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "preset", "veryfast", 0);
    av_dict_set(&options, "crf", "23", 0);
    ret = avcodec_open2(video, h264, &options);
    av_dict_free(&options);
    if (ret < 0) return setError(error, ret);

    sound = avcodec_alloc_context3(aac);
    sound->sample_rate = kRate;
    sound->sample_fmt = AV_SAMPLE_FMT_FLTP;
    sound->bit_rate = 128000;
    av_channel_layout_default(&sound->ch_layout, kChannels);
    sound->time_base = AVRational{1, kRate};
    if (format->oformat->flags & AVFMT_GLOBALHEADER) sound->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    ret = avcodec_open2(sound, aac, nullptr);
    if (ret < 0) return setError(error, ret);

    videoStream = avformat_new_stream(format, nullptr);
    soundStream = avformat_new_stream(format, nullptr);
    if (!videoStream || !soundStream) return setError(error, AVERROR(ENOMEM));
    videoStream->time_base = video->time_base;
    soundStream->time_base = sound->time_base;
    if ((ret = avcodec_parameters_from_context(videoStream->codecpar, video)) < 0 ||
        (ret = avcodec_parameters_from_context(soundStream->codecpar, sound)) < 0)
      return setError(error, ret);

    chunk = av_frame_alloc();
    packet = av_packet_alloc();
    if (!chunk || !packet) return setError(error, AVERROR(ENOMEM));
    chunk->format = AV_SAMPLE_FMT_FLTP;
    chunk->nb_samples = sound->frame_size > 0 ? sound->frame_size : 1024;
    chunk->sample_rate = kRate;
    av_channel_layout_copy(&chunk->ch_layout, &sound->ch_layout);
    if ((ret = av_frame_get_buffer(chunk, 0)) < 0) return setError(error, ret);

    if ((ret = avio_open(&format->pb, path.constData(), AVIO_FLAG_WRITE)) < 0) return setError(error, ret);
    // In fragments, each with its own index: a program killed mid-video
    // still leaves a file that plays up to the last fragment. Each fragment
    // goes to the file as it is cut; a quiet screen's fragments are small
    // enough to sit for minutes in the write buffer otherwise, the index too.
    AVDictionary* muxing = nullptr;
    av_dict_set(&muxing, "movflags", "frag_keyframe+empty_moov+default_base_moof", 0);
    format->flush_packets = 1;
    ret = avformat_write_header(format, &muxing);
    av_dict_free(&muxing);
    if (ret < 0) return setError(error, ret);
    avio_flush(format->pb);
    headerWritten = true;
    return true;
  }

  static bool setError(QString* error, int code) {
    *error = QStringLiteral("Не вдалося почати відео: ") + avError(code);
    return false;
  }

  void openSound() {
    const pulse::ServerDefaults defaults = pulse::serverDefaults();
    if (!defaults.reached) return;
    mic.open(defaults.source, kRate, kChannels, false,
             [this](const float* s, qint64 n) { micQueue.push(s, n); });
    if (!defaults.sink.isEmpty())
      system.open(defaults.sink + QStringLiteral(".monitor"), kRate, kChannels, false,
                  [this](const float* s, qint64 n) { systemQueue.push(s, n); });
  }

  bool drain(AVCodecContext* codec, AVStream* stream) {
    for (;;) {
      const int got = avcodec_receive_packet(codec, packet);
      if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return true;
      if (got < 0) return fail(QStringLiteral("encoder: ") + avError(got)), false;
      av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
      packet->stream_index = stream->index;
      const int wrote = av_interleaved_write_frame(format, packet);
      if (wrote < 0) {
        writeFailed = true;
        return fail(QStringLiteral("write: ") + avError(wrote)), false;
      }
    }
  }

  // Paints the pointer's picture (premultiplied ARGB) over the grabbed pixels.
  void paintCursor(uint8_t* pixels, int stride, const xcb_xfixes_get_cursor_image_reply_t* image) {
    if (!image) return;
    const uint32_t* argb = xcb_xfixes_get_cursor_image_cursor_image(image);
    const int left = image->x - image->xhot - area.x();
    const int top = image->y - image->yhot - area.y();
    for (int row = 0; row < image->height; ++row) {
      const int y = top + row;
      if (y < 0 || y >= out.height()) continue;
      for (int col = 0; col < image->width; ++col) {
        const int px = left + col;
        if (px < 0 || px >= out.width()) continue;
        const uint32_t c = argb[row * image->width + col];
        const uint32_t alpha = c >> 24;
        if (alpha == 0) continue;
        uint8_t* d = pixels + y * stride + px * 4;
        for (int k = 0; k < 3; ++k) {
          const uint32_t src = (c >> (8 * k)) & 0xff;
          d[k] = static_cast<uint8_t>(src + d[k] * (255 - alpha) / 255);
        }
      }
    }
  }

  // The part of the screen to read for a window at `at`: the video keeps its
  // size, and the screen's edge holds the part read.
  QRect onScreen(QPoint at) const {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
    QRect wanted(at, out);
    wanted.moveLeft(std::clamp(wanted.left(), 0, std::max(0, screen->width_in_pixels - out.width())));
    wanted.moveTop(std::clamp(wanted.top(), 0, std::max(0, screen->height_in_pixels - out.height())));
    return wanted;
  }

  // The screen's part where the window was when the shot's grab had been
  // taken; the same part when it is gone or hidden.
  QRect placeAfter(const Shot& shot) const {
    Reply<xcb_translate_coordinates_reply_t> at(xcb_translate_coordinates_reply(x, shot.where, nullptr));
    return at ? onScreen(QPoint(at->dst_x, at->dst_y)) : area;
  }

  // Follows the window's contents: its place for the pointer, its pixmap
  // renamed when it changes size. False when it is gone or hidden.
  bool followWindow() {
    Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(x, xcb_get_geometry(x, target), nullptr));
    Reply<xcb_translate_coordinates_reply_t> at(
        xcb_translate_coordinates_reply(x, xcb_translate_coordinates(x, target, root, 0, 0), nullptr));
    if (!geometry || !at) return false;
    const QSize size(geometry->width, geometry->height);
    area = QRect(QPoint(at->dst_x, at->dst_y), out);
    if (!pixmap || size != pixmapSize) {
      if (pixmap) xcb_free_pixmap(x, pixmap);
      pixmap = nameWindowPixmap(x, target);
      pixmapSize = size;
    }
    return pixmap != 0;
  }

  // The window's own pixels into the canvas, cut or padded to the video's size.
  bool grabContents() {
    const int width = std::min(out.width(), pixmapSize.width());
    const int height = std::min(out.height(), pixmapSize.height());
    if (width <= 0 || height <= 0) return false;
    const int rowBytes = width * 4;
    const uint8_t* from = nullptr;
    Reply<xcb_get_image_reply_t> image;
    if (sharing()) {
      Reply<xcb_shm_get_image_reply_t> written(
          xcb_shm_get_image_reply(x,
                                  xcb_shm_get_image(x, pixmap, 0, 0, uint16_t(width), uint16_t(height), ~0u,
                                                    XCB_IMAGE_FORMAT_Z_PIXMAP, shared[0].seg, 0),
                                  nullptr));
      if (!written) return false;
      from = shared[0].pixels;
    } else {
      image.reset(xcb_get_image_reply(
          x,
          xcb_get_image(x, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, 0, 0, uint16_t(width), uint16_t(height), ~0u),
          nullptr));
      if (!image || xcb_get_image_data_length(image.get()) < rowBytes * height) return false;
      from = xcb_get_image_data(image.get());
    }
    const size_t stride = size_t(out.width()) * 4;
    std::fill(canvas.begin(), canvas.end(), 0);
    for (int row = 0; row < height; ++row)
      std::memcpy(canvas.data() + row * stride, from + size_t(row) * rowBytes, size_t(rowBytes));
    return true;
  }

  // Asks the server for the screen and the pointer at once, without waiting:
  // the answers are read by picture(), so a server slow to answer delays the
  // pictures, not the clock that asks for them.
  void ask(Shot& shot) {
    if (cursor) shot.pointer = xcb_xfixes_get_cursor_image(x);
    const auto left = static_cast<int16_t>(area.x());
    const auto top = static_cast<int16_t>(area.y());
    const auto width = static_cast<uint16_t>(out.width());
    const auto height = static_cast<uint16_t>(out.height());
    if (shot.piece >= 0)
      shot.shm = xcb_shm_get_image(x, root, left, top, width, height, ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP,
                                   shared[shot.piece].seg, 0);
    else
      shot.image = xcb_get_image(x, XCB_IMAGE_FORMAT_Z_PIXMAP, root, left, top, width, height, ~0u);
    // The server answers in order: this place is the window's after the grab.
    if (target) shot.where = xcb_translate_coordinates(x, target, root, 0, 0);
    xcb_flush(x);
    shot.asked = true;
  }

  // A shared piece nobody uses, taken; -1 when all are. Under shotsLock.
  int takePiece() {
    for (int i = 0; i < kPieces; ++i)
      if (!pieceBusy[i]) return pieceBusy[i] = true, i;
    return -1;
  }

  void releasePiece(int piece) {
    if (piece < 0) return;
    std::lock_guard guard(shotsLock);
    pieceBusy[piece] = false;
  }

  // The answers to a shot no longer wanted, dropped unread.
  void forget(const Shot& shot) {
    if (!shot.asked) return;
    if (cursor) xcb_discard_reply(x, shot.pointer.sequence);
    xcb_discard_reply(x, shot.piece >= 0 ? shot.shm.sequence : shot.image.sequence);
    releasePiece(shot.piece);
  }

  // The shot's screen as a picture for the encoder, pointer painted in; none
  // on failure. A window is followed here, when its shot comes to be read.
  AVFrame* picture(Shot& shot) {
    const int stride = out.width() * 4;
    if (!shot.asked) {
      if (contents) {
        // A window that is gone or hidden for a moment leaves its last picture.
        if (followWindow()) grabContents();
        Reply<xcb_xfixes_get_cursor_image_reply_t> pointer(
            cursor ? xcb_xfixes_get_cursor_image_reply(x, xcb_xfixes_get_cursor_image(x), nullptr) : nullptr);
        return encodeable(canvas.data(), stride, pointer.get());
      }
      if (sharing()) {
        std::lock_guard guard(shotsLock);
        shot.piece = takePiece();
      }
      ask(shot);
    }
    Reply<xcb_xfixes_get_cursor_image_reply_t> pointer;
    Reply<xcb_shm_get_image_reply_t> written;
    Reply<xcb_get_image_reply_t> image;
    // A window read off the screen is grabbed where it was last seen. When it
    // moved before the grab, the grab holds what it left behind there: it is
    // taken again where the window is now.
    QRect now = area;
    for (int tries = 1;; ++tries) {
      pointer.reset(cursor ? xcb_xfixes_get_cursor_image_reply(x, shot.pointer, nullptr) : nullptr);
      if (shot.piece >= 0)
        written.reset(xcb_shm_get_image_reply(x, shot.shm, nullptr));
      else
        image.reset(xcb_get_image_reply(x, shot.image, nullptr));
      if (!target || (now = placeAfter(shot)) == area || tries == kFollowTries) break;
      area = now;
      ask(shot);
    }
    const bool stale = now != area;
    // The pointer is painted where it was at the grab; the next grab goes
    // where the window is.
    const auto followed = qScopeGuard([&] { area = now; });
    if (shot.piece >= 0) {
      if (!written) {
        releasePiece(shot.piece);
        return fail(QStringLiteral("grab: the screen could not be read")), nullptr;
      }
      if (stale) {
        // Not one to compare the next grab with.
        AVFrame* frame = encodeable(shared[shot.piece].pixels, stride, pointer.get(), nullptr, true);
        releasePiece(shot.piece);
        return frame;
      }
      const uint8_t* before = previousPiece >= 0 ? shared[previousPiece].pixels : nullptr;
      AVFrame* frame = encodeable(shared[shot.piece].pixels, stride, pointer.get(), before);
      // This picture is the one the next is compared with.
      releasePiece(previousPiece);
      previousPiece = shot.piece;
      return frame;
    }
    if (!image) return fail(QStringLiteral("grab: the screen could not be read")), nullptr;
    if (xcb_get_image_data_length(image.get()) < stride * out.height())
      return fail(QStringLiteral("grab: unexpected pixel format")), nullptr;
    return encodeable(xcb_get_image_data(image.get()), stride, pointer.get(), nullptr, stale);
  }

  // Puts the pages under [at, at + size) in place in one call where the
  // kernel can, a fault per page otherwise.
  static void makePages(uint8_t* at, size_t size) {
    const auto page = uintptr_t(::sysconf(_SC_PAGESIZE));
    const uintptr_t first = reinterpret_cast<uintptr_t>(at) & ~(page - 1);
    if (::madvise(reinterpret_cast<void*>(first), reinterpret_cast<uintptr_t>(at) + size - first,
                  MADV_POPULATE_WRITE) == 0)
      return;
    std::memset(at, 0, size);
  }

  // A picture for the encoder with its pages in place; none without memory.
  AVFrame* newPicture() const {
    AVFrame* frame = av_frame_alloc();
    if (!frame) return nullptr;
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = out.width();
    frame->height = out.height();
    if (av_frame_get_buffer(frame, 0) < 0) {
      av_frame_free(&frame);
      return nullptr;
    }
    for (int plane = 0; plane < 3; ++plane)
      makePages(frame->data[plane],
                size_t(frame->linesize[plane]) * size_t(plane ? (out.height() + 1) / 2 : out.height()));
    return frame;
  }

  // The grabbed pixels, pointer painted in, as a picture for the encoder.
  // Pixels the same as `before`, the grab just ahead of them, are not
  // converted again: the last picture is copied, at a tenth of the cost.
  // A `stale` grab, of a place the window had left, shows the last picture
  // again while there is one.
  AVFrame* encodeable(uint8_t* pixels, int stride, const xcb_xfixes_get_cursor_image_reply_t* pointer,
                      const uint8_t* before = nullptr, bool stale = false) {
    answered = std::chrono::steady_clock::now();
    paintCursor(pixels, stride, pointer);
    const bool same =
        lastPicture &&
        (stale || (before && std::memcmp(pixels, before, size_t(stride) * size_t(out.height())) == 0));
    // A picture the encoder is done with is filled again: a fresh one would
    // cost the kernel a few megabytes of new pages thirty times a second.
    AVFrame* frame = nullptr;
    {
      std::lock_guard guard(shotsLock);
      if (!spareFrames.empty()) {
        frame = spareFrames.back();
        spareFrames.pop_back();
      }
    }
    if (frame && av_frame_make_writable(frame) < 0) {
      if (frame == lastPicture) lastPicture = nullptr;
      av_frame_free(&frame);
    }
    if (!frame && !(frame = newPicture())) return fail(QStringLiteral("encoder: out of memory")), nullptr;
    if (same && lastPicture) {
      // The encoder only reads its pictures, so the last one can be read
      // here while it still works on it.
      if (frame != lastPicture) av_frame_copy(frame, lastPicture);
      return frame;
    }
    ScreenVideo::toPicture(pixels, stride, out, frame->data, frame->linesize);
    lastPicture = frame;
    return frame;
  }

  // Encodes the mixed sound up to `until` sample frames, silence where the
  // sources gave nothing, so the track always keeps the picture's clock.
  bool encodeSound(qint64 until) {
    const int n = chunk->nb_samples;
    while (soundWritten + n <= until) {
      mixed.assign(static_cast<size_t>(n) * kChannels, 0.0f);
      micQueue.mixInto(mixed.data(), mixed.size());
      systemQueue.mixInto(mixed.data(), mixed.size());
      if (av_frame_make_writable(chunk) < 0) return fail(QStringLiteral("encoder: frame busy")), false;
      auto* left = reinterpret_cast<float*>(chunk->data[0]);
      auto* right = reinterpret_cast<float*>(chunk->data[1]);
      for (int i = 0; i < n; ++i) {
        left[i] = std::clamp(mixed[2 * i], -1.0f, 1.0f);
        right[i] = std::clamp(mixed[2 * i + 1], -1.0f, 1.0f);
      }
      chunk->pts = soundWritten;
      soundWritten += n;
      const int sent = avcodec_send_frame(sound, chunk);
      if (sent < 0) return fail(QStringLiteral("encoder: ") + avError(sent)), false;
      if (!drain(sound, soundStream)) return false;
    }
    return true;
  }

  // A converted picture waiting for the encoder.
  struct Picture {
    AVFrame* frame;
    qint64 soundUntil;
  };
  // Five pictures (15 MB at full HD) spread a stall of the encoder of up to a
  // third of a second without two ticks missed in a row.
  static constexpr size_t kPicturesWaiting = 5;
  std::mutex shotsLock;
  std::condition_variable queued;  // any of the queues below changed
  std::deque<Shot> shots;
  std::deque<Picture> pictures;
  std::vector<AVFrame*> spareFrames;  // encoded pictures to fill again
  // The newest converted picture, one of the encoder's or the spares: filled
  // again only as a newer one.
  AVFrame* lastPicture = nullptr;
  std::chrono::steady_clock::time_point answered;  // when the picture's pixels came
  bool grabbing = true;
  bool converting = true;
  qint64 lastTick = 0;
  qint64 encodingPts = -1;  // the picture the encoder took last
  // Seconds the conversion takes a picture, smoothed like the encoder's.
  std::atomic<double> convertCost{0};

  // Asks for the screen on the 30 fps clock while earlier pictures are
  // converted and encoded. A conversion or an encoder slower than the clock
  // gets only the share of ticks it can keep up with, spread evenly, so
  // single pictures go missing here and there instead of whole seconds at
  // once; a tick the clock's thread woke too late for is skipped. A window is
  // followed where its shot is converted, so its shots are only marked here.
  void grabLoop() {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point t0 = Clock::now();
    qint64 next = 0;
    double credit = 0;
    while (!stopping.load() && !broken.load() && !unreadable.load()) {
      const double elapsed = std::chrono::duration<double>(Clock::now() - t0).count();
      const auto due = static_cast<qint64>(elapsed * fps);
      if (due < next) {
        std::this_thread::sleep_until(t0 + std::chrono::microseconds(next * 1000000 / fps));
        continue;
      }
      dropped.fetch_add(due - next);
      next = due + 1;
      credit = std::min(1.0, credit + keptUpShare());
      if (credit < 1 - 1e-9) {
        dropped.fetch_add(1);
        continue;
      }
      credit -= 1;
      Shot shot;
      shot.pts = due;
      shot.soundUntil = static_cast<qint64>(elapsed * kRate);
      {
        std::lock_guard guard(shotsLock);
        if (shots.size() >= kPieces - 1 || (!target && sharing() && (shot.piece = takePiece()) < 0)) {
          dropped.fetch_add(1);
          continue;
        }
      }
      if (!target) ask(shot);
      std::lock_guard guard(shotsLock);
      shots.push_back(shot);
      queued.notify_all();
    }
    std::lock_guard guard(shotsLock);
    grabbing = false;
    lastTick = next;
    queued.notify_all();
  }

  // Reads each shot's answer and converts it while the encoder works on the
  // pictures before it, so a slow moment of one does not stop the other.
  void convertLoop() {
    using Clock = std::chrono::steady_clock;
    for (;;) {
      std::unique_lock lock(shotsLock);
      queued.wait(lock, [this] { return !shots.empty() || !grabbing; });
      if (shots.empty()) break;
      Shot shot = shots.front();
      shots.pop_front();
      lock.unlock();
      if (broken.load() || unreadable.load()) {
        forget(shot);
        continue;
      }
      AVFrame* frame = picture(shot);
      if (!frame) {
        unreadable.store(true);
        continue;
      }
      frame->pts = shot.pts;
      // The wait for the server is not the conversion's cost.
      const double took = std::chrono::duration<double>(Clock::now() - answered).count();
      convertCost.store(0.9 * convertCost.load() + 0.1 * took);
      lock.lock();
      if (pictures.size() >= kPicturesWaiting) thin(frame->pts);
      pictures.push_back(Picture{frame, shot.soundUntil});
      queued.notify_all();
    }
    std::lock_guard guard(shotsLock);
    converting = false;
    queued.notify_all();
  }

  // Room for a picture at `newest` while the encoder is held up. Under
  // shotsLock.
  void thin(qint64 newest) {
    qint64 waiting[kPicturesWaiting];
    for (size_t i = 0; i < kPicturesWaiting; ++i) waiting[i] = pictures[i].frame->pts;
    const size_t out = ScreenVideo::leftOut(encodingPts, waiting, newest);
    spareFrames.push_back(pictures[out].frame);
    pictures.erase(pictures.begin() + std::ptrdiff_t(out));
    dropped.fetch_add(1);
  }

  // The share of the 30 fps ticks the conversion and the encoder keep up
  // with, leaving them a tenth of their time to spare; 1 while both are fast
  // enough.
  double keptUpShare() const {
    const double cost = std::max(encodeCost.load(), convertCost.load());
    return cost > 0 ? std::min(1.0, 0.9 / (cost * fps)) : 1.0;
  }

  void run() {
    using Clock = std::chrono::steady_clock;
    // What the first pictures would pay for, a tick or two each on a starved
    // core, is paid before the clock starts, so the video does not begin with
    // a gap: the pages of the shared pieces and of every picture the queues
    // hold, through a first picture whose frame is filled again later.
    for (Shared& piece : shared)
      if (piece.pixels) makePages(piece.pixels, size_t(out.width()) * size_t(out.height()) * 4);
    Shot warm;
    if (AVFrame* frame = picture(warm))
      spareFrames.push_back(frame);
    else
      unreadable.store(true);
    while (spareFrames.size() < kPicturesWaiting + 2)
      if (AVFrame* frame = newPicture())
        spareFrames.push_back(frame);
      else
        break;
    std::thread grabber([this] { grabLoop(); });
    std::thread converter([this] { convertLoop(); });
    bool ok = true;
    qint64 lastPts = -1;
    for (;;) {
      std::unique_lock lock(shotsLock);
      queued.wait(lock, [this] { return !pictures.empty() || !converting; });
      if (pictures.empty()) break;
      const Picture ready = pictures.front();
      pictures.pop_front();
      encodingPts = ready.frame->pts;
      queued.notify_all();
      lock.unlock();
      if (ok) {
        const Clock::time_point began = Clock::now();
        const qint64 pts = ready.frame->pts;
        const int sent = avcodec_send_frame(video, ready.frame);
        if (sent < 0) fail(QStringLiteral("encoder: ") + avError(sent));
        ok = sent >= 0 && drain(video, videoStream) && encodeSound(ready.soundUntil);
        if (ok) {
          frames.fetch_add(1);
          if (lastPts >= 0) longestGap.store(std::max(longestGap.load(), pts - lastPts));
          lastPts = pts;
          const double took = std::chrono::duration<double>(Clock::now() - began).count();
          encodeCost.store(0.9 * encodeCost.load() + 0.1 * took);
        }
        if (!ok) broken.store(true);
      }
      lock.lock();
      spareFrames.push_back(ready.frame);
      queued.notify_all();
    }
    grabber.join();
    converter.join();
    mic.close();
    system.close();
    // The file ends where the last picture's time ends. After a failed write
    // (a full disk) nothing more reaches the file: it is only closed, and the
    // failure stays the first one.
    if (ok) encodeSound(lastTick * kRate / fps);
    if (!writeFailed) {
      avcodec_send_frame(video, nullptr);
      drain(video, videoStream);
      avcodec_send_frame(sound, nullptr);
      drain(sound, soundStream);
    }
    if (!writeFailed) {
      const int trailer = av_write_trailer(format);
      if (trailer < 0) fail(QStringLiteral("write: ") + avError(trailer));
    }
    if (avio_closep(&format->pb) < 0) fail(QStringLiteral("write: the file could not be closed"));
    running.store(false);
  }
};

ScreenVideo::ScreenVideo() = default;

ScreenVideo::~ScreenVideo() {
  stop();
}

void ScreenVideo::toPicture(const uint8_t* bgr0, int stride, QSize size, uint8_t* const planes[3],
                            const int strides[3]) {
  toI420(bgr0, stride, size, planes, strides);
}

QSize ScreenVideo::evenSize(QSize size) {
  return QSize(std::max(0, size.width()) & ~1, std::max(0, size.height()) & ~1);
}

size_t ScreenVideo::leftOut(qint64 encoded, std::span<const qint64> waiting, qint64 newest) {
  size_t best = 0;
  qint64 shortest = std::numeric_limits<qint64>::max();
  for (size_t i = 0; i < waiting.size(); ++i) {
    const qint64 before = i > 0 ? waiting[i - 1] : encoded;
    const qint64 after = i + 1 < waiting.size() ? waiting[i + 1] : newest;
    if (after - before <= shortest) shortest = after - before, best = i;
  }
  return best;
}

bool ScreenVideo::start(const QString& display, const QRect& area, const QString& file, QString* error) {
  return startWindow(display, 0, area, file, error);
}

bool ScreenVideo::startWindow(const QString& display, quint32 window, const QRect& area, const QString& file,
                              QString* error, bool covered) {
  QString ignored;
  if (!error) error = &ignored;
  stop();
  auto d = std::make_unique<Impl>();
  if (!d->openX(display, area, window, covered, error) || !d->openCodecs(file, error)) {
    d->release();
    if (!d->headerWritten) QFile::remove(file);
    return false;
  }
  d->openSound();
  d->running.store(true);
  Impl* raw = d.get();
  d->worker = std::thread([raw] { raw->run(); });
  d_ = std::move(d);
  return true;
}

void ScreenVideo::stop() {
  if (!d_) return;
  d_->stopping.store(true);
  if (d_->worker.joinable()) d_->worker.join();
  // Keep the figures and the failure for the caller; the resources go.
  d_->release();
}

bool ScreenVideo::windowContents() const {
  return d_ && d_->contents;
}

bool ScreenVideo::running() const {
  return d_ && d_->running.load();
}

QSize ScreenVideo::size() const {
  return d_ ? d_->out : QSize();
}

ScreenVideoStats ScreenVideo::stats() const {
  if (!d_) return {};
  return ScreenVideoStats{d_->frames.load(), d_->dropped.load(), d_->longestGap.load()};
}

QString ScreenVideo::failure() const {
  if (!d_) return {};
  std::lock_guard guard(d_->failureLock);
  return d_->failure;
}

}  // namespace nork
