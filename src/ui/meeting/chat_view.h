#pragma once

// The meeting chat in the right-hand panel: questions to the AI tool about one
// meeting, its answers, and turning a line or the typed text into a task or an
// important point. The lines live in the meeting's chat file; the panel keeps
// only the text being typed.

#include <QHash>
#include <QUuid>
#include <QWidget>

#include "core/meeting_id.h"
#include "ui/kit/keyed_rows.h"

class QAbstractButton;
class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;
class QVariantAnimation;

namespace nork {

class Action;
class Model;

class ChatView : public QWidget {
 public:
  ChatView(Model& m, TranscriptPath txt, const QString& draft = {}, QWidget* parent = nullptr);

  // True while the meeting's question waits for its answer.
  bool busy() const;
  // Sends the typed text as a question, unless an answer is awaited.
  void send();
  // Starts the item job of `kind` with `text` as the person's comment.
  void lineAction(const QString& kind, const QString& text);

  void refresh();

  TranscriptPath transcript() const { return txt_; }
  QLineEdit* field() const { return field_; }
  Action* sendButton() const { return send_; }
  Action* clearButton() const { return clear_; }
  Action* closeButton() const { return close_; }
  QAbstractButton* taskButton() const { return task_; }
  QAbstractButton* importantButton() const { return important_; }
  QWidget* hint() const { return hint_; }
  QWidget* thinking() const { return thinking_; }
  QScrollArea* scroll() const { return scroll_; }
  // The bubbles in the order shown.
  QList<QWidget*> bubbles() const;
  double sendOpacity() const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // Puts the last line's top edge at the top of the conversation.
  void scrollToLast(bool animated);
  QWidget* bubble(const QUuid& id, bool mine, const QString& text);

  Model& m_;
  TranscriptPath txt_;
  QLabel* name_;
  Action* clear_;
  Action* close_;
  QScrollArea* scroll_;
  QWidget* list_;
  QVBoxLayout* lines_;
  QWidget* hint_;
  QWidget* thinking_;
  QLineEdit* field_;
  QAbstractButton* task_;
  QAbstractButton* important_;
  Action* send_;
  KeyedRows<QUuid, QWidget> bubbles_;
  int shownCount_ = -1;
  QVariantAnimation* scrolling_;
};

}  // namespace nork
