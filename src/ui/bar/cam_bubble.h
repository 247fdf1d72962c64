#pragma once

// The camera bubble: a small floating live picture of the camera, mirrored as
// in a mirror, round or a rounded square, that stays above other windows while
// a screen or window video with the camera runs, so the speaker's face is in
// the picture. It can be dragged anywhere and keeps its place in the bar's
// settings.

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QPainterPath;

namespace nork {

class CameraFeed;
class FlowPanel;
struct FlowCfg;

// The bubble's picture: the camera's picture mirrored and filling the shape,
// with a light border; black until the first picture comes.
class CamView : public QWidget {
  Q_OBJECT
 public:
  explicit CamView(bool circle, QWidget* parent = nullptr);

  void setPicture(const QImage& picture);
  // The bubble's outline in the view's coordinates.
  QPainterPath outline() const;
  double radius() const { return circle_ ? 90 : 22; }

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  bool circle_;
  QImage picture_;
};

class CamBubble : public QObject {
  Q_OBJECT
 public:
  // `cfg` is the controller's own settings record: the bubble takes its shape
  // and place from it and saves its place through it, so a later save of the
  // bar cannot bring an older place back.
  explicit CamBubble(FlowCfg& cfg, QObject* parent = nullptr);
  ~CamBubble() override;

  // Shows the bubble at its kept place; does nothing while it shows or when
  // no camera can be used.
  void show();
  // Keeps the place, stops the camera and takes the bubble away.
  void hide();
  // Keeps the present place in the settings; nothing while hidden.
  void savePos();
  // The bubble's frame for these settings on the main screen.
  static QRect frame(const FlowCfg& cfg);
  // The bubble's window, none while hidden.
  std::optional<quint32> windowID() const;

  QPointer<FlowPanel> panel;
  // The camera; none when there is none. Tests give a still picture.
  std::function<std::unique_ptr<CameraFeed>()> openCamera;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  FlowCfg& cfg_;
  std::unique_ptr<CameraFeed> session_;
};

}  // namespace nork
