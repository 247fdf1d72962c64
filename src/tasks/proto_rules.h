#pragma once

// The rules of the weekly protocol over one protocol and its Saturday: the
// week's dates, a task's rank and state, fallback names, and the lists the
// protocol's three parts and its saved text are built from. Pure: each call
// reads the protocol it was given, nothing is kept between calls.

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "tasks/protocol.h"

namespace nork {

// A person's tasks to the month's end, to the quarter's end, and standing goals.
struct Horizon {
  QList<PTask> m;
  QList<PTask> q;
  QList<PTask> g;
};

// Plain code-point order, not the alphabet's: Є, І and Ї before А.
bool codePointLess(const QString& a, const QString& b);

class ProtoRules {
 public:
  // An absent protocol counts as one with no tasks, groups or users; `today`
  // stands for the current moment wherever a day does not read.
  ProtoRules(std::optional<ProtoData> proto, QString sat, QDate today);

  // A day as "dd.MM.yy", or the text unchanged when it is no day.
  static QString d(const QString& day);
  // That many days later, as "yyyy-MM-dd", counted from today when the day does not read.
  QString add(const QString& day, int days) const;
  QString planEnd() const;
  QString monthEnd() const;
  QString qEnd() const;
  // The Saturday whose protocol the task belongs to, or empty.
  QString satTalk(const PTask& t) const;

  static int prk(const PTask& t);
  static QString state(const PTask& t);
  static QString who(const PTask& t);
  static QString grp(const PTask& t);

  // The week's hand-ins, in the hub's order.
  QList<PTask> L() const;
  QStringList order(QStringList names) const;
  static QList<PTask> sorted(QList<PTask> tasks);
  QList<PUser> people() const;
  QList<PTask> openOf(qint64 uid) const;
  Horizon horizon(qint64 uid) const;

  const ProtoData& proto() const { return proto_; }
  const QString& sat() const { return sat_; }

 private:
  QDate dayOr(const QString& day) const;

  ProtoData proto_;
  QString sat_;
  QDate today_;
};

}  // namespace nork
