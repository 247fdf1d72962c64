#pragma once

// The real program on a private X server and sound server, seen from outside:
// the floating bar found by its title, its faces laid out as the program lays
// them out, and real clicks on them through XTest.

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <functional>
#include <optional>
#include <string>

#include <QList>
#include <QPoint>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>

#include "bar_faces.h"
#include "pulse_daemon.h"
#include "temp_home.h"
#include "xvfb.h"

namespace nork::test {

class BarDesk : public ::testing::Test {
 protected:
  static constexpr int width = 1280;
  static constexpr int height = 720;

  void SetUp() override;
  void TearDown() override;

  // The bar's window and where it is now; none while it is not shown.
  std::optional<QRect> barRect();
  // Waits until the bar stands where `wanted` accepts it and stays there a
  // moment (a window manager may first map it elsewhere); `bar` is then
  // where it stands. False when it never settles.
  bool settled(const std::function<bool(const QRect&)>& wanted);
  // Each place the bar stood in while settling, for a failure's message.
  std::string trail() const;

  // The top window the server finds under the pointer once it is at `at`.
  xcb_window_t under(QPoint at);
  // Without a compositor the bar's window is cut to its face, and the cut
  // follows a new face only after the program has drawn it: a click sent
  // before that falls through to whatever is behind. So each click waits
  // until the server finds the bar under the pointer.
  bool click(QPoint at);

  // Where the program places the bar of that face on this screen.
  static QRect placed(const BarFace& f) { return f.placedOn({width, height}); }

  // Once the bar stands at its place: opens it at its orb and clicks the
  // tile `id` of the open main face.
  void clickMainTile(const QString& id);

  TempHome home;
  Xvfb xvfb;
  PulseDaemon sound;
  // DISPLAY and the xcb platform for the program.
  QProcessEnvironment env;
  xcb_connection_t* x = nullptr;
  xcb_window_t root = 0;
  xcb_window_t barWindow = XCB_NONE;
  std::optional<QRect> bar;
  QList<QRect> seen;
};

}  // namespace nork::test
