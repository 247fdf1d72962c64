// What a screen video costs: a full-HD screen recorded at 30 fps for a minute,
// once while it stands still and once while every pixel moves (a page that
// scrolls), on a private X server. Reported: the pictures per second that
// reached the file, the 30 fps ticks that were dropped, the longest gap
// between two pictures, the CPU of the recording in percent of one core and
// the X server's share for the grabs; then, in the same run, the CPU of
// `ffmpeg -f x11grab` recording the same screen at the same rate to H.264,
// with its reordered pictures and without, as the program encodes.
// The moving screen is measured quiet and again beside `stress-ng --cpu 4`
// on the same cores.
#include <benchmark/benchmark.h>
#include <xcb/xcb.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <unistd.h>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <thread>
#include <vector>

#include "child_run.h"
#include "platform/screen_video.h"
#include "program_desk.h"

namespace {

using nork::bench::ownCpuSeconds;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// How long each run records; NORK_BENCH_SCREEN_SECONDS shortens it for a quick look.
int screenSeconds() {
  const int asked = qEnvironmentVariableIntValue("NORK_BENCH_SCREEN_SECONDS");
  return asked > 0 ? asked : 60;
}

double threadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// User plus system seconds of another process so far.
double processCpuSeconds(qint64 pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return 0;
  const QByteArray line = stat.readAll();
  const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
  if (fields.size() < 13) return 0;
  return (fields[11].toDouble() + fields[12].toDouble()) / double(sysconf(_SC_CLK_TCK));
}

class PrivateX {
 public:
  bool start() {
    server_.start("Xvfb", {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0",
                           QStringLiteral("%1x%2x24").arg(kWidth).arg(kHeight)});
    if (!server_.waitForStarted(10000)) return false;
    while (!server_.canReadLine())
      if (!server_.waitForReadyRead(10000)) return false;
    display_ = ":" + QString::fromLatin1(server_.readLine()).trimmed();
    return true;
  }
  ~PrivateX() {
    server_.terminate();
    server_.waitForFinished(5000);
  }
  QString display() const { return display_; }
  qint64 pid() const { return server_.processId(); }

 private:
  QProcess server_;
  QString display_;
};

// A long page of text-like lines and coloured blocks, scrolled by a few lines
// 30 times a second, as reading a document or a web page moves the screen.
class ScrollingPage {
 public:
  explicit ScrollingPage(const QString& display) {
    x_ = xcb_connect(display.toLatin1().constData(), nullptr);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x_)).data;
    root_ = screen->root;
    page_ = xcb_generate_id(x_);
    xcb_create_pixmap(x_, screen->root_depth, page_, root_, kWidth, kPage);
    gc_ = xcb_generate_id(x_);
    xcb_create_gc(x_, gc_, root_, 0, nullptr);
    std::vector<uint32_t> row(kWidth);
    quint32 noise = 12345;
    for (int y = 0; y < kPage; ++y) {
      const int line = y % 22;
      for (int px = 0; px < kWidth; ++px) {
        noise = noise * 1664525u + 1013904223u;
        uint32_t c = 0xffffff;
        if (line > 4 && line < 17 && px > 80 && px < 1300 && (noise >> 29) < 3)
          c = 0x202020 + (noise & 0x0f0f0f);
        if (px >= 1400 && px < 1840 && (y / 300) % 2 == 0)
          c = (uint32_t(px * 255 / kWidth) << 16) | (uint32_t(y % 256) << 8) | 0x80;
        row[size_t(px)] = c;
      }
      xcb_put_image(x_, XCB_IMAGE_FORMAT_Z_PIXMAP, page_, gc_, kWidth, 1, 0, int16_t(y), 0,
                    screen->root_depth, kWidth * 4, reinterpret_cast<const uint8_t*>(row.data()));
    }
    xcb_flush(x_);
  }
  ~ScrollingPage() {
    stop();
    xcb_disconnect(x_);
  }

  // The page's first screenful, once.
  void showOnce() {
    xcb_copy_area(x_, page_, root_, gc_, 0, 0, 0, 0, kWidth, kHeight);
    xcb_free(xcb_get_input_focus_reply(x_, xcb_get_input_focus(x_), nullptr));
  }

  void start() {
    stopping_.store(false);
    thread_ = std::thread([this] {
      const auto t0 = std::chrono::steady_clock::now();
      for (int tick = 0; !stopping_.load(); ++tick) {
        const int top = (tick * 6) % (kPage - kHeight);
        xcb_copy_area(x_, page_, root_, gc_, 0, int16_t(top), 0, 0, kWidth, kHeight);
        xcb_free(xcb_get_input_focus_reply(x_, xcb_get_input_focus(x_), nullptr));
        std::this_thread::sleep_until(t0 + std::chrono::microseconds((tick + 1) * 1000000 / 30));
      }
      cpu_ = threadCpuSeconds();
    });
  }
  void stop() {
    stopping_.store(true);
    if (thread_.joinable()) thread_.join();
  }
  double cpu() const { return cpu_; }

 private:
  static void xcb_free(void* p) { std::free(p); }
  static constexpr int kPage = 4 * kHeight;
  xcb_connection_t* x_ = nullptr;
  xcb_window_t root_ = 0;
  xcb_pixmap_t page_ = 0;
  xcb_gcontext_t gc_ = 0;
  std::thread thread_;
  std::atomic<bool> stopping_{false};
  double cpu_ = 0;
};

constexpr double goalFps = 29.5;
constexpr double goalGapMs = 100;
constexpr double goalRatio = 0.8;

void BM_ScreenVideoFullHd(benchmark::State& state) {
  const bool moving = state.range(0) != 0;
  const bool stressed = state.range(1) != 0;
  const std::string label =
      std::string(moving ? "moving" : "still") + (stressed ? ", beside stress-ng --cpu 4" : ", quiet");
  state.SetLabel(label);
  nork::bench::Child stress;
  if (stressed && !stress.start({"stress-ng", "--cpu", "4", "--quiet"}))
    return state.SkipWithError("stress-ng did not start");
  const auto endStress = qScopeGuard([&] {
    if (!stressed) return;
    ::kill(stress.pid(), SIGTERM);
    stress.wait();
  });
  PrivateX x;
  if (!x.start()) return state.SkipWithError("Xvfb did not start");
  QTemporaryDir dir;
  auto page = std::make_unique<ScrollingPage>(x.display());
  if (moving)
    page->start();
  else
    page->showOnce();
  for (auto _ : state) {
    nork::ScreenVideo video;
    const double cpu0 = ownCpuSeconds();
    const double server0 = processCpuSeconds(x.pid());
    const auto t0 = std::chrono::steady_clock::now();
    QString error;
    if (!video.start(x.display(), {}, dir.filePath("Запис екрана.mp4"), &error))
      return state.SkipWithError(error.toStdString().c_str());
    std::this_thread::sleep_for(std::chrono::seconds(screenSeconds()));
    const nork::ScreenVideoStats running = video.stats();
    video.stop();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double drawing = moving ? (page->stop(), page->cpu()) : 0;
    const double cpu = ownCpuSeconds() - cpu0 - drawing;
    const double server = processCpuSeconds(x.pid()) - server0;
    state.SetIterationTime(wall);
    state.counters["fps"] = double(running.frames) / screenSeconds();
    state.counters["dropped"] = double(running.dropped);
    state.counters["cpu_pct_core"] = 100.0 * cpu / wall;
    state.counters["xserver_pct_core"] = 100.0 * server / wall;
    state.counters["mb"] = double(QFileInfo(dir.filePath("Запис екрана.mp4")).size()) / 1e6;
    state.counters["longest_gap_ms"] = 1000.0 * double(running.longestGap) / nork::ScreenVideo::fps;

    // The floor: ffmpeg's own screen grab of the same display, rate and codec
    // settings; then the same without reordered pictures, as the program
    // encodes, so the encoder's share and ours can be told apart.
    const auto floorCpuPct = [&](bool reordered) -> double {
      if (moving) page->start();
      nork::bench::Child ffmpeg;
      QStringList argv{"ffmpeg",      "-nostdin",    "-hide_banner",
                       "-loglevel",   "error",       "-y",
                       "-f",          "x11grab",     "-framerate",
                       "30",          "-video_size", QStringLiteral("%1x%2").arg(kWidth).arg(kHeight),
                       "-draw_mouse", "1",           "-i",
                       x.display(),   "-t",          QString::number(screenSeconds()),
                       "-c:v",        "libx264",     "-preset",
                       "veryfast",    "-crf",        "23",
                       "-pix_fmt",    "yuv420p"};
      if (!reordered)
        argv << "-bf"
             << "0";
      argv << dir.filePath("x11grab.mp4");
      const bool ran = ffmpeg.start(argv) && ffmpeg.wait() && ffmpeg.exitCode() == 0;
      if (moving) page->stop();
      return ran ? 100.0 * ffmpeg.cpuSeconds() / ffmpeg.wallSeconds() : -1;
    };
    const double floorCpu = floorCpuPct(true);
    const double floorNoB = floorCpuPct(false);
    if (floorCpu < 0 || floorNoB < 0) return state.SkipWithError("ffmpeg -f x11grab did not record");
    state.counters["x11grab_cpu_pct_core"] = floorCpu;
    state.counters["x11grab_bf0_cpu_pct_core"] = floorNoB;
    const double ratio = floorCpu > 0 ? 100.0 * cpu / wall / floorCpu : 0;
    const double ratioNoB = floorNoB > 0 ? 100.0 * cpu / wall / floorNoB : 0;
    state.counters["cpu_ratio"] = ratio;
    state.counters["cpu_ratio_bf0"] = ratioNoB;
    const double fps = double(running.frames) / screenSeconds();
    const double gap = 1000.0 * double(running.longestGap) / nork::ScreenVideo::fps;
    const bool met = fps >= goalFps && gap < goalGapMs && ratio <= goalRatio;
    std::printf(
        "BM_ScreenVideo %s: %.1f fps (goal 30), longest gap %.0f ms (goal < %.0f), CPU %.1f %% of a core "
        "against x11grab %.1f %%: %.2fx (goal <= %.1fx) %s; against x11grab -bf 0 %.1f %%: %.2fx; "
        "load average %.1f\n",
        label.c_str(), fps, gap, goalGapMs, 100.0 * cpu / wall, floorCpu, ratio, goalRatio,
        met ? "ok" : "SHORT", floorNoB, ratioNoB, nork::bench::loadAverage());
    std::fflush(stdout);
  }
}
BENCHMARK(BM_ScreenVideoFullHd)
    ->ArgNames({"moving", "stressed"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace
