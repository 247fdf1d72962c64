#pragma once

// The clipboard history's own settings: how long each kind of entry stays,
// the pause of recording, and the key that opens the panel. The view keeps no
// state: it shows the controller's and writes its choices back to it.

#include <QList>
#include <QSize>
#include <QString>
#include <QWidget>

#include "clipboard/clip_kinds.h"

class QCheckBox;
class QComboBox;
class QLabel;

namespace nork {

class Clip;

class ClipSettings : public QWidget {
 public:
  explicit ClipSettings(Clip& c, QWidget* parent = nullptr);

  // Every row, the switch and the hint brought up to the controller and the
  // hot keys; kept in place, so an open picker stays open.
  void refresh();

  // The two groups in the order they are shown, without the colour kind.
  static QList<ClipKindInfo> textKinds();
  static QList<ClipKindInfo> mediaKinds();

  QComboBox* picker(const QString& kind) const;
  // The row's count; hidden while the history holds no entry of the kind.
  QLabel* count(const QString& kind) const;
  QCheckBox* pause() const { return pause_; }

  // The window's size, 460 × 600; a taller content scrolls inside it.
  QSize windowSize() const;
  QLabel* hint() const { return hint_; }

 protected:
  bool event(QEvent* event) override;

 private:
  QWidget* group(const QString& title, const QList<ClipKindInfo>& kinds);
  QWidget* row(const ClipKindInfo& kind);

  struct Row {
    QString kind;
    QLabel* count;
    QComboBox* picker;
  };
  Clip& c_;
  QList<Row> rows_;
  QCheckBox* pause_ = nullptr;
  QLabel* hint_ = nullptr;
};

// Hides the panel and brings the clipboard settings window to the front;
// the window is made at the first call and kept when closed.
void showClipSettings(Clip& c);

// The settings window once made, for the tests and the render switch.
QWidget* clipSettingsWindow();

}  // namespace nork
