#pragma once

// The screenshot tool's controller: captures every screen, covers each with an
// editor overlay that takes the keyboard, routes the keys, keeps one screen's
// editor active, and on finishing renders the selection, closes the overlays,
// gives the focus back and hands the picture to its destination.

#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QRectF>
#include <functional>
#include <optional>

#include "core/need.h"
#include "ui/kit/desk_tool.h"
#include "ui/kit/floating_hold.h"
#include "ui/kit/key_deliveries.h"

class QKeyEvent;
class QScreen;
class QWidget;

namespace nork {

class ShotModel;
class ShotView;

class Shot : public QObject, public DeskTool {
 public:
  // A screen with its frozen picture at pixel size.
  struct Capture {
    QScreen* screen = nullptr;
    QImage image;
    qreal scale = 1;
  };

  // Where a window hidden for the capture was: each screen has its own coordinates.
  struct Place {
    QScreen* screen = nullptr;
    QRect rect;
  };

  // What the tool takes from the desktop; a test hands in its own.
  struct Seams {
    // Every screen's capture in the system's screen order; none when any failed.
    Need<std::optional<QList<Capture>>()> captureScreens;
    // The other programs' windows on a screen, front-most first.
    Need<QList<QRectF>(QScreen*)> windowsOf;
  };

  // On the desktop's own screens and windows.
  Shot();
  explicit Shot(Seams seams);

  // Registers the hot keys "shotclip" and "shot", logs the status of "shot",
  // and lets SIGUSR1 open the overlays for the live check.
  void start() override;
  // Its two keys, its tile on the bar and its block of the settings sheet.
  QList<DeskKey> hotKeys() override;
  QList<BarTile> barTiles() override;
  QList<SettingsBlock> settingsBlocks() override;
  // Starts a screenshot unless the overlays are open; returns at once.
  void begin(bool quick);
  // True when the key was the controller's; false lets it through.
  bool key(QKeyEvent* event);
  void activate(ShotModel* m);
  // "cancel", "clip", "folder" or "link"; anything else counts as "clip".
  void endWith(const QString& action);
  void close();
  // Photographs the screen as it looks now into liveShotFolder(), as
  // "nork-shot-live-" + its number + ".png".
  void liveCheck(QScreen* screen);

  const QList<QWidget*>& panels() const { return panels_; }
  const QList<ShotModel*>& models() const { return models_; }
  ShotModel* model() const { return model_; }
  ShotView* viewOf(ShotModel* m) const;

  std::optional<QList<Capture>> captureScreens() const { return seams_.captureScreens(); }
  QList<QRectF> windowsOf(QScreen* screen) const { return seams_.windowsOf(screen); }

 private:
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Takes the pictures once the hidden windows' `places` no longer look as
  // they did `withWindows` on them, or when no tries are left.
  void settle(QPointer<QScreen> under, const QList<Place>& places, std::optional<QList<Capture>> withWindows,
              int triesLeft);
  void captureAll(QScreen* pointerScreen, const std::optional<QList<Capture>>& captures);
  void show(const Capture& capture, bool active);
  // Makes the panel the one that takes the keys; the stacking changes only with `raise`.
  void takeKeys(QWidget* panel, bool raise = true);

  Seams seams_;
  QList<QWidget*> panels_;
  QList<ShotModel*> models_;
  ShotModel* model_ = nullptr;
  bool keyMon_ = false;
  // The program's floating windows, off the screen from the grab until the overlays close.
  FloatingHold hold_;
  KeyDeliveries keyDeliveries_;
  bool cursorPushed_ = false;
  std::optional<quint64> prev_;
  bool quickNext_ = false;
  bool testLive_ = false;
  // The screenshot key's label for the tile's tip.
  QString shotKey_;
};

// PNG bytes of the picture; empty when it cannot be encoded.
QByteArray shotPng(const QImage& picture);

}  // namespace nork
