#include "app/action_switches.h"

#include <QFileInfo>

namespace nork {

QStringList importPaths(const QStringList& args) {
  QStringList paths;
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
  if (const qsizetype at = args.indexOf(QStringLiteral("--snapshot"), 1);
      at > 0 && !(has(at + 1) && has(at + 2)))
    return QStringLiteral(
        "--snapshot: потрібні шлях до файлу PNG і номер екрана, наприклад: "
        "--snapshot знімок.png 0");
  if (const qsizetype at = args.indexOf(QStringLiteral("--panel-snapshot"), 1);
      at > 0 && !(has(at + 1) && has(at + 2)))
    return QStringLiteral(
        "--panel-snapshot: потрібні шлях до файлу PNG і режим панелі, наприклад: "
        "--panel-snapshot панель.png dock");
  if (const qsizetype at = args.indexOf(QStringLiteral("--hk-snapshot"), 1); at > 0 && !has(at + 1))
    return QStringLiteral("--hk-snapshot: потрібен шлях до файлу PNG, наприклад: --hk-snapshot клавіші.png");
  if (const qsizetype at = args.indexOf(QStringLiteral("--clip-settings-snapshot"), 1);
      at > 0 && !has(at + 1))
    return QStringLiteral(
        "--clip-settings-snapshot: потрібен шлях до файлу PNG, наприклад: --clip-settings-snapshot "
        "буфер.png");
  if (const qsizetype at = args.indexOf(QStringLiteral("--shot-snapshot"), 1);
      at > 0 && !(has(at + 1) && has(at + 2)))
    return QStringLiteral(
        "--shot-snapshot: потрібні два шляхи до файлів PNG, наприклад: "
        "--shot-snapshot редактор.png результат.png");
  if (const qsizetype at = args.indexOf(QStringLiteral("--qt-snapshot"), 1); at > 0 && !has(at + 1))
    return QStringLiteral("--qt-snapshot: потрібен шлях до файлу PNG, наприклад: --qt-snapshot задача.png");
  if (const qsizetype at = args.indexOf(QStringLiteral("--tour-snapshot"), 1); at > 0 && !has(at + 1))
    return QStringLiteral(
        "--tour-snapshot: потрібна тека для файлів PNG, наприклад: --tour-snapshot навчання");
  if (const qsizetype at = args.indexOf(QStringLiteral("--clip-snapshot"), 1); at > 0 && !has(at + 1))
    return QStringLiteral("--clip-snapshot: потрібна тека для файлів PNG, наприклад: --clip-snapshot буфер");
  if (const qsizetype at = args.indexOf(QStringLiteral("--bar-snapshot"), 1);
      at > 0 && !(has(at + 1) && has(at + 2)))
    return QStringLiteral(
        "--bar-snapshot: потрібні шлях до файлу PNG і край екрана, наприклад: "
        "--bar-snapshot бар.png left open 0.5");
  if (const qsizetype at = args.indexOf(QStringLiteral("--card-snapshot"), 1); at > 0 && !has(at + 1))
    return QStringLiteral("--card-snapshot: потрібен шлях до файлу PNG, наприклад: --card-snapshot картка.png");
  if (const qsizetype at = args.indexOf(QStringLiteral("--pdf-test"), 1); at > 0 && !has(at + 1))
    return QStringLiteral("--pdf-test: потрібен шлях до файлу PDF, наприклад: --pdf-test звіт.pdf");
  return std::nullopt;
}

std::optional<QString> onlyInOwnStart(const QStringList& args) {
  QStringList found;
  for (const char* name : {"--generate", "--snapshot", "--pdf-test"})
    if (args.indexOf(QLatin1String(name), 1) > 0) found << QLatin1String(name);
  if (found.isEmpty()) return std::nullopt;
  return QStringLiteral(
             "Nork уже працює; %1 діє лише під час власного запуску. "
             "Закрийте Nork і запустіть ще раз.")
      .arg(found.join(QStringLiteral(", ")));
}

}  // namespace nork
