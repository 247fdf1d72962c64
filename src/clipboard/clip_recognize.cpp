// Text in pictures: the tesseract program reads a picture entry in a pool
// thread; the text is kept on the entry for search, added to the history as
// its own entry and put on the clipboard.

#include <QFileInfo>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>

#include "clipboard/clip.h"
#include "core/async.h"
#include "core/log.h"
#include "platform/clipboard_source.h"
#include "platform/program_run.h"

namespace nork {

namespace {

// Preferred first; only those with data installed are asked for.
const QStringList ocrLanguages{QStringLiteral("ukr"), QStringLiteral("eng"), QStringLiteral("rus")};

QString runTesseract(const QStringList& args, int timeoutMs) {
  ProgramRunSpec spec;
  spec.program = QStringLiteral("tesseract");
  spec.arguments = args;
  // The text of one picture; far more is no reading of it.
  spec.outputCap = 4 << 20;
  spec.timeout = std::chrono::milliseconds(timeoutMs);
  const Result<ProgramOutput> run = runProgram(spec);
  if (!run) {
    qCWarning(lcClip).noquote() << "tesseract:" << run.error();
    return {};
  }
  if (run->crashed) return {};
  return QString::fromUtf8(run->out);
}

// The best reading of every line, in the order the program found them.
QString readText(const QImage& image) {
  QTemporaryDir dir;
  const QString png = dir.path() + QStringLiteral("/picture.png");
  if (!dir.isValid() || !image.save(png, "PNG")) return {};
  const QStringList installed =
      runTesseract({QStringLiteral("--list-langs")}, 30000).split(QLatin1Char('\n'));
  QStringList langs;
  for (const QString& l : ocrLanguages)
    if (installed.contains(l)) langs.append(l);
  QStringList args{png, QStringLiteral("stdout")};
  if (!langs.isEmpty()) args << QStringLiteral("-l") << langs.join(QLatin1Char('+'));
  QStringList lines;
  for (const QString& line : runTesseract(args, 120000).split(QLatin1Char('\n'))) {
    const QString kept = line.trimmed();
    if (!kept.isEmpty() && kept != QStringLiteral("\f")) lines.append(kept);
  }
  return lines.join(QLatin1Char('\n'));
}

}  // namespace

void Clip::recognize(const ClipItem& item) {
  if (ocrBusy()) return;
  // The whole picture, not the card's smaller one, read with the text off the
  // main thread; a look at the folder is all that is done here.
  QStringList paths;
  for (const auto& source : pictureSources(item))
    if (QFileInfo(source.second).isFile()) paths.append(source.second);
  if (paths.isEmpty()) return;
  ocrBusy.set(item.id);
  note.set(QStringLiteral("Розпізнаю текст…"));
  const auto read = asyncRun([paths] {
    std::optional<QImage> image;
    for (const QString& path : paths)
      if ((image = readClipPicture(path))) break;
    return image ? readText(*image) : QString();
  });
  onResultReady(read, this, [this, id = item.id](const QString& text) { recognized(id, text); });
}

void Clip::recognized(const QString& id, const QString& text) {
  ocrBusy.set(std::nullopt);
  const QString found = text.trimmed();
  const auto clearNote = [this](int ms) { QTimer::singleShot(ms, this, [this] { note.set(std::nullopt); }); };
  if (found.isEmpty()) {
    note.set(QStringLiteral("На картинці тексту не знайдено"));
    clearNote(2500);
    return;
  }
  const auto at =
      std::find_if(db().items.begin(), db().items.end(), [&](const ClipItem& i) { return i.id == id; });
  if (at != db().items.end()) {
    const qsizetype n = at - db().items.begin();
    db.update([&](ClipDB& d) { d.items[n].ocr = found; });
    trim();
    save();
  }
  ClipItem entry;
  entry.id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
  entry.kind = clipKind(found);
  entry.text = found;
  entry.app = QStringLiteral("Текст зі скріну");
  entry.bundle = QStringLiteral("ua.vokalyte.app");
  entry.at = QDateTime::currentDateTimeUtc();
  add(entry);

  auto* data = new QMimeData;
  data->setText(found);
  source_.write(data);
  lastCount_ = source_.changeCount();

  filter.set({});
  kinds.set({});
  app.set(std::nullopt);
  query.set({});
  sel.set(0);
  if (preview())
    preview.set(db().items.isEmpty() ? std::nullopt : std::optional<ClipItem>(db().items.first()));
  note.set(QStringLiteral("Текст у буфері — ↩ вставити"));
  clearNote(3000);
}

}  // namespace nork
