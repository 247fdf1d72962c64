/*
 * Reads the raw argument list without changing it or acting on it. Each search starts at index 1,
 * so the program's own name is never taken for a switch, and switches match only as whole
 * arguments. A word starting with "--" always counts as the next switch, never as a value.
 * Problems come back as ready messages for the user, and an empty optional means there is nothing
 * to report.
 */
#include "app/action_switches.h"

#include <QFileInfo>

namespace nork {

QStringList importPaths(const QStringList& args) {
  QStringList paths;
  // Only the first "--import" is read. With "--import a.wav b.wav --snapshot" the list holds a.wav
  // and b.wav; with a switch right after it, the list is empty.
  const qsizetype at = args.indexOf(QStringLiteral("--import"), 1);
  if (at < 1) return paths;
  for (qsizetype i = at + 1; i < args.size() && !args.at(i).startsWith(QStringLiteral("--")); ++i)
    paths << QFileInfo(args.at(i)).absoluteFilePath();
  return paths;
}

std::optional<QString> missingArgument(const QStringList& args) {
  // A value that is itself a switch is no value.
  const auto has = [&](qsizetype i) {
    return i < args.size() && !args.at(i).startsWith(QStringLiteral("--"));
  };
  // `values` counts only the required words, so a sample in `message` may show more:
  // "--bar-snapshot" needs two, though its sample goes on with "open 0.5".
  struct Need {
    const char* name;
    int values;
    QString message;
  };
  // The switches that render a picture, in the order the launch looks for
  // them: the first one present runs alone, so only its own values count.
  const Need pictures[]{
      {"--qt-snapshot", 1,
       QStringLiteral("--qt-snapshot: потрібен шлях до файлу PNG, наприклад: --qt-snapshot задача.png")},
      {"--hk-snapshot", 1,
       QStringLiteral("--hk-snapshot: потрібен шлях до файлу PNG, наприклад: --hk-snapshot клавіші.png")},
      {"--tour-snapshot", 1,
       QStringLiteral("--tour-snapshot: потрібна тека для файлів PNG, наприклад: --tour-snapshot навчання")},
      {"--shot-snapshot", 2,
       QStringLiteral("--shot-snapshot: потрібні два шляхи до файлів PNG, наприклад: "
                      "--shot-snapshot редактор.png результат.png")},
      {"--bar-snapshot", 2,
       QStringLiteral("--bar-snapshot: потрібні шлях до файлу PNG і край екрана, наприклад: "
                      "--bar-snapshot бар.png left open 0.5")},
      {"--panel-snapshot", 2,
       QStringLiteral("--panel-snapshot: потрібні шлях до файлу PNG і режим панелі, наприклад: "
                      "--panel-snapshot панель.png dock")},
      {"--card-snapshot", 1,
       QStringLiteral("--card-snapshot: потрібен шлях до файлу PNG, наприклад: --card-snapshot картка.png")},
      {"--clip-settings-snapshot", 1,
       QStringLiteral(
           "--clip-settings-snapshot: потрібен шлях до файлу PNG, наприклад: --clip-settings-snapshot "
           "буфер.png")},
      {"--clip-snapshot", 1,
       QStringLiteral("--clip-snapshot: потрібна тека для файлів PNG, наприклад: --clip-snapshot буфер")},
  };
  const Need others[]{
      {"--snapshot", 2,
       QStringLiteral("--snapshot: потрібні шлях до файлу PNG і номер екрана, наприклад: "
                      "--snapshot знімок.png 0")},
      {"--pdf-test", 1,
       QStringLiteral("--pdf-test: потрібен шлях до файлу PDF, наприклад: --pdf-test звіт.pdf")},
  };
  // Three answers: none when the switch is absent, true when a value is missing, false when all
  // are there. "--bar-snapshot бар.png --card-snapshot" gives true, as the second value is itself
  // a switch.
  const auto lacks = [&](const Need& need) -> std::optional<bool> {
    const qsizetype at = args.indexOf(QLatin1String(need.name), 1);
    if (at < 1) return std::nullopt;
    for (int i = 1; i <= need.values; ++i)
      if (!has(at + i)) return true;
    return false;
  };
  // The first picture switch present settles the result either way: when complete, it returns none
  // and the switches in `others` are not checked.
  for (const Need& need : pictures)
    if (const std::optional<bool> missing = lacks(need))
      return *missing ? std::optional<QString>(need.message) : std::nullopt;
  // Here a complete switch does not end the search, so "--snapshot a.png 0 --pdf-test" still
  // reports "--pdf-test".
  for (const Need& need : others)
    if (lacks(need).value_or(false)) return need.message;
  return std::nullopt;
}

std::optional<QString> onlyInOwnStart(const QStringList& args) {
  QStringList found;
  // Names are joined in this list's order, not the command line's, and each appears once however
  // often it was given.
  for (const char* name : {"--generate", "--snapshot", "--pdf-test"})
    if (args.indexOf(QLatin1String(name), 1) > 0) found << QLatin1String(name);
  if (found.isEmpty()) return std::nullopt;
  return QStringLiteral(
             "Nork уже працює; %1 діє лише під час власного запуску. "
             "Закрийте Nork і запустіть ще раз.")
      .arg(found.join(QStringLiteral(", ")));
}

}  // namespace nork
