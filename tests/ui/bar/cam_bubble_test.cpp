// The camera bubble on the offscreen screen with a still picture in place of
// the camera: shown once, mirrored and shaped after the settings, its place
// kept across shows through the controller's settings, and nothing at all
// without a camera.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include "flow/flow_cfg.h"
#include "platform/camera_feed.h"
#include "temp_home.h"
#include "ui/bar/cam_bubble.h"
#include "ui/bar/flow_panel.h"

namespace nork {
namespace {

// One picture, given at once: left half red, right half blue.
class StillCamera final : public CameraFeed {
 public:
  explicit StillCamera(int* running) : running_(running) { ++*running_; }
  ~StillCamera() override { --*running_; }
  void start(QObject*, std::function<void(const QImage&)> picture) override {
    QImage image(100, 100, QImage::Format_RGB32);
    image.fill(Qt::red);
    for (int y = 0; y < 100; ++y)
      for (int x = 50; x < 100; ++x) image.setPixelColor(x, y, Qt::blue);
    picture(image);
  }

 private:
  int* running_;
};

int bubbles() {
  int n = 0;
  for (const QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == "camBubble" && w->isVisible()) ++n;
  return n;
}

class CamBubbleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home.installGlobals();
    cfg = loadFlowCfg();
    bubble.openCamera = [this] { return std::make_unique<StillCamera>(&cameras); };
    visible = QGuiApplication::primaryScreen()->availableGeometry();
  }

  // Moves the shown bubble as a drag does and lets the mouse go on it.
  void dragTo(QPoint topLeft) {
    bubble.panel->move(topLeft);
    QTest::mouseRelease(bubble.panel->windowHandle(), Qt::LeftButton, {}, QPoint(90, 90));
    QCoreApplication::processEvents();
  }

  test::TempHome home;
  FlowCfg cfg;
  CamBubble bubble{cfg};
  int cameras = 0;
  QRect visible;
};

TEST_F(CamBubbleTest, WithoutACameraNothingShows) {
  bubble.openCamera = [] { return std::unique_ptr<CameraFeed>(); };
  bubble.show();
  EXPECT_FALSE(bubble.panel);
  EXPECT_EQ(bubble.windowID(), std::nullopt);
  EXPECT_EQ(bubbles(), 0);
  cfg.camX = 0.5;
  bubble.hide();  // safe while hidden, and saves nothing
  bubble.savePos();
  EXPECT_EQ(loadFlowCfg().camX, 1.0);
}

TEST_F(CamBubbleTest, ShowsOnceAtItsPlaceAndGoesWithItsCamera) {
  cfg.camX = 0;
  cfg.camY = 0;
  bubble.show();
  bubble.show();
  ASSERT_TRUE(bubble.panel);
  EXPECT_EQ(bubbles(), 1);
  EXPECT_EQ(cameras, 1);
  EXPECT_EQ(bubble.panel->geometry(), QRect(visible.left() + 24, visible.top() + 24, 180, 180));
  EXPECT_EQ(bubble.windowID(), quint32(bubble.panel->winId()));
  EXPECT_TRUE(bubble.panel->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));

  bubble.hide();
  QCoreApplication::processEvents();
  EXPECT_EQ(bubbles(), 0);
  EXPECT_EQ(cameras, 0);
  EXPECT_EQ(bubble.windowID(), std::nullopt);
}

TEST_F(CamBubbleTest, ADraggedBubbleComesBackWhereItWasLeft) {
  bubble.show();
  ASSERT_TRUE(bubble.panel);
  // Default place: 24 from the right and bottom edges.
  EXPECT_EQ(bubble.panel->geometry().bottomRight(), visible.bottomRight() - QPoint(24, 24));

  const QPoint spot = visible.topLeft() + QPoint(300, 200);
  dragTo(spot);
  EXPECT_NEAR(cfg.camX, 276.0 / (visible.width() - 228), 1e-9);
  EXPECT_NEAR(cfg.camY, 176.0 / (visible.height() - 228), 1e-9);
  // Saved at the release, in the file and in the controller's own copy, so a
  // later save of the bar keeps it.
  EXPECT_NEAR(loadFlowCfg().camX, cfg.camX, 1e-9);
  EXPECT_NEAR(loadFlowCfg().camY, cfg.camY, 1e-9);

  bubble.hide();
  bubble.show();
  ASSERT_TRUE(bubble.panel);
  EXPECT_EQ(bubble.panel->geometry().topLeft(), spot);

  // Past the left and the bottom margins: kept at those edges.
  dragTo(QPoint(visible.left() - 60, visible.bottom() - 20));
  EXPECT_EQ(loadFlowCfg().camX, 0.0);
  EXPECT_EQ(loadFlowCfg().camY, 1.0);

  // A hide keeps the place even without a release.
  bubble.panel->move(spot);
  bubble.hide();
  EXPECT_EQ(CamBubble::frame(loadFlowCfg()).topLeft(), spot);
}

TEST_F(CamBubbleTest, PictureIsMirroredInsideItsShape) {
  struct Case {
    QString shape;
    bool round;
  } cases[] = {{"circle", true}, {"square", false}, {"", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shape.toStdString());
    cfg.camShape = c.shape;
    bubble.show();
    ASSERT_TRUE(bubble.panel);
    auto* view = bubble.panel->findChild<CamView*>();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->radius(), c.round ? 90 : 22);
    const QImage shot = view->grab().toImage();
    ASSERT_EQ(shot.size() / shot.devicePixelRatio(), QSize(180, 180));
    const auto at = [&](int x, int y) { return shot.pixelColor(QPoint(x, y) * shot.devicePixelRatio()); };
    // As in a mirror: what the camera sees on its right shows on the left.
    EXPECT_EQ(at(45, 90), QColor(Qt::blue));
    EXPECT_EQ(at(135, 90), QColor(Qt::red));
    // A corner spot that only the rounded square covers; the very corner neither.
    EXPECT_EQ(at(15, 15).alpha(), c.round ? 0 : 255);
    EXPECT_EQ(at(1, 1).alpha(), 0);
    // The light border at the top.
    const QColor edge = at(90, 1);
    EXPECT_GT(edge.red(), 180);
    EXPECT_GT(edge.green(), 180);
    EXPECT_GT(edge.blue(), 180);
    bubble.hide();
  }
}

}  // namespace
}  // namespace nork
