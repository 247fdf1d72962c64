#pragma once

// The small form that plans a meeting on a day: a title, a time of day and an
// optional note. Saving hands the plan to Model::planMeeting (to the hub in
// the remote workspace, else kept in plans.json) and closes the form, whatever
// the outcome: a failure is the model's to report. The form stores nothing.

#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTimeEdit;
namespace QCoro {
template <typename T>
class Task;
}

namespace nork {

class Model;

class PlanForm : public QWidget {
 public:
  // `close` is called once the plan has been handed over, possibly from within
  // the button's press: it may hide the form or delete it later, not at once.
  PlanForm(Model& m, QString day, std::function<void()> close, const QDateTime& time = at(std::nullopt),
           QWidget* parent = nullptr);

  // Today at the time of a text "H:mm" (as the hour slots give it); 10:00
  // when there is none or it holds no number; now when it names no time.
  static QDateTime at(const std::optional<QString>& text);
  // "Зустріч на 17.05.2025" for "2025-05-17".
  static QString heading(const QString& day);
  static QString hintText(bool kalyn);

  QString day() const { return day_; }
  bool busy() const { return busy_; }
  QLabel* headingLabel() const { return heading_; }
  QLineEdit* titleField() const { return title_; }
  QTimeEdit* timeField() const { return time_; }
  QPlainTextEdit* noteField() const { return note_; }
  QLabel* hint() const { return hint_; }
  QAbstractButton* button() const { return button_; }

  // What the button does: nothing for a blank title or while busy.
  void save();

 private:
  static QCoro::Task<void> hand(QPointer<PlanForm> form, Model* m, QString day, QString time, QString title,
                                QString note);

  Model& m_;
  QString day_;
  std::function<void()> close_;
  bool busy_ = false;
  QLabel* heading_;
  QLineEdit* title_;
  QTimeEdit* time_;
  QPlainTextEdit* note_;
  QLabel* hint_;
  QAbstractButton* button_;
};

}  // namespace nork
