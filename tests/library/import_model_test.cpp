/*
 * Runs imports of audio, video, text, PDF and Word files through the model and checks the rows,
 * the files on disk, the selection and the error text. The fixture writes sources outside the data
 * root, most of them with one fixed change time, so the expected names can be spelled out.
 * importFile starts work at the call and finishes in the event loop, so some tests look at the
 * state in between before they wait. Audio is listed and selected at once, while a document is
 * selected only when its transcript is listed. The last test drives the real Qt file dialog
 * without the model.
 */
#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QFileDialog>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include "audio_fixtures.h"
#include "bounded_wait.h"
#include "core/dialogs.h"
#include "file_fixture.h"
#include "import_fixtures.h"
#include "library/import.h"
#include "model_fixture.h"
#include "ui/kit/qt_dialogs.h"

namespace {

using nork::Importing;
using nork::test::bytesOf;
using nork::test::put;
using nork::test::treeOf;

// The names expected below come from this time, spelled two ways. Stems carry it to the minute,
// "2025-03-14 09-05 — "; audio files carry the seconds too, "20250314 090512 — ".
const QDateTime kChanged(QDate(2025, 3, 14), QTime(9, 5, 12));
const QString kDay = "2025-03-14 09-05 — ";
const QString kStamp = "20250314 090512 — ";

// The error text expected for a file: its name with the UTF-16 message straight after it.
QString after(const QString& name, const char16_t* text) {
  return name + QString::fromUtf16(text);
}

class Import : public nork::test::ModelFixture {
 protected:
  // A source file outside the data root, changed at kChanged.
  QString source(const QString& name, const QByteArray& bytes = "audio bytes") {
    const QString path = put(home.file("Завантаження/" + name), bytes);
    // Set after the bytes are written, since writing would move the time to now and the expected
    // names would no longer match.
    nork::test::setModified(path, kChanged);
    return path;
  }
  QString video(const QString& name, bool withSound) {
    const QString path = home.file("Завантаження/" + name);
    nork::test::writeVideo(path, withSound);
    nork::test::setModified(path, kChanged);
    return path;
  }
  // Runs one import to its end. Tests that check the state before the end hold the task
  // themselves.
  void import(const QString& path) { nork::test::waitDone(m->importFile(QUrl::fromLocalFile(path))); }
  QString audio(const QString& name) const { return g().audioDir + "/" + name; }
};

TEST_F(Import, AudioIsCopiedAsItIsAndTheRowFollowsItIntoPlace) {
  const QString mp3 = source("Запис.MP3", "ID3 mp3 bytes");
  const QString stem = kDay + "Запис";

  // The task is held, not awaited, so the next checks see the state before the event loop has run.
  // The row's file field is still empty then; it is filled once the copy is in place.
  QCoro::Task<void> task = m->importFile(QUrl::fromLocalFile(mp3));
  // At once: the coming meeting is listed as pending and selected.
  EXPECT_EQ(m->importing(), (QList<Importing>{{stem, "Запис.MP3", ""}}));
  EXPECT_EQ(m->selected(), t(stem));
  nork::test::waitDone(task);

  const QString placed = kStamp + "Запис.mp3";
  EXPECT_EQ(m->importing(), (QList<Importing>{{stem, "Запис.MP3", placed}}));
  EXPECT_EQ(treeOf(g().audioDir), QStringList{placed});
  EXPECT_EQ(bytesOf(audio(placed)), "ID3 mp3 bytes");
  // The transcriber sees new audio: the copy is stamped now, not with the source's time.
  EXPECT_LT(std::abs(QFileInfo(audio(placed)).lastModified().secsTo(QDateTime::currentDateTime())), 60);
  EXPECT_TRUE(m->importError().isEmpty());
  // Names claimed while an import runs must be released at its end.
  EXPECT_TRUE(m->importClaims.stems.isEmpty() && m->importClaims.bases.isEmpty());

  // The same file again gets the next number.
  import(mp3);
  // The number goes into both names, the stem and the audio file, so the pair still belongs
  // together.
  EXPECT_EQ(m->importing().last(), (Importing{stem + " 2", "Запис.MP3", kStamp + "Запис 2.mp3"}));
  EXPECT_EQ(m->selected(), t(stem + " 2"));
}

TEST_F(Import, TheSoundOfAVideoBecomesOneAacStreamInM4a) {
  import(video("Відеозустріч.mp4", true));
  const QString placed = kStamp + "Відеозустріч.m4a";
  ASSERT_EQ(treeOf(g().audioDir), QStringList{placed});
  EXPECT_EQ(m->importing(), (QList<Importing>{{kDay + "Відеозустріч", "Відеозустріч.mp4", placed}}));
  EXPECT_EQ(nork::test::streamsOf(audio(placed)), QStringList{"audio:aac"});
  const auto decoded = nork::test::decodeAudio(audio(placed));
  ASSERT_TRUE(decoded);
  EXPECT_NEAR(decoded->pcm.seconds(), 1.0, 0.1);
  EXPECT_GT(decoded->pcm.rms(0.2, 0.8), 0.05);  // the tone (RMS 0.088), not silence
}

TEST_F(Import, OtherAudioIsExportedAtARateAndChannelsAacTakes) {
  const QString mkv = home.file("Завантаження/Лекція.mkv");
  nork::test::writeSurroundAudio(mkv);
  import(mkv);
  const QString placed = audio(m->importing().value(0).file);
  // Only the end of the name is checked: this source keeps the time it was written at, so its
  // prefix differs from run to run.
  EXPECT_TRUE(placed.endsWith(" — Лекція.m4a"));
  EXPECT_EQ(nork::test::streamsOf(placed), QStringList{"audio:aac"});
  const auto decoded = nork::test::decodeAudio(placed);
  ASSERT_TRUE(decoded);
  // The source has 37800 Hz and six channels, so both values show a conversion.
  EXPECT_EQ(decoded->pcm.rate, 48000);
  EXPECT_EQ(decoded->pcm.channels, 1);  // mixed down, so no channel is lost
  EXPECT_NEAR(decoded->pcm.seconds(), 1.0, 0.1);
  EXPECT_GT(decoded->pcm.rms(0.2, 0.8), 0.05);
}

TEST_F(Import, WhatHasNoSoundFailsAndLeavesNothingBehind) {
  const QString folder = home.file("Завантаження/Тека.mp3");
  QDir().mkpath(folder);
  // Four ways to have no sound: a video with no audio stream, a folder named like an audio file,
  // text under an unknown extension, and a path where nothing exists. All must give the same
  // message and take their pending row away again.
  const QString cases[] = {
      video("Без звуку.mov", false),
      folder,
      source("нотатки.xyz", "просто текст"),
      home.file("Завантаження/зникло.wav"),
  };
  for (const QString& path : cases) {
    SCOPED_TRACE(path.toStdString());
    m->importError.set("");
    import(path);
    EXPECT_EQ(m->importError(), after(QFileInfo(path).fileName(), nork::kNoSound));
    EXPECT_TRUE(m->importing().isEmpty());
    EXPECT_EQ(treeOf(g().audioDir), QStringList{});
    EXPECT_TRUE(m->importClaims.bases.isEmpty());
  }
}

TEST_F(Import, AudioNeverReplacesAFileThatTookItsNameMeanwhile) {
  const QString wav = source("Нарада.wav", "new");
  QCoro::Task<void> task = m->importFile(QUrl::fromLocalFile(wav));
  // The name was free when the import started and is taken before the event loop can finish the
  // copy. The late file must keep its bytes, and the import must fail instead of overwriting it or
  // leaving a partial copy beside it.
  const QString taken = put(audio(kStamp + "Нарада.wav"), "already there");
  nork::test::waitDone(task);
  EXPECT_EQ(m->importError(), after("Нарада.wav", nork::kNotSaved));
  EXPECT_TRUE(m->importing().isEmpty());
  EXPECT_EQ(bytesOf(taken), "already there");
  EXPECT_EQ(treeOf(g().audioDir), QStringList{kStamp + "Нарада.wav"});
}

TEST_F(Import, ADocumentBecomesATranscriptThatOpensAfterTheReload) {
  // "  Протокол: бюджет\r\n\n" in Windows-1251, with blanks and line ends around it.
  const QString txt =
      source("Протокол.txt", "  \xCF\xF0\xEE\xF2\xEE\xEA\xEE\xEB: \xE1\xFE\xE4\xE6\xE5\xF2\r\n\n");
  const QString stem = kDay + "Протокол";
  QCoro::Task<void> task = m->importFile(QUrl::fromLocalFile(txt));
  EXPECT_FALSE(m->selected().has_value()) << "opened before the transcript is listed";
  nork::test::waitDone(task);

  // The source bytes are not valid UTF-8, as CF needs a continuation byte and F0 is none. They
  // must be read as Windows-1251, trimmed at both ends and saved as UTF-8.
  EXPECT_EQ(bytesOf(t(stem)), QString("Протокол: бюджет").toUtf8());
  EXPECT_EQ(m->items(), QStringList{t(stem)});
  EXPECT_EQ(m->selected(), t(stem));
  EXPECT_TRUE(m->importing().isEmpty());
  EXPECT_TRUE(m->importError().isEmpty());
  EXPECT_TRUE(m->importClaims.stems.isEmpty());

  // A PDF's pages are parted by a blank line; a second import of the same minute is numbered.
  const QString pdf = home.file("Завантаження/Протокол.pdf");
  nork::test::writeTextPdf(pdf, {"Сторінка один", "Сторінка два"});
  nork::test::setModified(pdf, kChanged);
  import(pdf);
  // The stem leaves out the source's extension, so Протокол.pdf meets the transcript of
  // Протокол.txt and takes number 2.
  EXPECT_EQ(bytesOf(t(stem + " 2")), QString("Сторінка один\n\nСторінка два").toUtf8());
  EXPECT_EQ(m->selected(), t(stem + " 2"));
}

TEST_F(Import, ADocumentWithoutTextOrWithoutRoomFailsWithItsOwnText) {
  const QString scan = home.file("Завантаження/Скан.pdf");
  nork::test::writeScannedPdf(scan);
  struct Case {
    QString path;
    const char16_t* text;
  };
  // A PDF that cannot be parsed gets the same message as a scan. Blanks alone count as no text.
  // The last case is a UTF-16 byte order mark followed by one byte, half a code unit.
  const Case cases[] = {
      {scan, nork::kScannedPdf},
      {source("Зламаний.pdf", "not a pdf"), nork::kScannedPdf},
      {source("Порожній.txt", ""), nork::kUnreadable},
      {source("Пробіли.md", " \n\t\r\n "), nork::kUnreadable},
      {source("Утф16.srt", "\xFF\xFE\x41"), nork::kUnreadable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    import(c.path);
    EXPECT_EQ(m->importError(), after(QFileInfo(c.path).fileName(), c.text));
  }
  // The transcript folder is not created until there is text to save.
  EXPECT_FALSE(QFileInfo::exists(g().folder));

  // The transcript folder cannot be made: a file stands in its place.
  put(g().folder, "not a folder");
  import(source("Нотатка.txt", "текст"));
  EXPECT_EQ(m->importError(), after("Нотатка.txt", nork::kNotSaved));
  EXPECT_FALSE(m->selected().has_value());
  EXPECT_TRUE(m->importClaims.stems.isEmpty());
}

TEST_F(Import, ImportsOfOneBatchRunTogetherAndNeverShareAName) {
  const QString talk = source("Нарада.m4a");
  const QString notes = source("Нотатки.txt", "текст");
  m->importError.set("стара помилка");
  // The batch holds a web address, which must be passed over without a row or an error, and the
  // same two files twice, which must end up under different names.
  m->importFiles({QUrl::fromLocalFile(talk), QUrl("https://example.com/Нарада.m4a"),
                  QUrl::fromLocalFile(talk), QUrl::fromLocalFile(notes), QUrl::fromLocalFile(notes)});
  EXPECT_TRUE(m->importError().isEmpty());
  // Both audio imports are listed at once, under different stems.
  ASSERT_EQ(m->importing().size(), 2);
  // The second import is numbered while the first is still running, so the name must be reserved
  // at the start, not when the file appears.
  EXPECT_EQ(m->importing()[1].id, kDay + "Нарада 2");

  // Audio rows stay listed after they finish, so their end shows in the file field; documents show
  // theirs in items.
  const bool done = QTest::qWaitFor(
      [&] {
        return m->importing().size() == 2 && !m->importing()[0].file.isEmpty() &&
               !m->importing()[1].file.isEmpty() && m->items().size() == 2;
      },
      20'000);
  ASSERT_TRUE(done);
  // The numbered name comes first because a space sorts before a dot.
  EXPECT_EQ(treeOf(g().audioDir), (QStringList{kStamp + "Нарада 2.m4a", kStamp + "Нарада.m4a"}));
  EXPECT_EQ(treeOf(g().folder), (QStringList{kDay + "Нотатки 2.txt", kDay + "Нотатки.txt"}));
  EXPECT_TRUE(m->importError().isEmpty());
}

TEST_F(Import, WordDocumentsAreReadThroughLibreOffice) {
  const QString dir = home.file("Завантаження");
  nork::test::writeWordDocuments(dir, "Протокол наради",
                                 "<html><head><meta charset=\"utf-8\"></head><body>"
                                 "<p>Нарада з відділом</p><p>Бюджет — затверджено.</p></body></html>");
  const QString docx = dir + "/Протокол наради.docx";
  const QString odt = dir + "/Протокол наради.odt";
  nork::test::setModified(docx, kChanged);
  nork::test::setModified(odt, kChanged);
  // Two conversions side by side, each with its own profile.
  m->importFiles({QUrl::fromLocalFile(docx), QUrl::fromLocalFile(odt)});
  // An error also ends the wait, so a failed conversion shows its message in the next check
  // instead of using up the whole timeout.
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return m->items().size() == 2 || !m->importError().isEmpty(); }, 240'000));
  EXPECT_EQ(m->importError(), "");
  // Paragraphs are parted by a single line end. Both documents hold the same text, so it does not
  // matter which of them gets number 2.
  const QByteArray text = QString("Нарада з відділом\nБюджет — затверджено.").toUtf8();
  EXPECT_EQ(bytesOf(t(kDay + "Протокол наради")), text);
  EXPECT_EQ(bytesOf(t(kDay + "Протокол наради 2")), text);
}

TEST_F(Import, ChoosingFilesAsksWithTheUploadTextsAndCancelDoesNothing) {
  const QString notes = source("Нотатки.txt", "текст");
  QStringList asked;
  // Empty at first, which stands for a cancelled dialog. The callback captures it by reference, so
  // filling it later changes the next answer.
  QList<QUrl> answer;
  nork::test::ScriptedDialogs dialogs;
  dialogs.onFiles = [&](const QString& message, const QString& prompt) {
    asked << message << prompt;
    return answer;
  };
  m->importError.set("стара помилка");
  m->chooseFiles();
  EXPECT_EQ(asked, (QStringList{"Аудіо, відео, TXT, PDF або Word", "Завантажити"}));
  // Cancelling keeps the old error; only a real choice clears it.
  EXPECT_EQ(m->importError(), "стара помилка");

  answer = {QUrl::fromLocalFile(notes)};
  m->chooseFiles();
  EXPECT_TRUE(m->importError().isEmpty());
  // chooseFiles gives no task to wait for, so the selection tells when the import is done.
  EXPECT_TRUE(QTest::qWaitFor([&] { return m->selected() == t(kDay + "Нотатки"); }, 10'000));
}

TEST(OpenPanel, TheDialogPicksExistingFilesUnderTheGivenTexts) {
  nork::test::TempHome home;
  const QString file = put(home.file("вибір/Нарада.m4a"));
  QString title, accept;
  bool severalFiles = false;
  // files() blocks in the dialog's own event loop, so the timer is set before the call and fires
  // inside that loop. The texts and mode are read there, while the dialog still exists.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    title = dialog->windowTitle();
    accept = dialog->labelText(QFileDialog::Accept);
    severalFiles = dialog->fileMode() == QFileDialog::ExistingFiles;
    dialog->setDirectory(home.file("вибір"));
    dialog->selectFile(file);
    // Called through QDialog, where accept is public; being virtual, it still runs QFileDialog's
    // version, which checks the selection.
    static_cast<QDialog*>(dialog)->accept();  // QFileDialog hides it
  });
  const QList<QUrl> chosen = nork::QtDialogs().files("Повідомлення", "Взяти");
  EXPECT_EQ(title, "Повідомлення");
  EXPECT_EQ(accept, "Взяти");
  EXPECT_TRUE(severalFiles);
  EXPECT_EQ(chosen, QList<QUrl>{QUrl::fromLocalFile(file)});
}

}  // namespace
