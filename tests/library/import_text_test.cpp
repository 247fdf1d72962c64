/*
 * Checks how text is drawn from imported documents: plain text by decodeText, PDF by documentText,
 * Word files by wordText, which runs an outside converter. Here the converter is a scripted
 * program that records its calls and writes, fails or sleeps as told. A document without usable
 * text gives std::nullopt, which differs from the empty string of an empty file. The converter's
 * path outlives a single test, so the fixture clears it afterwards.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QStringEncoder>
#include <optional>

#include "file_fixture.h"
#include "import_fixtures.h"
#include "library/document_text.h"
#include "platform/word_text.h"
#include "standin.h"
#include "temp_home.h"

namespace {

using nork::decodeText;
using nork::documentText;
using nork::test::put;

const QString kCyrillic = QString::fromUtf8("Нарада: бюджет і план — «ґанок»");

// The mark is needed, as the decoder tells UTF-16 and its byte order by it.
QByteArray utf16(const QString& text, QStringEncoder::Encoding encoding) {
  QStringEncoder encode(encoding, QStringEncoder::Flag::WriteBom);
  return encode(text);
}

TEST(DocumentText, TextFilesAreDecodedByMarkThenUtf8ThenWindows1251) {
  struct Case {
    const char* what;
    QByteArray bytes;
    std::optional<QString> text;
  };
  // The byte 0x98 cannot start a UTF-8 character, so its case reaches Windows-1251 and fails
  // there. FF FE 41 would read as "яюA" in Windows-1251, but the mark settles on UTF-16 and there
  // is no falling back.
  const Case cases[] = {
      {"UTF-8", kCyrillic.toUtf8(), kCyrillic},
      {"UTF-8 with a mark", "\xEF\xBB\xBF" + kCyrillic.toUtf8(), kCyrillic},
      {"UTF-16 little-endian", utf16(kCyrillic, QStringEncoder::Utf16LE), kCyrillic},
      {"UTF-16 big-endian", utf16(kCyrillic, QStringEncoder::Utf16BE), kCyrillic},
      // "Привіт, ґанок" in Windows-1251.
      {"Windows-1251", "\xCF\xF0\xE8\xE2\xB3\xF2, \xB4\xE0\xED\xEE\xEA", QString::fromUtf8("Привіт, ґанок")},
      {"empty", "", QString()},
      {"a byte Windows-1251 leaves undefined", "\x98\xCF", std::nullopt},
      {"UTF-16 cut in the middle of a character", "\xFF\xFE\x41", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(decodeText(c.bytes), c.text);
  }
}

TEST(DocumentText, PdfPagesArePartedByABlankLineAndAScanHasNoText) {
  nork::test::TempHome home;
  const QString text = home.file("протокол.pdf");
  nork::test::writeTextPdf(text, {"Перша сторінка", "Друга сторінка"});
  const std::optional<QString> got = documentText(text);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->trimmed(), QString::fromUtf8("Перша сторінка\n\nДруга сторінка"));

  const QString scan = home.file("скан.PDF");
  nork::test::writeScannedPdf(scan);
  EXPECT_EQ(documentText(scan), std::nullopt);
  EXPECT_EQ(documentText(put(home.file("не-pdf.pdf"), "%PDF-1.4 обрізаний")), std::nullopt);
  EXPECT_EQ(documentText(home.file("немає.pdf")), std::nullopt);
}

class WordText : public ::testing::Test {
 protected:
  void TearDown() override { nork::setWordConverter({}); }
  nork::test::TempHome home;
};

TEST_F(WordText, TheConverterRunsWithAPrivateProfileAndItsUtf8OutputIsRead) {
  QJsonObject step = nork::test::StandIn::step("");
  // The path is filled in from the argument after --outdir, so the output lands where wordText
  // looks for it. The byte order mark in the content must not reach the returned text.
  step["writeFiles"] =
      QJsonArray{QJsonObject{{"path", "{after:--outdir}/-звіт.txt"},
                             {"content", QString::fromUtf8("\uFEFFРядок один\nРядок два\n")}}};
  const auto converter = nork::test::StandIn::install(home.file("bin/soffice"), {step});
  nork::setWordConverter(converter.path());
  const QString doc = put(home.file("docs/-звіт.docx"), "PK");

  EXPECT_EQ(nork::wordText(doc), QString::fromUtf8("Рядок один\nРядок два\n"));
  ASSERT_EQ(converter.calls().size(), 1);
  const nork::test::StandInCall call = converter.calls().first();
  const QString outdir = call.after("--outdir");
  ASSERT_EQ(call.argv.size(), 8);
  EXPECT_TRUE(call.argv[0].startsWith("-env:UserInstallation=file:///")) << call.argv[0].toStdString();
  // The document is passed with its folder in front, so the hyphen that opens its name is not read
  // as an option.
  EXPECT_EQ(call.argv.mid(1), (QStringList{"--headless", "--norestore", "--convert-to",
                                           "txt:Text (encoded):UTF8", "--outdir", outdir, doc}));
  // The work folder and the profile inside it are gone with the run.
  EXPECT_FALSE(QFileInfo::exists(outdir));
}

TEST_F(WordText, AFailedLateOrSilentConverterGivesNoText) {
  const QString doc = put(home.file("звіт.odt"), "PK");
  QJsonObject writes = nork::test::StandIn::step("");
  writes["writeFiles"] = QJsonArray{QJsonObject{{"path", "{after:--outdir}/звіт.txt"}, {"content", "текст"}}};
  QJsonObject fails = writes;
  fails["exit"] = 1;
  QJsonObject slow = writes;
  slow["sleepMs"] = 20'000;
  // One step is used per run, in this order, so the three checks below must keep the same order.
  // The first step writes a good file and still exits with 1: the status alone must reject it.
  const auto converter =
      nork::test::StandIn::install(home.file("bin/soffice"), {fails, nork::test::StandIn::step(""), slow});
  nork::setWordConverter(converter.path());

  EXPECT_EQ(nork::wordText(doc), std::nullopt) << "exit status 1";
  EXPECT_EQ(nork::wordText(doc), std::nullopt) << "no output file";
  QElapsedTimer clock;
  clock.start();
  EXPECT_EQ(nork::wordText(doc, 500), std::nullopt) << "past its time";
  // The script sleeps 20 seconds, so coming back in under 10 shows that the run was cut short at
  // its limit of 500 ms.
  EXPECT_LT(clock.elapsed(), 10'000);

  nork::setWordConverter(home.file("bin/нема"));
  EXPECT_EQ(nork::wordText(doc), std::nullopt) << "no converter";
}

}  // namespace
