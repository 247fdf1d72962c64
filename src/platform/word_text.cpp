#include "platform/word_text.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QUrl>

#include "core/stored_files.h"
#include "platform/private_folders.h"
#include "platform/program_run.h"

namespace nork {

namespace {

QMutex converterLock;
QString converterProgram;

QString converter() {
  QMutexLocker lock(&converterLock);
  if (!converterProgram.isEmpty()) return converterProgram;
  return QStandardPaths::findExecutable(QStringLiteral("soffice"));
}

// Strict UTF-8; a leading byte-order mark is dropped.
std::optional<QString> fromUtf8(const QByteArray& bytes) {
  QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = decode(bytes);
  if (decode.hasError()) return std::nullopt;
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  return text;
}

}  // namespace

void setWordConverter(const QString& program) {
  QMutexLocker lock(&converterLock);
  converterProgram = program;
}

std::optional<QString> wordText(const QString& path, int timeoutMs) {
  const QString program = converter();
  if (program.isEmpty()) return std::nullopt;
  // An absolute path can never be taken for an option.
  const QString source = QFileInfo(path).absoluteFilePath();
  // Mode 0700: the document's text stays the user's own; a crash's leftover
  // is removed at the next start.
  QTemporaryDir work(privateFolderTemplate(QStringLiteral("work")));
  if (!work.isValid()) return std::nullopt;
  const QString out = work.filePath(QStringLiteral("out"));
  if (!QDir().mkpath(out)) return std::nullopt;

  ProgramRunSpec run;
  run.program = program;
  // "Text (encoded)" with UTF8: the plain "Text" filter writes in the locale's
  // charset, which turns Cyrillic into question marks under a C locale.
  run.arguments = {
      QStringLiteral("-env:UserInstallation=") +
          QUrl::fromLocalFile(work.filePath(QStringLiteral("profile"))).toString(QUrl::FullyEncoded),
      QStringLiteral("--headless"),
      QStringLiteral("--norestore"),
      QStringLiteral("--convert-to"),
      QStringLiteral("txt:Text (encoded):UTF8"),
      QStringLiteral("--outdir"),
      out,
      source};
  // A run past its time goes down with every helper it started in its group.
  run.timeout = std::chrono::milliseconds(timeoutMs);
  const Result<ProgramOutput> ran = runProgram(run);
  if (!ran || !ran->exitedZero()) return std::nullopt;

  // The one file the converter wrote, named after the source.
  const QFileInfoList made = QDir(out).entryInfoList(QDir::Files | QDir::Hidden);
  if (made.size() != 1) return std::nullopt;
  const std::optional<QByteArray> bytes = readBytes(made.first().absoluteFilePath(), storeCap::text);
  if (!bytes) return std::nullopt;
  return fromUtf8(*bytes);
}

}  // namespace nork
