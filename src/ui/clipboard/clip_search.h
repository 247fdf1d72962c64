#pragma once

// The controls of the clipboard panel's top row that narrow the cards: the
// search field, the kind chips, the application chips and the more menu; and
// the placeholder shown when no card is left.

#include <QAbstractButton>
#include <QImage>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "ui/kit/keyed_rows.h"

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;

namespace nork {

class Clip;

// A painted chip of the top row: an optional symbol or picture, a title and
// an optional count, on a rounded fill.
class ClipChip : public QAbstractButton {
  Q_OBJECT
 public:
  struct Look {
    QString symbol;  // empty: none
    double symbolSize = 11;
    QImage picture;  // null: none; shown in place of the title
    QString title;
    double titleSize = 11.5;
    std::optional<int> count;
    QColor text;
    QColor countColor;
    QColor fill;    // may be clear
    QColor stroke;  // may be clear
    int spacing = 5;
    int height = 26;  // 0: from the content and the vertical padding
    int padV = 0;
  };
  explicit ClipChip(QWidget* parent = nullptr);
  void setLook(Look look);
  const Look& look() const { return look_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Look look_;
};

class ClipSearchField : public QWidget {
  Q_OBJECT
 public:
  ClipSearchField(Clip& c, QWidget* parent = nullptr);
  QLineEdit* edit() const { return edit_; }
  QAbstractButton* clear() const { return clear_; }
  void refresh();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  Clip& c_;
  QLineEdit* edit_;
  QAbstractButton* clear_;
};

// The kind chips, plain kinds first and then, past a thin line, the kinds of
// pictures and files; colour values get none.
class ClipKindsRow : public QWidget {
  Q_OBJECT
 public:
  ClipKindsRow(Clip& c, QWidget* parent = nullptr);
  // Chip keys in order: "clear", kind ids and "sep" for the line.
  QStringList keys() const { return rows_.keys(); }
  ClipChip* chip(const QString& key) const;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return {0, 26}; }
  void refresh();

 private:
  Clip& c_;
  QWidget* strip_;
  QHBoxLayout* box_;
  KeyedRows<QString, QWidget> rows_;
};

class ClipAppsRow : public QWidget {
  Q_OBJECT
 public:
  ClipAppsRow(Clip& c, QWidget* parent = nullptr);
  QStringList keys() const { return rows_.keys(); }
  ClipChip* chip(const QString& name) const;
  void refresh();

 private:
  Clip& c_;
  QHBoxLayout* box_;
  KeyedRows<QString, ClipChip> rows_;
};

// The menu button: pause, settings, clean-up and the key help.
class ClipMoreMenu : public QWidget {
  Q_OBJECT
 public:
  // `openSettings` runs for the settings entry.
  ClipMoreMenu(Clip& c, std::function<void()> openSettings, QWidget* parent = nullptr);
  QToolButton* button() const { return button_; }
  QMenu* menu() const { return menu_; }
  // Brings the entries up to date (the menu does so itself before it opens).
  void fill();
  void refresh();

 private:
  Clip& c_;
  std::function<void()> openSettings_;
  QToolButton* button_;
  QMenu* menu_;
};

class ClipEmptyState : public QWidget {
  Q_OBJECT
 public:
  ClipEmptyState(Clip& c, QWidget* parent = nullptr);
  QString symbolName() const { return symbol_; }
  QString title() const;
  // The hint, or an empty text while it is hidden.
  QString hint() const;
  void refresh();

 private:
  Clip& c_;
  QString symbol_;
  QLabel* icon_;
  QLabel* title_;
  QLabel* hint_;
};

// The key help as the menu shows it.
const QStringList& clipKeyHelp();

}  // namespace nork
