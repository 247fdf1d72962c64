/*
 * Gives the protocol tests one shared week as JSON together with the text it must save to, and
 * helpers that reduce results to row numbers or names. The two example functions belong together:
 * the text is what the JSON yields for Saturday 2026-01-24 with a comment on row 101, so a change
 * to one needs the same change in the other. Functions are inline because more than one test
 * source includes them.
 */
#pragma once
// Protocol rows for the weekly protocol tests, and readable failure output.

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <ostream>

#include "tasks/protocol.h"

namespace nork {

// GoogleTest finds these printers by argument-dependent lookup, so they must stay in the namespace
// of the types they print.
inline void PrintTo(const PTask& t, std::ostream* os) {
  *os << QJsonDocument(t.toJson()).toJson(QJsonDocument::Compact).toStdString();
}
inline void PrintTo(const PUser& u, std::ostream* os) {
  *os << QJsonDocument(u.toJson()).toJson(QJsonDocument::Compact).toStdString();
}
inline void PrintTo(const ProtoData& p, std::ostream* os) {
  *os << QJsonDocument(p.toJson()).toJson(QJsonDocument::Compact).toStdString();
}

}  // namespace nork

namespace nork::test {

// Order and repeats are kept, so one comparison checks selection and sorting together.
inline QList<qint64> rowsOf(const QList<PTask>& tasks) {
  QList<qint64> out;
  for (const PTask& t : tasks) out.append(t.row);
  return out;
}

inline QStringList namesOf(const QList<PUser>& users) {
  QStringList out;
  for (const PUser& u : users) out.append(u.name);
  return out;
}

// The protocol of Saturday 2026-01-24 from the example the saved text is
// checked against: two groups, two people, six tasks.
inline const char* exampleProtocol() {
  // Row 102 stands before 101, and row 103 has no status or uid and an empty person and group, so
  // decoding this week exercises sorting, fallback words and missing keys. The unknown hub_only
  // key must not stop it.
  return R"({
  "tasks": [
    {"row":102,"name":"Ремонт лінії","status":"done","accepted":"","proof_need":"","discuss":"",
     "fact_end":"2026-01-22","plan_end":"","ongoing":"","reject_reason":"","uid":1,"who":"Майстер",
     "grp":"Виробництво","subs":0},
    {"row":101,"name":"Звіт за тиждень","status":"done","accepted":"ok","proof_need":"","discuss":"",
     "fact_end":"2026-01-23","plan_end":"","ongoing":"","reject_reason":"","uid":2,"who":"Бухгалтер",
     "grp":"Офіс","subs":0},
    {"row":103,"name":"Погодити кошторис","accepted":"no","proof_need":"","discuss":"1",
     "fact_end":"","plan_end":"","ongoing":"","reject_reason":"немає підпису","who":"","grp":"","subs":0,
     "hub_only":"ignored"},
    {"row":104,"name":"Замовити деталі","accepted":"","proof_need":"","discuss":"","fact_end":"",
     "plan_end":"2026-01-29","ongoing":"","reject_reason":"","uid":1,"who":"Майстер","grp":"Виробництво",
     "subs":0},
    {"row":105,"name":"Оновити інструкцію","accepted":"","proof_need":"","discuss":"","fact_end":"",
     "plan_end":"2026-02-13","ongoing":"","reject_reason":"","uid":1,"who":"Майстер","grp":"Виробництво",
     "subs":0},
    {"row":107,"name":"Безпека праці","accepted":"","proof_need":"","discuss":"","fact_end":"",
     "plan_end":"","ongoing":"1","reject_reason":"","uid":1,"who":"Майстер","grp":"Виробництво","subs":0}
  ],
  "meeting": {"id": 812, "title": "Суботня нарада", "t_from": "10:00", "details": ""},
  "groups": ["Виробництво", "Офіс"],
  "users": [{"id":1,"name":"Майстер","side":"Виробництво"},{"id":2,"name":"Бухгалтер","side":"Офіс"}]
})";
}

// The text that example saves, line by line.
inline QString exampleText() {
  // Row 103 stands among the hand-ins because it is marked for discussion. Row 105, due 13.02.26,
  // is past the month's end but inside the quarter, so it appears in the plan and again under the
  // quarter. Row 104, due 29.01.26, ends within the week and appears in the plan alone.
  const QStringList lines = {
      "Протокол наради 24.01.26",
      "",
      "## Виробництво",
      "### Майстер",
      "- 102. Ремонт лінії — на перевірці",
      "",
      "## Офіс",
      "### Бухгалтер",
      "- 101. Звіт за тиждень — ✓ прийнято. Коментар: без зауважень",
      "",
      "## Без групи",
      "### Без виконавця",
      "- 103. Погодити кошторис — ✗ не прийнято: немає підпису",
      "",
      "# План на тиждень (дедлайн 30.01.26)",
      "",
      "## Виробництво",
      "### Майстер — на тиждень: 1",
      "- ↷ 104. Замовити деталі — до 29.01.26",
      "- ↷ 105. Оновити інструкцію — до 13.02.26",
      "",
      "# Плани на кінець місяця (31.01.26) і квартал (31.03.26)",
      "### Майстер",
      "- квартал: 105. Оновити інструкцію — до 13.02.26",
      "- ♾ 107. Безпека праці",
  };
  // Joining adds no line break at the end, so the saved text must not have one either.
  return lines.join('\n');
}

}  // namespace nork::test
