#pragma once

// A meeting's problems, in three groups: those no task solves yet
// ("Нерозділені"), those a task solves ("Сформовані в задачі") and those the
// person said are not problems ("Не проблеми"). Each problem shows its
// solving tasks, or a way to create or link one, and can be changed or
// dismissed; a new one can be added. Everything is read afresh from the
// meeting's files on every tick; writes go through the model.

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <optional>

#include "core/meeting_id.h"
#include "tasks/problems.h"

class QAbstractButton;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QVBoxLayout;

namespace nork {

class FoldHead;
class Model;
class Popover;

// One chunk of the shown text and which of the chunks with the same text it
// is, so that an edit changes it and not an earlier twin.
struct ShownProblem {
  ProblemChunk chunk;
  int nth = 0;

  bool operator==(const ShownProblem&) const = default;
};

// How the problems text falls into the block's groups.
struct ProblemGroups {
  QList<ShownProblem> unsplit;  // untitled chunks, and problems without a task
  QList<ShownProblem> formed;
  QList<ShownProblem> off;  // dismissed, whatever tasks they have
  int unsplitCount = 0;     // the titled ones among unsplit

  bool operator==(const ProblemGroups&) const = default;
};
ProblemGroups problemGroups(const Model& m, const TranscriptPath& txt, const QString& text);

// The fold keys of the two foldable groups of one meeting.
QString doneKey(const TranscriptPath& txt);
QString offKey(const TranscriptPath& txt);

// The tasks that solve one problem, or the row that creates or links one.
class ProblemLink : public QWidget {
 public:
  ProblemLink(Model& m, const TranscriptPath& txt, const QString& problem, QWidget* parent = nullptr);
  void refresh();

  QList<QAbstractButton*> taskButtons() const { return tasks_; }
  QWidget* missing() const { return missing_; }  // "Немає задачі"
  QAbstractButton* create() const { return create_; }
  QWidget* creating() const { return creating_; }  // "Створюю…"
  QAbstractButton* linkButton() const { return link_; }
  QMenu* linkMenu() const { return menu_; }

 private:
  void rebuild();

  Model& m_;
  TranscriptPath txt_;
  QString problem_;
  QStringList shown_;  // what the widgets were built from
  QVBoxLayout* column_;
  QList<QAbstractButton*> tasks_;
  QWidget* missing_ = nullptr;
  QAbstractButton* create_ = nullptr;
  QWidget* creating_ = nullptr;
  QAbstractButton* link_ = nullptr;
  QMenu* menu_ = nullptr;
};

// "＋ Додати проблему" (no title), or "Змінити" and "Це не проблема" of one
// problem, with the editing form in a popover.
class ProblemTools : public QWidget {
 public:
  ProblemTools(Model& m, const TranscriptPath& txt, const QString& body, const std::optional<QString>& title,
               int nth = 0, QWidget* parent = nullptr);

  void openForm();
  bool formOpen() const;
  void save();

  const std::optional<QString>& title() const { return title_; }
  QAbstractButton* editButton() const { return edit_; }
  QAbstractButton* dismissButton() const { return dismiss_; }
  Popover* popover() const { return popover_; }
  QPlainTextEdit* editor() const { return editor_; }
  QAbstractButton* saveButton() const { return save_; }

 private:
  Model& m_;
  TranscriptPath txt_;
  QString body_;
  std::optional<QString> title_;
  int nth_;
  QAbstractButton* edit_;
  QAbstractButton* dismiss_ = nullptr;
  QPointer<Popover> popover_;
  QPlainTextEdit* editor_ = nullptr;
  QAbstractButton* save_ = nullptr;
};

class ProblemsBody : public QWidget {
 public:
  ProblemsBody(Model& m, const TranscriptPath& txt, const QString& text, QWidget* parent = nullptr);

  void setText(const QString& text);
  void refresh();

  QLabel* headWord() const { return word_; }
  QLabel* headCount() const { return count_; }
  FoldHead* doneFold() const { return done_; }
  FoldHead* offFold() const { return off_; }
  QList<ProblemLink*> links() const { return links_; }
  QList<ProblemTools*> tools() const { return tools_; }
  // The "Повернути" buttons of the open "Не проблеми" group.
  QList<QAbstractButton*> restoreButtons() const { return restore_; }
  const ProblemGroups& groups() const { return groups_; }

 private:
  void rebuild();
  QWidget* item(const ShownProblem& shown, QWidget* parent);

  Model& m_;
  TranscriptPath txt_;
  QString text_;
  ProblemGroups groups_;
  std::optional<std::pair<bool, bool>> folds_;  // open state of done and off as built
  bool pending_ = false;                        // a rebuild waits for the open form to close
  QVBoxLayout* box_;
  QWidget* content_ = nullptr;
  QLabel* word_ = nullptr;
  QLabel* count_ = nullptr;
  FoldHead* done_ = nullptr;
  FoldHead* off_ = nullptr;
  QList<QAbstractButton*> restore_;
  QList<ProblemLink*> links_;
  QList<ProblemTools*> tools_;
};

}  // namespace nork
