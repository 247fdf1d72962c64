/*
 * Checks how Model stores a meeting's short title and full wording, and how it derives the meeting
 * kind and the PDF path. rename() gets its answer from scripted dialogs, changes the title in
 * memory and writes it to JSON in a temporary home, so tests look at both m->name() and the files.
 * The stored maps are keyed by file name, while the model's methods take the full path.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>

#include "core/globals.h"
#include "core/meeting_id.h"
#include "core/stored_files.h"
#include "model/model.h"
#include "qt_printers.h"
#include "scripted_dialogs.h"
#include "temp_home.h"

namespace {

using nork::Library;
using nork::Model;

class TitleOps : public ::testing::Test {
 protected:
  void SetUp() override {
    home.installGlobals("kalyn");
    m = std::make_unique<Model>();
  }

  QString meeting(const QString& stem) const { return nork::globals().folder + "/" + stem + ".txt"; }
  // A missing or malformed file gives an empty object, so a comparison with expected entries fails
  // instead of crashing.
  static QJsonObject json(const QString& path) {
    return QJsonDocument::fromJson(nork::readBytes(path).value_or("")).object();
  }

  nork::test::TempHome home;
  // Supplies the answers to the name prompt from `names` in order and records each prompt in
  // `namesAsked` as its label and the text offered for editing.
  nork::test::ScriptedDialogs names;
  std::unique_ptr<Model> m;
};

TEST_F(TitleOps, RenameStoresAFittedTitleAndKeepsTheFullWording) {
  const QString a = meeting("2025-03-14 10-30 — Нарада з відділом");
  EXPECT_EQ(m->name(a), "Нарада з відділом");

  // 50 characters: the title is fitted, the whole wording kept aside.
  const QString longTitle = "Обговорення бюджету відділу продажів на другий рік";
  // The title has to exceed the limit of 44, or nothing would be fitted.
  ASSERT_EQ(longTitle.size(), 50);
  names.names = {"  " + longTitle + "\n"};
  m->rename(a);
  EXPECT_EQ(names.namesAsked.value(0),
            qMakePair(QString("Назва запису, до 44 знаків"), QString("Нарада з відділом")));
  // Up to "на" the title has 39 characters. " другий" would make 46, over 44, but " рік" makes 43,
  // so fitting goes on past a word that is too long.
  const QString fitted = "Обговорення бюджету відділу продажів на рік";  // "другий" is skipped
  EXPECT_EQ(m->name(a), fitted);
  EXPECT_EQ(json(nork::globals().titlesFile), QJsonObject({{nork::fileNameOf(a), fitted}}));
  EXPECT_EQ(json(nork::globals().fullTitlesFile), QJsonObject({{nork::fileNameOf(a), longTitle}}));
  // The JSON is written compactly, on one line.
  EXPECT_EQ(nork::readBytes(nork::globals().titlesFile)->count('\n'), 0);

  // A short title later leaves the full wording in place.
  names.names = {QString("Бюджет"), std::nullopt, QString("   ")};
  m->rename(a);
  EXPECT_EQ(names.namesAsked.value(1).second, fitted);
  // This call gets no answer and the next one only blanks; both must leave the title as it is.
  m->rename(a);
  m->rename(a);
  EXPECT_EQ(m->name(a), "Бюджет");
  EXPECT_EQ(json(nork::globals().titlesFile), QJsonObject({{nork::fileNameOf(a), "Бюджет"}}));
  EXPECT_EQ(json(nork::globals().fullTitlesFile), QJsonObject({{nork::fileNameOf(a), longTitle}}));
}

TEST_F(TitleOps, SetFullTitleStoresTrimmedTextOrRemovesTheEntry) {
  const QString a = meeting("a"), b = meeting("b");
  m->setFullTitle(a, "  Повна назва\n");
  m->setFullTitle(b, "Друга");
  EXPECT_EQ(json(nork::globals().fullTitlesFile),
            QJsonObject({{"a.txt", "Повна назва"}, {"b.txt", "Друга"}}));
  // Text that is blank after trimming removes the key instead of storing an empty string.
  m->setFullTitle(a, "  \n ");
  EXPECT_EQ(json(nork::globals().fullTitlesFile), QJsonObject({{"b.txt", "Друга"}}));
  EXPECT_EQ(m->fullTitles(), (nork::TextMap{{"b.txt", "Друга"}}));
}

TEST_F(TitleOps, AFailedWriteKeepsTheTitleForTheNextOne) {
  const QString a = meeting("a"), b = meeting("b");
  // A directory at this path makes the write fail.
  ASSERT_TRUE(QDir().mkpath(nork::globals().titlesFile));  // a folder where the file should be
  names.names = {QString("Перша")};
  m->rename(a);
  EXPECT_EQ(m->name(a), "Перша");

  ASSERT_TRUE(QDir(nork::globals().titlesFile).removeRecursively());
  names.names = {QString("Друга")};
  m->rename(b);
  // The second rename writes the whole map, so the title that failed to reach the disk earlier is
  // saved along with the new one.
  EXPECT_EQ(json(nork::globals().titlesFile), QJsonObject({{"a.txt", "Перша"}, {"b.txt", "Друга"}}));
}

// The order of precedence is the placement's kind, the hub's kind, the folder names, then
// "Нарада". An empty string counts as not set in the first two.
TEST_F(TitleOps, MeetKindComesFromThePlacementTheHubOrTheFolders) {
  const QString a = meeting("a");
  m->lib.update([](Library& l) {
    // The folder name holds its kind word in capitals and after other text, so matching has to
    // ignore case and look inside the name. F9, used below, is not in the library.
    l.folders = {{"F1", "Поїздки: ВИЇЗДИ"}, {"F2", "Синхрони"}, {"F3", "Інше"}};
  });
  struct Case {
    const char* what;
    std::optional<QString> kind;
    std::optional<QString> hubKind;
    QStringList folders;
    QString result;
  };
  const Case cases[] = {
      {"nothing known", std::nullopt, std::nullopt, {}, "Нарада"},
      {"the placement", QString("Планерка"), QString("Виїзд"), {"F2"}, "Планерка"},
      {"an empty placement kind", QString(""), QString("Виїзд"), {}, "Виїзд"},
      {"the hub", std::nullopt, QString("Синхрон"), {"F1"}, "Синхрон"},
      {"a folder in any case", std::nullopt, std::nullopt, {"F3", "F1"}, "Виїзд"},
      {"sync folders win", std::nullopt, QString(""), {"F1", "F2"}, "Синхрон"},
      {"unknown folders", std::nullopt, std::nullopt, {"F9", "F3"}, "Нарада"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both fields are overwritten for each case, so nothing carries over from the one before.
    m->lib.update([&](Library& l) {
      l.items["a.txt"].kind = c.kind;
      l.items["a.txt"].folders = c.folders;
    });
    // Built afresh each time, so a case without a hub kind also clears the previous entry.
    nork::SyncMap synced;
    if (c.hubKind) synced.insert("a.txt", nork::SyncInfo{1, "t", "", {}, c.hubKind, {}, {}});
    m->synced.set(synced);
    EXPECT_EQ(m->meetKind(a), c.result);
  }
}

TEST_F(TitleOps, PdfFileFollowsTheCurrentTitleAndKind) {
  const QString a = meeting("2025-03-05 09-00 — Запис");
  m->titles.set({{nork::fileNameOf(a), "План/бюджет: Q1"}});
  m->setKind(a, "Виїзд");
  // Day and month lose their leading zeros. "/" and ":" each become a blank, and the colon's joins
  // the blank already after it, hence two before "Q1".
  EXPECT_EQ(m->pdfFile(a), nork::globals().folder + "/Виїзд 5.3 План бюджет  Q1.pdf");

  const QString b = meeting("Нотатки");
  // A stem without a date leaves the date part empty, so two blanks stand between kind and title.
  EXPECT_EQ(m->pdfFile(b), nork::globals().folder + "/Нарада  Нотатки.pdf");
}

}  // namespace
