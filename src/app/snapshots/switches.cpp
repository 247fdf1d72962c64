/*
 * Holds the switch table and the reader that matches a command line against it. Reading runs
 * nothing: it sorts the switches found into a single picture call or a list for the launch, and
 * notes the messages to show. The small functions above the table adapt a switch's words to the
 * model or the desk tools. The order of the rows matters, since the reader walks the table and not
 * the command line.
 */
#include "app/snapshots/switches.h"

#include <QFileInfo>
#include <QUrl>

#include "app/desk_tools.h"
#include "app/snapshots/bar_snapshot.h"
#include "app/snapshots/card_snapshot.h"
#include "app/snapshots/clip_settings_snapshot.h"
#include "app/snapshots/clip_snapshot.h"
#include "app/snapshots/hotkey_snapshot.h"
#include "app/snapshots/panel_snapshot.h"
#include "app/snapshots/shot_snapshot.h"
#include "app/snapshots/snapshot.h"
#include "app/snapshots/task_snapshot.h"
#include "model/model.h"
#include "model/model_ai.h"
#include "model/model_pdf.h"
#include "ui/bar/flow.h"

namespace nork {

namespace {

// A value that is itself a switch is no value.
bool isValue(const QString& word) {
  // One dash is not enough to make a switch, so "-5" still counts as a value.
  return !word.startsWith(QStringLiteral("--"));
}

// Up to the next switch, made absolute against the folder the program was started in.
QStringList importPathsOf(const QStringList& values) {
  QStringList paths;
  for (const QString& value : values) {
    // In "--import a.wav b.wav --snapshot p.png 0" the paths are a.wav and b.wav; the rest of the
    // line belongs to the next switch.
    if (!isValue(value)) break;
    paths << QFileInfo(value).absoluteFilePath();
  }
  return paths;
}

// The short description of the newest meeting listed now.
void generateNewest(const SwitchScene& scene, const QStringList&) {
  Model& m = scene.model;
  // With no meetings listed there is nothing to describe, and the switch does nothing.
  if (!m.items().isEmpty()) generate(m, m.items().first(), Kind::Short);
}

void importFiles(const SwitchScene& scene, const QStringList& values) {
  QList<QUrl> urls;
  for (const QString& path : importPathsOf(values)) urls << QUrl::fromLocalFile(path);
  scene.model.importFiles(urls);
}

void exportTestReport(const SwitchScene& scene, const QStringList& values) {
  if (!values.isEmpty()) pdfTest(scene.model, values.first());
}

void tourSnapshot(const SwitchScene& scene, const QStringList& values) {
  scene.tools.flow().tourSnapshotTest(values.value(0));
}

// Looks only at the words the switch cannot do without. In "--snapshot p.png --import" the second
// needed word is itself a switch, so the values are lacking. A row that needs none never lacks.
bool lacksValues(const Switch& row, const QStringList& values) {
  for (int i = 0; i < row.values; ++i)
    if (i >= values.size() || !isValue(values.at(i))) return true;
  return false;
}

}  // namespace

const QList<Switch>& switches() {
  using enum SwitchPhase;
  // Built on first use and kept for the rest of the run, because a SwitchCall holds a pointer to
  // its row. The picture rows stand before the others, and readCommandLine relies on that.
  static const QList<Switch> table{
      {"--qt-snapshot", 1,
       QStringLiteral("--qt-snapshot: потрібен шлях до файлу PNG, наприклад: --qt-snapshot задача.png"),
       picture, quickTaskSnapshot},
      {"--hk-snapshot", 1,
       QStringLiteral("--hk-snapshot: потрібен шлях до файлу PNG, наприклад: --hk-snapshot клавіші.png"),
       picture, hotKeySnapshot},
      {"--tour-snapshot", 1,
       QStringLiteral("--tour-snapshot: потрібна тека для файлів PNG, наприклад: --tour-snapshot навчання"),
       picture, tourSnapshot},
      {"--shot-snapshot", 2,
       QStringLiteral("--shot-snapshot: потрібні два шляхи до файлів PNG, наприклад: "
                      "--shot-snapshot редактор.png результат.png"),
       picture, shotSnapshot},
      {"--bar-snapshot", 2,
       QStringLiteral("--bar-snapshot: потрібні шлях до файлу PNG і край екрана, наприклад: "
                      "--bar-snapshot бар.png left open 0.5"),
       picture, barSnapshot},
      {"--panel-snapshot", 2,
       QStringLiteral("--panel-snapshot: потрібні шлях до файлу PNG і режим панелі, наприклад: "
                      "--panel-snapshot панель.png dock"),
       picture, panelSnapshot},
      {"--card-snapshot", 1,
       QStringLiteral("--card-snapshot: потрібен шлях до файлу PNG, наприклад: --card-snapshot картка.png"),
       picture, cardSnapshot},
      {"--clip-settings-snapshot", 1,
       QStringLiteral(
           "--clip-settings-snapshot: потрібен шлях до файлу PNG, наприклад: --clip-settings-snapshot "
           "буфер.png"),
       picture, clipSettingsSnapshot},
      {"--clip-snapshot", 1,
       QStringLiteral("--clip-snapshot: потрібна тека для файлів PNG, наприклад: --clip-snapshot буфер"),
       picture, clipSnapshot},
      // The newest meeting is the one listed before the imports come in.
      {"--generate", 0, QString(), ownStart, generateNewest},
      {"--import", 0, QString(), handedOver, importFiles},
      {"--snapshot", 2,
       QStringLiteral("--snapshot: потрібні шлях до файлу PNG і номер екрана, наприклад: "
                      "--snapshot знімок.png 0"),
       ownStart, windowSnapshot},
      {"--pdf-test", 1,
       QStringLiteral("--pdf-test: потрібен шлях до файлу PDF, наприклад: --pdf-test звіт.pdf"), ownStart,
       exportTestReport},
  };
  return table;
}

// Matches a whole word and stops at its first place on the line. A switch that is the last word
// gives an empty list, which differs from no switch at all.
std::optional<QStringList> switchValues(const QStringList& args, QLatin1String name) {
  const qsizetype at = args.indexOf(name, 1);
  // A missing name gives -1, which this test catches as well.
  if (at < 1) return std::nullopt;
  return args.mid(at + 1);
}

// Goes through the table once and looks for each row on the line, so the calls come out in table
// order however the user typed them. The result holds what was asked and what to say; acting on it
// is left to the caller.
CommandLine readCommandLine(const QStringList& args) {
  CommandLine line;
  QStringList ownStart;
  for (const Switch& row : switches()) {
    std::optional<QStringList> values = switchValues(args, QLatin1String(row.name));
    if (!values) continue;
    const bool lacks = lacksValues(row, *values);
    if (row.phase == SwitchPhase::picture) {
      // The first picture switch runs alone, so only its own values count.
      if (line.picture) continue;
      // Only the first message is kept, so the user is told of one missing value at a time.
      if (lacks && !line.lacking) line.lacking = row.usage;
      line.picture = SwitchCall{&row, *values};
      continue;
    }
    // A picture runs alone, so a later row's missing values no longer matter. This works because
    // the picture rows have been passed by now.
    if (lacks && !line.picture && !line.lacking) line.lacking = row.usage;
    if (row.phase == SwitchPhase::ownStart) ownStart << QLatin1String(row.name);
    // The paths are taken before the values are moved into the call below.
    if (row.phase == SwitchPhase::handedOver) line.imports = importPathsOf(*values);
    line.onLaunch << SwitchCall{&row, *std::move(values)};
  }
  // The names are joined into one message: with "--generate" and "--pdf-test" both given, it reads
  // "--generate, --pdf-test".
  if (!ownStart.isEmpty())
    line.refusal = QStringLiteral(
                       "Nork уже працює; %1 діє лише під час власного запуску. "
                       "Закрийте Nork і запустіть ще раз.")
                       .arg(ownStart.join(QStringLiteral(", ")));
  return line;
}

}  // namespace nork
