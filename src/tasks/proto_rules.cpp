/*
 * Works out dates, ranks and task lists for one weekly protocol from its own copy of the data, the
 * Saturday and today's date. The Saturday gives planEnd, from which monthEnd and qEnd follow, and
 * horizon sorts tasks by these three limits. On the other side satTalk decides what L holds, and
 * people builds on L. Planned ends are compared as text, which equals date order for days written
 * "yyyy-MM-dd".
 */
#include "tasks/proto_rules.h"

#include <QLocale>
#include <algorithm>

#include "core/days.h"
#include "tasks/discuss.h"

namespace nork {

namespace {

bool ownedOpen(const PTask& t, qint64 uid) {
  return t.uid == uid && !t.done();
}

}  // namespace

bool codePointLess(const QString& a, const QString& b) {
  // UTF-16 order parts from code-point order only above U+FFFF.
  return a.toUcs4() < b.toUcs4();
}

ProtoRules::ProtoRules(std::optional<ProtoData> proto, QString sat, QDate today)
    : proto_(proto.value_or(ProtoData{})), sat_(std::move(sat)), today_(today) {}

QDate ProtoRules::dayOr(const QString& day) const {
  return parseDay(day).value_or(today_);
}

QString ProtoRules::d(const QString& day) {
  const auto read = parseDay(day);
  return read ? QLocale::c().toString(*read, QStringLiteral("dd.MM.yy")) : day;
}

QString ProtoRules::add(const QString& day, int days) const {
  return dayText(dayOr(day).addDays(days));
}

// The week runs to the Friday after its Saturday: 2024-06-01 gives 2024-06-07.
QString ProtoRules::planEnd() const {
  return add(sat_, 6);
}

// Going to the first of the next month and one day back gives the right length for any month,
// December included. The month is that of the week's end, so the Saturday 2024-06-29 gives
// 2024-07-31.
QString ProtoRules::monthEnd() const {
  const QDate e = dayOr(planEnd());
  return dayText(QDate(e.year(), e.month(), 1).addMonths(1).addDays(-1));
}

QString ProtoRules::qEnd() const {
  // The quarter of the week's end, not of its Saturday.
  const QDate e = dayOr(planEnd());
  // Integer division finds the quarter's first month: August gives 7 / 3 * 3 + 1 = 7, so the
  // quarter ends on 30 September.
  const int first = (e.month() - 1) / 3 * 3 + 1;
  return dayText(QDate(e.year(), first, 1).addMonths(3).addDays(-1));
}

// Completion is tested first, so a finished task with an end date stays in that date's week even
// if it still has a discuss text.
QString ProtoRules::satTalk(const PTask& t) const {
  if (t.done() && !t.fact_end.isEmpty()) return saturday(t.fact_end, today_);
  if (!t.discuss.isEmpty()) return saturday(std::nullopt, today_);
  return {};
}

// A lower rank sorts first, and the order of the tests is the rule: a discuss text outweighs even
// acceptance. Here done comes before the "no" verdict, whereas state tests "no" first, so the two
// can't share one chain of tests.
int ProtoRules::prk(const PTask& t) {
  if (!t.discuss.isEmpty()) return 3;
  if (t.accepted == u"ok") return t.subs < 1 ? 0 : 2;
  if (t.done()) return 1;
  if (!t.proof_need.isEmpty()) return 4;
  if (t.accepted == u"no") return 5;
  return 6;
}

QString ProtoRules::state(const PTask& t) {
  if (t.accepted == u"ok")
    return t.subs < 1 ? QStringLiteral("✓ прийнято швидко")
                      : QStringLiteral("✓ прийнято з матеріалами (") + QString::number(t.subs) + u')';
  if (t.accepted == u"no") {
    QString text = QStringLiteral("✗ не прийнято");
    if (!t.reject_reason.isEmpty()) text += QStringLiteral(": ") + t.reject_reason;
    return text;
  }
  if (!t.proof_need.isEmpty()) return QStringLiteral("⏳ чекає здачі");
  if (t.done()) return QStringLiteral("здано, на перевірці");
  return QStringLiteral("в роботі");
}

QString ProtoRules::who(const PTask& t) {
  return t.who.isEmpty() ? QStringLiteral("Без виконавця") : t.who;
}

QString ProtoRules::grp(const PTask& t) {
  return t.grp.isEmpty() ? QStringLiteral("Без групи") : t.grp;
}

// An open task with a discuss text is listed whichever Saturday this protocol is for; a finished
// one only in its own week.
QList<PTask> ProtoRules::L() const {
  QList<PTask> out;
  for (const PTask& t : proto_.tasks)
    if (satTalk(t) == sat_ || (!t.discuss.isEmpty() && !t.done())) out.append(t);
  return out;
}

QStringList ProtoRules::order(QStringList names) const {
  auto position = [this](const QString& name) {
    const qsizetype at = proto_.groups.indexOf(name);
    // Unknown groups share position 99 and so follow the known ones, ordered among themselves by
    // code point. This holds while the protocol has at most 99 groups.
    return at < 0 ? qsizetype(99) : at;
  };
  std::stable_sort(names.begin(), names.end(), [&](const QString& a, const QString& b) {
    const qsizetype pa = position(a), pb = position(b);
    return pa != pb ? pa < pb : codePointLess(a, b);
  });
  return names;
}

QList<PTask> ProtoRules::sorted(QList<PTask> tasks) {
  std::stable_sort(tasks.begin(), tasks.end(), [](const PTask& a, const PTask& b) {
    const int ra = prk(a), rb = prk(b);
    return ra != rb ? ra < rb : a.row < b.row;
  });
  return tasks;
}

// Open tasks count whatever their dates, so a person may be listed here and still have nothing in
// openOf or horizon.
QList<PUser> ProtoRules::people() const {
  const QList<PTask> week = L();
  QList<PUser> out;
  for (const PUser& u : proto_.users) {
    const bool planned = std::any_of(proto_.tasks.cbegin(), proto_.tasks.cend(), [&](const PTask& t) {
      return t.uid == u.id && (!t.done() || week.contains(t));
    });
    if (planned) out.append(u);
  }
  return out;
}

// Standing tasks are left out because horizon returns them in `g`. Tasks due after this week are
// kept, so callers that want the week alone must compare dates themselves.
QList<PTask> ProtoRules::openOf(qint64 uid) const {
  QList<PTask> out;
  for (const PTask& t : proto_.tasks)
    if (ownedOpen(t, uid) && t.ongoing.isEmpty()) out.append(t);
  // Tasks with no planned end come after every dated one.
  auto key = [](const PTask& t) { return t.plan_end.isEmpty() ? QStringLiteral("9") : t.plan_end; };
  std::stable_sort(out.begin(), out.end(), [&](const PTask& a, const PTask& b) { return key(a) < key(b); });
  return out;
}

// The lower limits are exclusive and the upper ones inclusive. For the Saturday 2024-05-04 the
// limits are 05-10, 05-31 and 06-30: a task due 05-31 goes to `m`, one due 06-01 to `q`, and one
// due 05-10 or 07-01 to neither. An empty planned end is less than any date and so is left out
// too.
Horizon ProtoRules::horizon(qint64 uid) const {
  const QString week = planEnd(), month = monthEnd(), quarter = qEnd();
  Horizon h;
  for (const PTask& t : proto_.tasks) {
    if (!ownedOpen(t, uid)) continue;
    if (!t.ongoing.isEmpty())
      h.g.append(t);
    else if (week < t.plan_end && t.plan_end <= month)
      h.m.append(t);
    else if (month < t.plan_end && t.plan_end <= quarter)
      h.q.append(t);
  }
  return h;
}

}  // namespace nork
