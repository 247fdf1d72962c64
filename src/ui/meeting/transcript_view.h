#pragma once

// The transcript tab of a meeting: a header that drives the speaker shaping
// and shows the speakers, and a body of speaker turns, of the recognised text
// in paragraphs, or of the text as stored.

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "core/meeting_id.h"
#include "library/transcript_turns.h"

class QLabel;
class QPushButton;
class QStackedWidget;

namespace nork {

class WrappedText;

class Action;
class Model;
class ReadOnlyText;
class TranscriptTurns;

class TranscriptView : public QWidget {
 public:
  TranscriptView(Model& m, const TranscriptPath& txt, QWidget* parent = nullptr);

  // The transcript as stored; the page hands it over each time it reads it.
  void setRaw(const QString& raw);
  const QString& raw() const { return raw_; }

  // Whether the stored text is shown in place of the turns.
  bool original() const { return original_; }
  void setOriginal(bool on);

  // Reads the meeting's files again and brings every part up to date in place.
  void refresh();

  // What the view shows, for tests and snapshots.
  TranscriptPath transcript() const { return txt_; }
  bool turnsAvailable() const { return available_; }
  QStackedWidget* body() const { return body_; }
  ReadOnlyText* text() const { return text_; }
  TranscriptTurns* turnsList() const { return list_; }
  QWidget* legend() const { return legend_; }
  WrappedText* guessNote() const { return guess_; }
  QLabel* progressText() const { return progress_; }
  QWidget* progressArea() const { return busy_; }
  Action* shapeButton() const { return shape_; }
  QLabel* failedNote() const { return failed_; }
  QPushButton* reshapeButton() const { return reshape_; }
  QPushButton* originalButton() const { return flip_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void refreshLegend(const QList<Turn>& turns);
  // Shapes a long transcript nobody has shaped yet, once per showing.
  void shapeOnce();
  void playFrom(int turn);

  Model& m_;
  TranscriptPath txt_;
  QString raw_;
  bool hasRaw_ = false;
  bool original_ = false;
  bool available_ = false;
  bool tried_ = false;
  QString folded_;  // paragraphs of foldedFrom_
  QString foldedFrom_;
  QStringList legendKey_;

  QWidget* busy_;
  QLabel* progress_;
  QWidget* legend_;
  WrappedText* guess_;
  Action* shape_;
  QLabel* failed_;
  QPushButton* reshape_;
  QPushButton* flip_;
  QStackedWidget* body_;
  ReadOnlyText* text_;
  TranscriptTurns* list_;
};

}  // namespace nork
