#pragma once

// The meeting's long title under its short one: an offer to add it, or a fold
// button with "Змінити" and the text. Folded again for every meeting opened.

#include <QWidget>

#include "core/meeting_id.h"
#include "ui/kit/text_button.h"

class QLabel;

namespace nork {

class Model;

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

  TextButton* addButton() const { return add_; }
  TextButton* foldButton() const { return fold_; }
  TextButton* changeButton() const { return change_; }
  QLabel* textLabel() const { return text_; }

 private:
  Model& m_;
  TranscriptPath t_;
  bool open_ = false;
  TextButton* add_;
  TextButton* fold_;
  TextButton* change_;
  QLabel* text_;
};

}  // namespace nork
