#pragma once

// A video of an X11 screen area with the pointer, the microphone and what the
// computer plays: H.264 and AAC in an MP4 file, written on a worker thread. The
// X, FFmpeg and PulseAudio headers stay in the .cpp.

#include <QtCore/QRect>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtCore/QtGlobal>
#include <cstdint>
#include <memory>
#include <span>

namespace nork {

struct ScreenVideoStats {
  qint64 frames = 0;      // pictures encoded
  qint64 dropped = 0;     // 30 fps ticks missed because a picture came late
  qint64 longestGap = 0;  // most 30 fps ticks between two pictures in the file
};

class ScreenVideo {
 public:
  static constexpr int fps = 30;

  ScreenVideo();
  ~ScreenVideo();  // stops
  ScreenVideo(const ScreenVideo&) = delete;
  ScreenVideo& operator=(const ScreenVideo&) = delete;

  // H.264 in 4:2:0 wants even sides: an odd side loses its last pixel.
  static QSize evenSize(QSize size);

  // Grabbed pixels (32 bits each, blue in the low byte) as the encoder's
  // picture: 4:2:0, BT.601 in the video range, each colour sample the mean of
  // its square of four. Sides even; `stride` and `strides` in bytes.
  static void toPicture(const uint8_t* bgr0, int stride, QSize size, uint8_t* const planes[3],
                        const int strides[3]);

  // An encoder held up leaves out one of the pictures waiting for it, at
  // ticks `waiting`, to make room for one at `newest`; `encoded` is the tick
  // it took last. The one whose loss leaves the shortest gap goes, the later
  // of two alike, so a stall costs single pictures spread over it instead of
  // a run of the newest ones. Its index in `waiting`.
  static size_t leftOut(qint64 encoded, std::span<const qint64> waiting, qint64 newest);

  // Records `area` (root window pixels; empty: the whole screen) of the X
  // display `display` (empty: $DISPLAY) into `file`. Sound is taken from the
  // default microphone and the default output's monitor when PulseAudio runs,
  // else the sound track is silent. False with `error` set when nothing runs.
  bool start(const QString& display, const QRect& area, const QString& file, QString* error);
  // Records window `window`, which `area` holds now, and nothing over it: its
  // own contents through the Composite extension, so it is followed wherever
  // it goes and other windows in front stay out; on a server without the
  // extension, or with `covered` (what lies over it belongs in the video), the
  // screen where the window is at each picture.
  bool startWindow(const QString& display, quint32 window, const QRect& area, const QString& file,
                   QString* error, bool covered = false);
  // Whether the running video reads the window's own contents.
  bool windowContents() const;
  // Ends the capture and finishes the file; waits for the worker.
  void stop();
  bool running() const;
  // The picture size in the file.
  QSize size() const;
  ScreenVideoStats stats() const;
  // The first write or grab failure while recording; empty when none.
  QString failure() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
};

}  // namespace nork
