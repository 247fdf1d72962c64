// The program's windows on a private X server. The live panel: the application
// shows it as a recording starts, and the X window carries what keeps it above
// other windows, on every desktop and out of the keyboard focus; asked again once
// mapped, it asks the window manager through the root window. The stop question's
// bringing forward: the closed main window is shown and the window manager asked
// to activate it, while another program holds the focus.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QDeadlineTimer>
#include <QProcess>
#include <QRect>
#include <QStandardPaths>
#include <QThread>
#include <cstdlib>
#include <cstring>

#include "child_guard.h"
#include "platform/x11/atoms.h"
#include "probe_lines.h"
#include "temp_home.h"
#include "xvfb.h"

namespace nork {
namespace {

class PanelWindowX11 : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(xvfb.start("1400x900x24")) << "Xvfb did not start";
    display = xvfb.display();
    x = xcb_connect(display.toLatin1().constData(), nullptr);
    ASSERT_FALSE(xcb_connection_has_error(x));
    root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
  }

  void TearDown() override {
    test::stopProbe(probe);
    if (x) xcb_disconnect(x);
  }

  QString waitForLine(const QString& line) { return nork::test::waitForLine(probe, line, 15000); }

  xcb_atom_t atom(const char* name) { return x11Atom(x, name); }

  QList<quint32> words(xcb_window_t w, const char* property) {
    return x11Words(x, w, atom(property), XCB_ATOM_ANY, 1024);
  }

  QByteArray text(xcb_window_t w, const char* property) {
    QByteArray out;
    xcb_get_property_reply_t* r =
        xcb_get_property_reply(x, xcb_get_property(x, 0, w, atom(property), XCB_ATOM_ANY, 0, 1024), nullptr);
    if (r && r->format == 8)
      out = QByteArray(static_cast<const char*>(xcb_get_property_value(r)), xcb_get_property_value_length(r));
    std::free(r);
    return out;
  }

  test::TempHome home;
  nork::test::Xvfb xvfb;
  QProcess probe;
  QString display;
  xcb_connection_t* x = nullptr;
  xcb_window_t root = XCB_NONE;
};

TEST_F(PanelWindowX11, FloatsAboveOnEveryDesktopWithoutTakingFocus) {
  home.installGlobals();
  // Watch the root window as a window manager would, for the requests of the mapped panel.
  const quint32 mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(x, root, XCB_CW_EVENT_MASK, &mask);
  xcb_flush(x);

  auto env = QProcessEnvironment::systemEnvironment();
  env.insert("DISPLAY", display);
  env.insert("QT_QPA_PLATFORM", "xcb");
  probe.setProcessEnvironment(env);
  probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  nork::test::dieWithTest(probe);
  probe.start(NORK_PANEL_PROBE, {});
  const QString panelLine = waitForLine("panel ");
  ASSERT_FALSE(panelLine.isEmpty());
  const auto panel = xcb_window_t(panelLine.section(' ', 1).toULongLong());
  ASSERT_FALSE(waitForLine("ready").isEmpty());

  const QList<quint32> states = words(panel, "_NET_WM_STATE");
  EXPECT_TRUE(states.contains(atom("_NET_WM_STATE_ABOVE")));
  EXPECT_TRUE(states.contains(atom("_NET_WM_STATE_STICKY")));
  EXPECT_EQ(words(panel, "_NET_WM_DESKTOP"), QList<quint32>{0xFFFFFFFF});
  EXPECT_TRUE(words(panel, "_NET_WM_WINDOW_TYPE").contains(atom("_NET_WM_WINDOW_TYPE_UTILITY")));
  const QList<quint32> hints = words(panel, "WM_HINTS");  // flags, then input
  ASSERT_GE(hints.size(), 2);
  EXPECT_TRUE(hints[0] & 1);
  EXPECT_EQ(hints[1], 0u) << "the panel never takes the keyboard focus";
  EXPECT_EQ(QString::fromUtf8(text(panel, "_NET_WM_NAME")), "Nork · запис");
  // Docked, it may be resized but never moved: functions are spelled out, "move" (4) left out.
  const QList<quint32> motif = words(panel, "_MOTIF_WM_HINTS");
  ASSERT_EQ(motif.size(), 5);
  EXPECT_TRUE(motif[0] & 1);
  EXPECT_EQ(motif[1] & (1 | 4), 0u);
  EXPECT_TRUE(motif[1] & 2);

  // Docked at the right edge of the 1400 × 900 screen, full height.
  xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(x, xcb_get_geometry(x, panel), nullptr);
  ASSERT_NE(g, nullptr);
  xcb_translate_coordinates_reply_t* at =
      xcb_translate_coordinates_reply(x, xcb_translate_coordinates(x, panel, root, 0, 0), nullptr);
  ASSERT_NE(at, nullptr);
  EXPECT_EQ(QRect(at->dst_x, at->dst_y, g->width, g->height), QRect(1400 - 380, 0, 380, 900));
  std::free(g);
  std::free(at);

  ASSERT_FALSE(waitForLine("hinted").isEmpty());
  bool askedState = false, askedDesktop = false;
  QDeadlineTimer deadline(5000);
  while (!(askedState && askedDesktop) && !deadline.hasExpired()) {
    xcb_generic_event_t* e = xcb_poll_for_event(x);
    if (!e) {
      QThread::msleep(20);
      continue;
    }
    if ((e->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
      const auto* m = reinterpret_cast<xcb_client_message_event_t*>(e);
      if (m->window == panel && m->type == atom("_NET_WM_STATE"))
        askedState = m->data.data32[0] == 1 && m->data.data32[1] == atom("_NET_WM_STATE_ABOVE") &&
                     m->data.data32[2] == atom("_NET_WM_STATE_STICKY");
      if (m->window == panel && m->type == atom("_NET_WM_DESKTOP"))
        askedDesktop = m->data.data32[0] == 0xFFFFFFFF;
    }
    std::free(e);
  }
  EXPECT_TRUE(askedState);
  EXPECT_TRUE(askedDesktop);
}

TEST_F(PanelWindowX11, StopQuestionActivatesTheWindowWhileAnotherProgramHasTheFocus) {
  home.installGlobals();
  // Act as the window manager: requests to the root window come to us.
  const quint32 mask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_void_cookie_t redirect = xcb_change_window_attributes_checked(x, root, XCB_CW_EVENT_MASK, &mask);
  xcb_generic_error_t* refused = xcb_request_check(x, redirect);
  ASSERT_EQ(refused, nullptr) << "another window manager runs";

  auto env = QProcessEnvironment::systemEnvironment();
  env.insert("DISPLAY", display);
  env.insert("QT_QPA_PLATFORM", "xcb");
  probe.setProcessEnvironment(env);
  probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  nork::test::dieWithTest(probe);
  probe.start(NORK_PANEL_PROBE, {"front"});
  const QString mainLine = waitForLine("main ");
  ASSERT_FALSE(mainLine.isEmpty());
  const auto main = xcb_window_t(mainLine.section(' ', 1).toULongLong());
  ASSERT_FALSE(waitForLine("ready").isEmpty());

  // Another program's window, holding the keyboard focus.
  const xcb_window_t other = xcb_generate_id(x);
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
  xcb_create_window(x, XCB_COPY_FROM_PARENT, other, root, 0, 0, 300, 200, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                    screen->root_visual, 0, nullptr);
  xcb_map_window(x, other);
  xcb_set_input_focus(x, XCB_INPUT_FOCUS_POINTER_ROOT, other, XCB_CURRENT_TIME);
  xcb_flush(x);
  const auto focus = [&] {
    xcb_get_input_focus_reply_t* r = xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr);
    const xcb_window_t w = r ? r->focus : xcb_window_t(XCB_NONE);
    std::free(r);
    return w;
  };
  ASSERT_EQ(focus(), other);
  // What the probe asked before (its start-up showing) is left unanswered.
  while (xcb_generic_event_t* e = xcb_poll_for_event(x)) std::free(e);

  probe.write("front\n");
  probe.waitForBytesWritten(1000);
  ASSERT_FALSE(waitForLine("fronted").isEmpty());

  // As a window manager would: map what is asked to be mapped, and note the
  // activation request of the main window made on the user's behalf.
  bool mapped = false, activated = false;
  QDeadlineTimer deadline(5000);
  while (!(mapped && activated) && !deadline.hasExpired()) {
    xcb_generic_event_t* e = xcb_poll_for_event(x);
    if (!e) {
      QThread::msleep(20);
      continue;
    }
    const int type = e->response_type & 0x7f;
    if (type == XCB_MAP_REQUEST) {
      const auto* m = reinterpret_cast<xcb_map_request_event_t*>(e);
      xcb_map_window(x, m->window);
      xcb_flush(x);
      if (m->window == main) mapped = true;
    }
    if (type == XCB_CLIENT_MESSAGE) {
      const auto* m = reinterpret_cast<xcb_client_message_event_t*>(e);
      if (m->window == main && m->type == atom("_NET_ACTIVE_WINDOW") && m->data.data32[0] == 2)
        activated = true;
    }
    std::free(e);
  }
  EXPECT_TRUE(mapped) << "the closed main window is shown";
  EXPECT_TRUE(activated) << "the window manager is asked to activate it as for the user";
  xcb_destroy_window(x, other);
  xcb_flush(x);
}

// The clipboard panel's watch asks the server where the keyboard is. When the
// keyboard leaves and comes back around that question, the answer says
// "elsewhere" though it is back, and only a notice read with the answer shows it
// came after: the watch asks again and finds it back, so the panel stays.
TEST_F(PanelWindowX11, AnAnswerOutrunByTheKeyboardComingBackIsAskedAgain) {
  home.installGlobals();
  auto env = QProcessEnvironment::systemEnvironment();
  env.insert("DISPLAY", display);
  env.insert("QT_QPA_PLATFORM", "xcb");
  env.insert("QT_LOGGING_RULES", "nork.platform.debug=true");
  probe.setProcessEnvironment(env);
  nork::test::dieWithTest(probe);
  probe.start(NORK_PANEL_PROBE, {"keyboard"});
  const QString windowLine = waitForLine("window ");
  ASSERT_FALSE(windowLine.isEmpty());
  const auto panel = xcb_window_t(windowLine.section(' ', 1).toULongLong());
  ASSERT_FALSE(waitForLine("ready").isEmpty());

  // Another program's window, and a keyboard moved by us, as a window manager
  // would; each move done on the server before the next step.
  const xcb_window_t other = xcb_generate_id(x);
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
  xcb_create_window(x, XCB_COPY_FROM_PARENT, other, root, 500, 100, 300, 200, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
  xcb_map_window(x, other);
  const auto focus = [&](xcb_window_t to) {
    xcb_set_input_focus(x, XCB_INPUT_FOCUS_PARENT, to, XCB_CURRENT_TIME);
    std::free(xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr));
  };
  const auto look = [&](const char* how) {
    probe.write(QByteArray(how) + '\n');
    return waitForLine("seen ");
  };
  focus(panel);
  EXPECT_EQ(look("look"), "seen had=true has=true");
  focus(other);
  EXPECT_EQ(look("look"), "seen had=true has=false") << "gone for real: the panel may go";
  probe.write("look across\n");
  ASSERT_FALSE(waitForLine("asked").isEmpty());
  focus(panel);
  probe.write("moved\n");
  EXPECT_EQ(waitForLine("seen "), "seen had=true has=true") << "an old answer would send the panel away";
  test::stopProbe(probe);
  EXPECT_TRUE(probe.readAllStandardError().contains("the keyboard moved after the answer; asked again"))
      << "the answer was not outrun";
}

}  // namespace
}  // namespace nork
