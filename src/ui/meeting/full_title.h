#pragma once

// The meeting's long title under its short one: an offer to add it, or a fold
// button with "Змінити" and the text. Folded again for every meeting opened.

#include <QAbstractButton>
#include <QWidget>

#include "core/meeting_id.h"

class QLabel;

namespace nork {

class Model;

// A plain text button for dark headers, with an optional leading symbol.
class HeaderTextButton : public QAbstractButton {
 public:
  HeaderTextButton(const QString& text, const QFont& font, const QColor& color, QWidget* parent = nullptr);
  void setSymbol(const QString& symbol, int pixels);
  QString symbolName() const { return symbol_; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor color_;
  QString symbol_;
  int symbolPixels_ = 0;
};

class FullTitle : public QWidget {
 public:
  FullTitle(Model& m, QWidget* parent = nullptr);

  // Another meeting starts folded.
  void setTranscript(const TranscriptPath& t);
  bool open() const { return open_; }
  // The long title of the meeting, "" when it has none.
  QString text() const;
  void refresh();
  // Asks for a new long title starting from `current` and stores it.
  void edit(const QString& current);

  HeaderTextButton* addButton() const { return add_; }
  HeaderTextButton* foldButton() const { return fold_; }
  HeaderTextButton* changeButton() const { return change_; }
  QLabel* textLabel() const { return text_; }

 private:
  Model& m_;
  TranscriptPath t_;
  bool open_ = false;
  HeaderTextButton* add_;
  HeaderTextButton* fold_;
  HeaderTextButton* change_;
  QLabel* text_;
};

}  // namespace nork
