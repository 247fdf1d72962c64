#include <gtest/gtest.h>

#include <QDir>

#include "app/snapshots/switches.h"

namespace nork {
namespace {

QString nameOf(const std::optional<SwitchCall>& call) {
  return call ? QLatin1String(call->row->name) : QString();
}

QStringList namesOf(const QList<SwitchCall>& calls) {
  QStringList names;
  for (const SwitchCall& call : calls) names << QLatin1String(call.row->name);
  return names;
}

QString usageOf(const char* name) {
  for (const Switch& row : switches())
    if (QLatin1String(row.name) == QLatin1String(name)) return row.usage;
  return {};
}

// Which picture runs and which missing value is said: the first picture switch
// of the table runs alone wherever it stands, so only its own values count.
TEST(CommandLine, TheFirstPictureSwitchRunsAloneAndOnlyItsValuesCount) {
  const struct {
    QStringList args;
    QString picture;
    QStringList values;
    const char* lacking;  // the switch whose usage is said, or none
  } cases[] = {
      {{"nork", "--panel-snapshot", "панель — 1.png", "dock", "--hk-snapshot", "клавіші.png"},
       "--hk-snapshot",
       {"клавіші.png"},
       nullptr},
      // The values run to the end of the line; each switch takes what it reads.
      {{"nork", "--hk-snapshot", "клавіші.png", "--panel-snapshot"},
       "--hk-snapshot",
       {"клавіші.png", "--panel-snapshot"},
       nullptr},
      // A picture switch puts the others' values out of the question.
      {{"nork", "--card-snapshot", "картка.png", "--snapshot"},
       "--card-snapshot",
       {"картка.png", "--snapshot"},
       nullptr},
      {{"nork", "--tour-snapshot", "--generate"}, "--tour-snapshot", {"--generate"}, "--tour-snapshot"},
      {{"nork", "--shot-snapshot", "редактор.png"}, "--shot-snapshot", {"редактор.png"}, "--shot-snapshot"},
      {{"nork", "--bar-snapshot", "бар.png", "left", "open", "0.2"},
       "--bar-snapshot",
       {"бар.png", "left", "open", "0.2"},
       nullptr},
      // Without a picture switch the others' values count, in the table's order.
      {{"nork", "--pdf-test", "--snapshot", "знімок.png"}, {}, {}, "--snapshot"},
      {{"nork", "--generate", "--pdf-test"}, {}, {}, "--pdf-test"},
      {{"nork", "--snapshot", "знімок.png", "0", "--pdf-test", "звіт — Олена.pdf"}, {}, {}, nullptr},
      // The program's own name is no switch.
      {{"--hk-snapshot"}, {}, {}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    const CommandLine line = readCommandLine(c.args);
    EXPECT_EQ(nameOf(line.picture), c.picture);
    if (line.picture) EXPECT_EQ(line.picture->values, c.values);
    EXPECT_EQ(line.lacking, c.lacking ? std::optional<QString>(usageOf(c.lacking)) : std::nullopt);
  }
}

// What the launched program runs, what a start hands the running copy, and
// what it refuses while one runs: the switches in the table's order, the
// files up to the next switch.
TEST(CommandLine, TheLaunchedProgramsSwitchesImportsAndRefusal) {
  const QString here = QDir::currentPath();
  const struct {
    QStringList args;
    QStringList onLaunch;
    QStringList imports;
    QString refused;  // the names the refusal lists; empty for none
  } cases[] = {
      {{"nork", "--pdf-test", "звіт.pdf", "--snapshot", "знімок.png", "0", "--generate"},
       {"--generate", "--snapshot", "--pdf-test"},
       {},
       "--generate, --snapshot, --pdf-test"},
      {{"nork", "--import", "нарада — понеділок.txt", "/вхідні/Олена Коваль.m4a", "--generate",
        "пізніше.txt"},
       {"--generate", "--import"},
       {here + "/нарада — понеділок.txt", "/вхідні/Олена Коваль.m4a"},
       "--generate"},
      {{"nork", "--import"}, {"--import"}, {}, {}},
      {{"nork"}, {}, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    const CommandLine line = readCommandLine(c.args);
    EXPECT_EQ(namesOf(line.onLaunch), c.onLaunch);
    EXPECT_EQ(line.imports, c.imports);
    if (c.refused.isEmpty()) {
      EXPECT_EQ(line.refusal, std::nullopt);
    } else {
      EXPECT_EQ(line.refusal, QStringLiteral("Nork уже працює; %1 діє лише під час власного запуску. "
                                             "Закрийте Nork і запустіть ще раз.")
                                  .arg(c.refused));
    }
  }
}

// Every switch of the table is named once, and each that needs a value says
// which in its usage, naming itself first.
TEST(CommandLine, EachSwitchIsNamedOnceAndItsUsageNamesIt) {
  QStringList seen;
  for (const Switch& row : switches()) {
    const QString name = QLatin1String(row.name);
    SCOPED_TRACE(name.toStdString());
    EXPECT_FALSE(seen.contains(name));
    seen << name;
    ASSERT_NE(row.run, nullptr);
    EXPECT_EQ(row.values > 0, !row.usage.isEmpty());
    if (row.values > 0) EXPECT_TRUE(row.usage.startsWith(name + QStringLiteral(": потріб")));
  }
}

}  // namespace
}  // namespace nork
