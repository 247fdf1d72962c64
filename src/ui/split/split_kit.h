#pragma once

// What every block of the task split is built from: the block card, the
// person chip, the row of people with "＋ Інший", the check line of a block
// whose goal is met and the light row background.

#include <QStringList>
#include <QWidget>
#include <functional>

#include "ui/kit/chips.h"
#include "ui/kit/surfaces.h"

class QLabel;
class QVBoxLayout;

namespace nork {

class Model;
class TextButton;

// The names offered as assignees: the meeting's participants (the owner
// first), then the known people not among them, in their stored order.
QStringList splitPeople(const QStringList& participants, const QStringList& known);
QStringList splitPeople(const Model& m, const QString& transcript);

// A block of the page: a title, a line saying what it is for, and its content.
class SplitBlock : public Card {
 public:
  SplitBlock(const QString& title, const QString& text, QWidget* parent = nullptr);
  QVBoxLayout* content() const { return content_; }
  QLabel* titleLabel() const { return title_; }
  QLabel* textLabel() const { return text_; }

 private:
  QLabel* title_;
  QLabel* text_;
  QVBoxLayout* content_;
};

// The shared background of task rows, duty rows, speaker cards and merge
// groups: the page colour at 60 %, rounded; its children stand `spacing` apart.
class SplitRow : public QWidget {
 public:
  SplitRow(int spacing, QWidget* parent = nullptr);
  QVBoxLayout* box() const { return box_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QVBoxLayout* box_;
};

// One person to choose: white on navy when chosen, navy on light navy otherwise.
class ChoiceChip : public ChipButton {
 public:
  ChoiceChip(const QString& name, bool current, std::function<void()> action, QWidget* parent = nullptr);
  bool current() const { return current_; }
  void setCurrent(bool current);
  QSize sizeHint() const override;

 protected:
  ChipLook look() const override;
  bool event(QEvent* event) override;

 private:
  bool current_;
};

// The people as chips, the current one marked, then "＋ Інший", which asks for
// a name with `ask`; a chosen or entered name goes to `choose`. Kept across
// refreshes: the chips are made anew only when the people change.
class PeopleChips : public QWidget {
 public:
  PeopleChips(const QString& ask, std::function<void(const QString&)> choose, QWidget* parent = nullptr);
  void set(const QStringList& people, const QString& current);
  QList<ChoiceChip*> chips() const { return chips_; }
  ChoiceChip* chip(const QString& name) const;
  TextButton* other() const { return other_; }

 private:
  QString ask_;
  std::function<void(const QString&)> choose_;
  QStringList people_;
  QList<ChoiceChip*> chips_;
  TextButton* other_;
};

// The check line of a block whose goal is met: the green check and the text.
QWidget* doneLine(const QString& text, QWidget* parent);

// The colour of the check line.
QColor doneGreen();

}  // namespace nork
