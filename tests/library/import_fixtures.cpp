/*
 * Produces input files for import tests: PDFs drawn with Qt, word processor files converted by
 * LibreOffice, and media made by ffmpeg. The writers check themselves with ASSERT macros, which on
 * failure return from the helper only, so the calling test goes on unless it looks for a fatal
 * failure. The external programs must be on the path.
 */
#include "import_fixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <memory>

namespace nork::test {

// Qt sets file times only on an open file. ReadWrite keeps the content, where WriteOnly would
// truncate it.
void setModified(const QString& path, const QDateTime& when) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadWrite)) << path.toStdString();
  ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
}

void writeTextPdf(const QString& path, const QStringList& pages) {
  QDir().mkpath(QFileInfo(path).path());
  QPdfWriter pdf(path);
  QPainter painter(&pdf);
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPointSize(14);
  painter.setFont(font);
  for (qsizetype i = 0; i < pages.size(); ++i) {
    // The first page exists once painting begins, so a new one is started only from the second
    // text on.
    if (i > 0) pdf.newPage();
    painter.drawText(QRect(0, 0, pdf.width(), pdf.height() / 4), Qt::AlignLeft | Qt::AlignTop, pages[i]);
  }
  // Ending the painter completes the document, so the check comes last and the file is ready on
  // return.
  ASSERT_TRUE(painter.end());
}

// The words exist only as pixels in an image, so the PDF holds no text to extract.
void writeScannedPdf(const QString& path) {
  QDir().mkpath(QFileInfo(path).path());
  QImage scan(600, 200, QImage::Format_RGB32);
  scan.fill(Qt::white);
  {
    // The inner scope ends this painter before the image is drawn into the PDF.
    QPainter on(&scan);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(40);
    on.setFont(font);
    on.drawText(scan.rect(), Qt::AlignCenter, QStringLiteral("Скан протоколу"));
  }
  QPdfWriter pdf(path);
  QPainter painter(&pdf);
  // The image is 600 by 200, so a height of a third of the width keeps its proportions.
  painter.drawImage(QRect(0, 0, pdf.width(), pdf.width() / 3), scan);
  ASSERT_TRUE(painter.end());
}

void writeWordDocuments(const QString& dir, const QString& base, const QString& html) {
  QTemporaryDir work;
  ASSERT_TRUE(work.isValid());
  // LibreOffice names its output after the source file, hence the base name here.
  const QString source = work.filePath(base + ".html");
  {
    // The scope closes the file, which flushes it before the converters read it.
    QFile f(source);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(html.toUtf8());
  }
  // HTML opens in the web editor, which has no export of its own: name the filters.
  const QStringList targets{"docx:MS Word 2007 XML", "odt:writer8"};
  // Declared after the temporary folder, so on an early return the processes are destroyed first
  // and the folder is removed after them.
  std::vector<std::unique_ptr<QProcess>> runs;
  for (const QString& target : targets) {
    auto run = std::make_unique<QProcess>();
    // LibreOffice locks its profile, so two conversions running at once need one each, here
    // profile-docx and profile-odt.
    const QString profile = work.filePath("profile-" + target.section(':', 0, 0));
    run->start("soffice", {"-env:UserInstallation=" + QUrl::fromLocalFile(profile).toString(), "--headless",
                           "--convert-to", target, "--outdir", dir, source});
    runs.push_back(std::move(run));
  }
  // Both conversions are already running, so the waits overlap.
  for (auto& run : runs) {
    ASSERT_TRUE(run->waitForFinished(600'000));  // LibreOffice is slow on a busy machine
    ASSERT_EQ(run->exitCode(), 0) << run->readAllStandardError().toStdString();
  }
  ASSERT_TRUE(QFileInfo::exists(dir + "/" + base + ".docx"));
  ASSERT_TRUE(QFileInfo::exists(dir + "/" + base + ".odt"));
}

void writeVideo(const QString& path, bool withSound) {
  QDir().mkpath(QFileInfo(path).path());
  QStringList args{"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=64x48:rate=10:duration=1"};
  // ffmpeg takes all inputs before the output options, so the sound flag is tested twice: here for
  // the second input, below for its codec.
  if (withSound)
    args << "-f"
         << "lavfi"
         << "-i"
         << "sine=frequency=440:duration=1:sample_rate=44100";
  args << "-c:v"
       << "mpeg4";
  if (withSound)
    args << "-c:a"
         << "aac"
         << "-shortest";
  args << path;
  QProcess run;
  run.start("ffmpeg", args);
  ASSERT_TRUE(run.waitForFinished(60'000));
  ASSERT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
}

// Spreads one mono tone over the six channels of a 5.1 layout, at the unusual rate of 37800 Hz.
void writeSurroundAudio(const QString& path) {
  QDir().mkpath(QFileInfo(path).path());
  QProcess run;
  run.start("ffmpeg",
            {"-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:duration=1:sample_rate=37800",
             "-af", "pan=5.1|c0=c0|c1=c0|c2=c0|c3=c0|c4=c0|c5=c0", "-c:a", "flac", path});
  ASSERT_TRUE(run.waitForFinished(60'000));
  ASSERT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
}

// Lists streams as type and codec, so a video written above with sound gives "video:mpeg4" and
// "audio:aac". A failed or slow probe returns the single entry "unreadable" instead of failing the
// test, which lets callers compare it like any other result.
QStringList streamsOf(const QString& path) {
  QProcess run;
  run.start("ffprobe", {"-v", "error", "-show_entries", "stream=codec_type,codec_name", "-of", "json", path});
  if (!run.waitForFinished(30'000) || run.exitCode() != 0) return {"unreadable"};
  QStringList out;
  const QJsonArray streams =
      QJsonDocument::fromJson(run.readAllStandardOutput()).object()["streams"].toArray();
  for (const QJsonValue& s : streams) out << s["codec_type"].toString() + ":" + s["codec_name"].toString();
  return out;
}

}  // namespace nork::test
