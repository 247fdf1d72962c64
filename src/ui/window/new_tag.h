#pragma once

// The new-tag form: a name, one colour of the tag palette and "Створити",
// which adds the tag to the library and, when the form was opened for a
// meeting, puts it on that meeting. Shown in a popover at its button.

#include <QAbstractButton>
#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

#include "core/meeting_id.h"

class QLineEdit;

namespace nork {

class Model;
class Popover;

// One circle of the palette, ringed in ink when chosen.
class ColorDot : public QAbstractButton {
 public:
  ColorDot(quint32 color, QWidget* parent = nullptr);
  quint32 color() const { return color_; }
  void setChosen(bool chosen);
  bool chosen() const { return chosen_; }
  QSize sizeHint() const override { return {20, 20}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  quint32 color_;
  bool chosen_ = false;
};

class NewTag : public QWidget {
 public:
  // `done` runs when a tag was made (the popover then closes).
  NewTag(Model& m, const std::optional<TranscriptPath>& attach, std::function<void()> done,
         QWidget* parent = nullptr);

  QLineEdit* nameField() const { return name_; }
  QList<ColorDot*> dots() const { return dots_; }
  quint32 color() const { return color_; }
  void choose(quint32 color);
  // The create step: a blank name does nothing and returns false.
  bool create();

 private:
  Model& m_;
  std::optional<TranscriptPath> attach_;
  std::function<void()> done_;
  QLineEdit* name_;
  QList<ColorDot*> dots_;
  quint32 color_;
};

// Opens a fresh form in a popover at `anchor`; the popover deletes itself
// when it closes.
Popover* openNewTag(Model& m, QWidget* anchor, const std::optional<TranscriptPath>& attach = std::nullopt);

}  // namespace nork
