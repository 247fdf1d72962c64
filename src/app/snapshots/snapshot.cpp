/*
 * Puts the running program's model into the state a screen number asks for, then grabs the main
 * window's content after a wait. The words after the switch become a plan, which fixes both the
 * screen and the wait. The model changes are made between turning the saving of view choices off
 * and on again.
 */
#include "app/snapshots/snapshot.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <QWidget>

#include "app/snapshots/switches.h"
#include "core/log.h"
#include "model/model.h"
#include "model/model_chat.h"
#include "model/view_saves.h"
#include "tasks/board_groups.h"
#include "ui/window/all_tasks_button.h"

namespace nork {

namespace {

// The pattern admits only a sign and digits, and toInt adds the int range: "+9" gives 9, while
// "9.5" or a number too large gives no screen.
std::optional<SnapshotPlan> snapshotPlanOf(const QStringList& values) {
  if (values.size() < 2) return std::nullopt;
  SnapshotPlan plan;
  plan.out = values.at(0);
  static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
  bool ok = false;
  const int screen = values.at(1).toInt(&ok);
  if (ok && whole.match(values.at(1)).hasMatch()) plan.screen = screen;
  if (values.size() > 2) plan.question = values.at(2);
  // Screens 9 and 10 have long waits of their own, whatever the question. Elsewhere a question
  // raises the wait from 1.5 to 40 seconds.
  if (plan.screen == 9)
    plan.waitMs = 120000;
  else if (plan.screen == 10)
    plan.waitMs = 150000;
  else
    plan.waitMs = plan.question.isEmpty() ? 1500 : 40000;
  return plan;
}

}  // namespace

std::optional<SnapshotPlan> snapshotPlan(const QStringList& args) {
  const std::optional<QStringList> values = switchValues(args, QLatin1String("--snapshot"));
  return values ? snapshotPlanOf(*values) : std::nullopt;
}

void windowSnapshot(const SwitchScene& scene, const QStringList& values) {
  if (const std::optional<SnapshotPlan> plan = snapshotPlanOf(values))
    runSnapshot(scene.model, scene.content, *plan);
}

void runSnapshot(Model& m, QWidget* content, const SnapshotPlan& plan) {
  // The screen is set up for the picture only: the user's saved choices stay.
  saveViewChoices(m, false);
  // A plan without a number is treated as 0, which falls to the default case and opens tab 0.
  switch (plan.screen.value_or(0)) {
    case 9:
      m.syncing.set(true);
      break;
    case 10:
      m.tab.set(MeetingTab::transcript);
      break;
    case 11:
      m.openTasks(m.selected());
      break;
    case 12:
      // Grouping by meeting is the table's: whichever mode was used last, the
      // board opens on the table.
      m.taskMode.set(boardMode::table);
      m.taskGroup.set(QStringLiteral("meet"));
      m.openTasks(std::nullopt);
      break;
    case 13:
    case 14:
    case 15: {
      static const QStringList scopes{QStringLiteral("month"), QStringLiteral("week"), QStringLiteral("day")};
      // The case labels keep the index between 0 and 2; screen 14 gives 1, the week.
      m.calScope.set(scopes[*plan.screen - 13]);
      m.showAll.set(false);
      m.showCal.set(true);
      break;
    }
    case 21:
      m.searchOpen.set(true);
      m.query.set(QStringLiteral("сканер"));
      break;
    default:
      m.tab.set(MeetingTab(plan.screen.value_or(0)));
      break;
  }
  saveViewChoices(m, true);
  // The question goes to the selected meeting; with none selected it is dropped, though the longer
  // wait stays.
  if (!plan.question.isEmpty() && m.selected()) ask(m, *m.selected(), plan.question);
  const QPointer<QWidget> target(content);
  const QString out = plan.out;
  // The plan may be gone when this fires, so the path is copied.
  QTimer::singleShot(plan.waitMs, content, [target, out] {
    if (!target) return;
    if (!target->grab().save(out, "PNG")) qCDebug(lcApp) << "the snapshot was not written";
  });
}

}  // namespace nork
