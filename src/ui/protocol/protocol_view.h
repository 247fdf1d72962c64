#pragma once

// The weekly protocol of one Saturday, shown by the all-tasks board in its
// "proto" mode: the week bar, the failure line, and either a spinner, the
// offer to create the Saturday meeting, or the three parts (the week's
// hand-ins, next week's tasks, the month and quarter goals) with the button
// that writes the protocol into the meeting. Everything shown is read from
// Model::proto; every change goes to the hub and shows after the reload.
//
// A protocol held for another Saturday (a step to another week, a failed
// load) is never shown or acted on: the page waits as if nothing had come.

#include <QMap>
#include <QPointer>
#include <QScrollArea>
#include <QSet>
#include <QString>

#include "tasks/proto_rules.h"

class QCheckBox;
class QLabel;
class QVBoxLayout;

namespace nork {

class Model;

class ProtocolView : public QScrollArea {
 public:
  explicit ProtocolView(Model& m, QWidget* parent = nullptr);

  // The Saturday shown, "yyyy-MM-dd"; empty until the screen is first shown.
  const QString& sat() const { return sat_; }
  // The status beside the save button.
  const QString& saved() const { return saved_; }
  bool byTopic() const { return byTopic_; }
  bool bySub() const { return bySub_; }
  // The meeting comments by task row, kept across reloads.
  const QMap<qint64, QString>& notes() const { return notes_; }
  // Whether the protocol held is the one of the Saturday shown.
  bool current() const;
  ProtoRules rules() const;

  // The week bar's steps; each loads the Saturday it lands on.
  void reload();
  void moveWeek(int days);
  void toThisSaturday();
  void createMeeting();
  void save();
  void setByTopic(bool on);
  void setBySub(bool on);
  // A hand-in's actions.
  void accept(qint64 row);
  void reject(qint64 row);
  void openInHub(qint64 row);
  void dictate(qint64 row);
  // Next week's task and a goal, from what is typed for the person.
  void addTask(const PUser& person);
  void addGoal(const PUser& person);

  QLabel* titleLabel() const { return title_; }
  QLabel* errorLabel() const { return error_; }
  QWidget* loadingView() const { return loading_; }
  QWidget* noMeetingView() const { return noMeeting_; }
  // The three parts and the save row, rebuilt from each new protocol. Their
  // controls are named by what they belong to ("accept:<row>", "task:<id>").
  QWidget* partsView() const { return parts_; }
  QLabel* savedLabel() const { return savedLabel_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void refresh();
  void rebuild();
  QWidget* part1(const ProtoRules& r, QWidget* parent);
  QWidget* taskRow(const PTask& t, QWidget* parent);
  QWidget* part2(const ProtoRules& r, QWidget* parent);
  QWidget* part3(const ProtoRules& r, QWidget* parent);

  Model& m_;
  QString sat_;
  bool byTopic_ = false;
  bool bySub_;
  std::optional<qint64> focus_;
  QMap<qint64, QString> notes_;
  QMap<qint64, QString> newTask_;
  QMap<qint64, QString> goal_;
  QMap<qint64, bool> goalQ_;
  QString saved_;
  quint64 reloads_ = 0;
  QSet<QString> creating_;
  bool dirty_ = true;
  // What the parts on the page were built from.
  struct BuiltFrom {
    ProtoData proto;
    QString sat;
    bool byTopic = false;
    bool bySub = false;
    bool dictation = false;
    bool operator==(const BuiltFrom&) const = default;
  };
  BuiltFrom built_;

  QVBoxLayout* page_;
  QLabel* title_;
  QLabel* error_;
  QWidget* loading_;
  QWidget* noMeeting_;
  QPointer<QWidget> parts_;
  QPointer<QLabel> savedLabel_;
};

}  // namespace nork
