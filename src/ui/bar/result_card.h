#pragma once

// The card beside the bar that holds what the AI tool made of a voice command:
// the user edits it, revises it by a further instruction (spoken or one of the
// quick ones), steps back through earlier versions, copies it, or inserts it
// into the window that was in front when the command was spoken.

#include <QFuture>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

#include "core/published.h"
#include "flow/flow_after.h"
#include "platform/paste_desk.h"

class QLabel;
class QPlainTextEdit;

namespace nork {

class KeyPanel;
class AICardButton;

#define NORK_CARD_FIELDS(P)               \
  P(text, QString)                        \
  P(title, QString)                       \
  /* a revision runs */                   \
  P(busy, bool, false)                    \
  /* earlier versions, the newest last */ \
  P(prev, QStringList)

enum class AICardField { NORK_CARD_FIELDS(NORK_FIELD_ID) };

// A revision offered as a button: its label and the instruction it sends.
struct AICardRevision {
  QString label;
  QString instruction;
};
const QList<AICardRevision>& aiCardRevisions();

class AICard : public QObject, private Announcer<AICardField> {
  Q_OBJECT
 public:
  // `desk` brings the target window forward on insert; `after` times the paste.
  explicit AICard(PasteDesk& desk, FlowAfter after = mainLoopAfter(), QObject* parent = nullptr);
  ~AICard() override;

#define NORK_CARD_PUBLISHED(name, type, ...) NORK_PUBLISHED_FIELD(AICardField, name, type, __VA_ARGS__)
  NORK_CARD_FIELDS(NORK_CARD_PUBLISHED)
#undef NORK_CARD_PUBLISHED

  // Inserting also presses Return.
  bool enter = false;
  // The window to give the focus back to on insert.
  std::optional<PasteWindow> target;
  // Made on the first show and kept.
  QPointer<KeyPanel> panel;
  // Positions the panel; the controller puts it beside the bar.
  std::function<void(QWidget* panel)> place;
  // Puts the text into the window in front. Called on the main thread; the
  // function does its blocking part elsewhere.
  std::function<void(const QString& text)> paste;
  // A toast for that many seconds.
  std::function<void(const QString& text, double seconds)> flash;

  // The panel exists and is visible; and it also has the keyboard.
  bool open() const;
  bool focused() const;

  // Opens or refreshes the card with a fresh state, in front and focused.
  void show(const QString& text, const QString& title, bool enter, std::optional<PasteWindow> target);
  // Hides the card; its state stays.
  void close();
  // Hides the card, gives the focus back to the target and, 0.3 s later, pastes.
  void insert();
  void copy();
  // Back to the version before the last revision.
  void undo();
  // Asks the AI tool to change the text by the instruction, off the main thread.
  void revise(const QString& instruction);

  // The request of a revision that runs, for tests that wait on it.
  QFuture<void> revising() const {
    return revising_;
  }

 Q_SIGNALS:
  void changed(nork::AICardField field);

 private:
  void announce(AICardField field) override;

  PasteDesk& desk_;
  FlowAfter after_;
  QFuture<void> revising_;
  int shown_ = 0;  // counts the shows
};

// What the card shows: title, editor, quick revisions, hint and actions, on
// the card's dark rounded ground.
class AICardView : public QWidget {
  Q_OBJECT
 public:
  explicit AICardView(AICard& card, QWidget* parent = nullptr);

  QPlainTextEdit* editor() const { return editor_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void refresh();

  AICard& c_;
  QLabel* title_ = nullptr;
  QWidget* thinking_ = nullptr;
  QPlainTextEdit* editor_ = nullptr;
  QWidget* quick_ = nullptr;
  QWidget* undo_ = nullptr;
  AICardButton* insert_ = nullptr;
};

}  // namespace nork
