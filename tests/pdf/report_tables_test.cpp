// The problems section's grouped tables and the tasks section's blocks by person.
#include <gtest/gtest.h>

#include "pdf/report_tables.h"
#include "report_fixture.h"

namespace nork::test {
namespace {

using ReportTables = ReportFixture;

// The tests write a problems description, dismissed problems and tasks into the meeting's files,
// then compare the HTML of problemsHtml and tasksHtml with markup put together here. The grid
// helper and the column and heading constants spell out the expected tables, so a change of the
// report's layout has to be repeated in them. Dates are counted from the fixture's fixed today,
// which is also passed to the functions under test.
QString grid(const QString& widths, const QString& body) {
  return "<table class=\"grid\"><colgroup>" + widths + "</colgroup>" + body + "</table>";
}
// The widths add up to 100%. Headings and rows stand in separate tables, so both repeat these
// columns to stay aligned.
const QString taskCols =
    "<col style=\"width:24%\"><col style=\"width:24%\"><col style=\"width:28%\"><col style=\"width:13%\">"
    "<col style=\"width:11%\">";
const QString taskHeads =
    "<tr><th>Проблема</th><th>Задача</th><th>Рішення</th><th>Відповідальний</th>"
    "<th>Дедлайн</th></tr>";
const QString probCols = "<col style=\"width:38%\"><col style=\"width:34%\"><col style=\"width:28%\">";
const QString probHeads = "<tr><th>Проблема</th><th>Що пропонували</th><th>Задача</th></tr>";

TEST_F(ReportTables, ProblemsAndTheirTasksInFourGroups) {
  describe(Kind::Problems,
           "Вступ без назви.\n"
           "- **Брак техніки.** Чому це проблема: клієнт чекає. Пропонували: перенести дедлайн. "
           "Рішення не знайдено. Хто сказав: Олена.\n"
           "- **Низькі продажі:** Ціни <вищі> за ринок.\n"
           "- **Відкинута.** Не проблема.");
  // Lower case and without the full stop, yet it dismisses "Відкинута.", which then appears in no
  // table.
  put(dismissFile(txt), "[\"відкинута\"]");
  MeetItem both = task("Купити ноутбуки", "Олена", 1, "Брак техніки");
  // A second problem solved by the same task: its row names both, and the task is listed in both
  // problem rows.
  both.also = QStringList{"Низькі продажі"};
  // "(?)" counts as nobody, so the task lands among the undivided ones although it has a deadline.
  MeetItem vague = task("Знайти постачальника", "(?)", 5, "брак техніки");
  // The task's own detail fills the solution column. The task above has none and shows what was
  // proposed for its problem instead.
  vague.detail = "Порівняти три пропозиції.";
  // Has a person but no deadline, which is also enough to be undivided. With no problem it is
  // labelled as an assignment from the meeting.
  MeetItem loose = task("Звіт & план", "Ігор", std::nullopt);
  MeetItem unformed("task", false, "Не сформована", "", "Ігор", "");
  // Tied to a problem but not formed, so it is missing from the counts, the task rows and the
  // problem's task cell.
  unformed.problem = "Низькі продажі";
  items({both, vague, loose, unformed});

  const QString row1 =
      "<tr><td class=\"prob\">Брак техніки; Низькі продажі</td><td><b>Купити ноутбуки</b></td>"
      "<td class=\"tdet\">перенести дедлайн.</td><td class=\"who\">Олена</td><td class=\"due soon\">" +
      today.addDays(1).toString("dd.MM.yyyy") + "</td></tr>";
  const QString row2 =
      "<tr><td class=\"prob\">Брак техніки</td><td><b>Знайти постачальника</b></td>"
      "<td class=\"tdet\">Порівняти три пропозиції.</td><td class=\"miss\">не визначено</td>"
      "<td class=\"due ok\">" +
      today.addDays(5).toString("dd.MM.yyyy") + "</td></tr>";
  const QString row3 =
      "<tr><td class=\"prob\">доручення на нараді</td><td><b>Звіт &amp; план</b></td><td "
      "class=\"tdet\">—</td>"
      "<td class=\"who\">Ігор</td><td class=\"due miss\">не визначено</td></tr>";
  // The label before the reason is dropped, and so are the remarks on the missing solution and on
  // who spoke.
  const QString prob1 =
      "<tr><td class=\"prob\"><b>Брак техніки</b><div class=\"tdet\">клієнт чекає.</div></td>"
      "<td class=\"tdet\">перенести дедлайн.</td><td>Купити ноутбуки<br>Знайти постачальника</td></tr>";
  const QString prob2 =
      "<tr><td class=\"prob\"><b>Низькі продажі</b><div class=\"tdet\">Ціни &lt;вищі&gt; за ринок.</div></td>"
      "<td class=\"tdet\">—</td><td>Купити ноутбуки</td></tr>";
  // The group title, the headings and the first row share one "keep" block, so a heading is not
  // left alone at the foot of a page. Later rows, such as row3 and prob2, follow outside it as
  // tables of their own.
  EXPECT_EQ(problemsHtml(txt, today),
            "<div class=\"keep\"><div class=\"grp yes\">Розділені задачі · 1</div>" +
                grid(taskCols, taskHeads) + grid(taskCols, row1) + "</div>" +
                "<div class=\"keep\"><div class=\"grp no\">Нерозділені задачі · 2</div>" +
                grid(taskCols, taskHeads) + grid(taskCols, row2) + "</div>" + grid(taskCols, row3) +
                "<div class=\"keep\"><div class=\"grp yes\">Розділені проблеми · 2</div>" +
                grid(probCols, probHeads) + grid(probCols, prob1) + "</div>" + grid(probCols, prob2));
}

TEST_F(ReportTables, NothingToTabulateGivesTheDescriptionAsMarkdown) {
  describe(Kind::Problems, "- **Стара.** Вже не актуально.");
  // Spaces and case are ignored in the match. With no live problem and no task left, the
  // description is printed as it is, the dismissed problem included.
  put(dismissFile(txt), "[\" СТАРА \"]");
  EXPECT_EQ(problemsHtml(txt, today), "<ul><li><b>Стара.</b> Вже не актуально.</li></ul>");
  // One task is enough to bring the tables back, but the dismissed problem is not named as its
  // reason and gets no row.
  items({task("Задача", "Олена", 1, "Стара")});  // solves a dismissed problem only
  EXPECT_TRUE(problemsHtml(txt, today).contains("доручення на нараді"));
  EXPECT_FALSE(problemsHtml(txt, today).contains("Розділені проблеми"));
}

TEST_F(ReportTables, DeadlineClassesAgainstToday) {
  struct Due {
    int days;
    QString state;
    QString cls;
  };
  // Up to 2 days ahead is "soon" and 3 is "ok". A past date is "late" unless the task is done,
  // which makes it "soon".
  const QList<Due> cases = {{0, "new", "soon"},       {2, "progress", "soon"}, {3, "new", "ok"},
                            {-1, "progress", "late"}, {-1, "done", "soon"},    {-7, "blocked", "late"}};
  for (const Due& c : cases)
    EXPECT_EQ(dueClass(today.addDays(c.days), c.state, today), c.cls)
        << c.days << " " << c.state.toStdString();

  MeetItem doneOld = task("Старе", "Олена", -1);
  doneOld.done = true;  // no status: the older flag decides
  items({doneOld});
  EXPECT_TRUE(tasksHtml(txt, today).contains("<td class=\"due soon\">"));
}

TEST_F(ReportTables, TasksByPersonMostTasksFirstNearestDeadlineFirst) {
  MeetItem detailed = task("А-друга", "А", 1);
  detailed.detail = "Деталь <повна>";
  // Saved out of order on purpose. А has 3 tasks, the question not counted, nobody has 2, and Б
  // and the single space have 1 each. The space is a group of its own, apart from the empty name.
  items({task("А-без-дати", "А", std::nullopt), detailed, task("Б-одна", "Б", 3), task("Нічия-1", "", 0),
         task("А-перша", "А", 0), task("Нічия-2", "", std::nullopt), task("Пробіл", " ", 4),
         MeetItem("question", true, "Питання", "", "А", "")});
  const QString html = tasksHtml(txt, today);
  const auto at = [&](const QString& s) { return html.indexOf(s); };
  EXPECT_LT(at("<b>А</b><span>3</span>"), at("<b>Без відповідального</b><span>2</span>"));
  EXPECT_LT(at("<b>Без відповідального</b>"), at("<b>Б</b><span>1</span>"));
  EXPECT_LT(at("<b>Б</b>"), at("<b> </b><span>1</span>"));
  // Within a person the order is today, tomorrow, then no date, the reverse of how they were
  // saved.
  EXPECT_LT(at("А-перша"), at("А-друга"));
  EXPECT_LT(at("А-друга"), at("А-без-дати"));
  EXPECT_TRUE(
      html.contains("<tr><td><b>А-друга</b><div class=\"tdet\">Деталь &lt;повна&gt;</div></td>"
                    "<td class=\"due soon\">" +
                    today.addDays(1).toString("dd.MM.yyyy") + "</td></tr>"));
  // A missing deadline is a dash here, while the problems table spells it out as not determined.
  EXPECT_TRUE(html.contains("<tr><td><b>А-без-дати</b></td><td class=\"due none\">—</td></tr>"));
  EXPECT_FALSE(html.contains("Питання"));
  items({});
  EXPECT_EQ(tasksHtml(txt, today), "");
}

}  // namespace
}  // namespace nork::test
