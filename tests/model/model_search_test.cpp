/*
 * Runs Model::search and searchLater against a temporary home. Tests put texts, items and
 * attachments on disk or set the model's in-memory stores, then compare the hits, flattened to
 * text lines, with a full expected list, so order and count are checked along with content. The
 * fixture lists two meetings in m->items without creating their files, so a test's content hits
 * come from what it writes itself. Globals must be installed before a path is built or a store is
 * saved, because the paths come from them.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFuture>
#include <QTest>
#include <QThreadPool>

#include "core/constants.h"
#include "core/globals.h"
#include "core/meeting_id.h"
#include "core/stored_files.h"
#include "library/attachments.h"
#include "library/meeting_files.h"
#include "library/transcript_turns.h"
#include "model/model.h"
#include "model/search.h"
#include "qt_printers.h"
#include "result_checks.h"
#include "tasks/items_store.h"
#include "temp_home.h"

namespace {

using nork::Hit;
using nork::MeetItem;
using nork::Model;

// kind, text, tab and task of each hit, one line each, for whole-list checks.
QStringList shown(const QList<Hit>& hits) {
  // The tab is printed as its enum number: in these tests transcript hits show 0 and the others 6.
  // The task part is added only when set, so an expected line with three parts also checks that
  // the hit carries no task.
  QStringList out;
  for (const Hit& h : hits)
    out << h.kind + " | " + h.text + " | " + QString::number(int(h.tab)) +
               (h.task ? " | " + *h.task : QString());
  return out;
}

class ModelSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must come first: meeting() below reads globals().folder.
    home.installGlobals("kalyn");
    m = std::make_unique<Model>();
    a = meeting("2025-03-14 10-30 — Нарада з відділом");
    b = meeting("2025-03-10 09-00 — Планування");
    // The search goes by this list, so a meeting can be found by its name even when no transcript
    // exists at its path.
    m->items.set({a, b});
  }
  QString meeting(const QString& stem) const { return nork::globals().folder + "/" + stem + ".txt"; }
  // TempHome::write takes a path relative to the home, while the program's helpers give absolute
  // ones, hence the conversion. The path has to lie inside the home, or the relative form would
  // climb out with "../".
  void write(const QString& path, const QString& text) const {
    home.write(QDir(home.path()).relativeFilePath(path), text.toUtf8());
  }
  // The detail text is the same in each item, so tests tell items apart by title, person and id.
  // Expected lines read the id from the returned item instead of spelling it out.
  MeetItem item(const QString& kind, const QString& title, const QString& who = {},
                bool formed = true) const {
    MeetItem i(kind, formed, title, "деталі", who);
    return i;
  }

  // Declared before m, so it is destroyed after it: the model does not outlive the home its paths
  // point into.
  nork::test::TempHome home;
  std::unique_ptr<Model> m;
  QString a;
  QString b;
};

TEST_F(ModelSearch, BlankQueryFindsNothing) {
  // With text in place, a search that let a query without words match everything would show hits
  // here.
  write(a, "бюджет");
  EXPECT_TRUE(m->search("").isEmpty());
  EXPECT_TRUE(m->search("   ").isEmpty());
}

// Puts the same word into each place a meeting can be found by and fixes the order of the hits.
// Decoys that hold the word but must stay out are mixed in, such as an unformed item and a raw
// transcript beside a shaped one.
TEST_F(ModelSearch, WalksEveryPlaceOfAMeetingInOrder) {
  using nork::Kind;
  nork::Library lib;
  nork::Tag tagOther{"T0", "Інше", 0};
  nork::Tag tag{"T1", "Бюджетна група", 0};
  lib.tags = {tagOther, tag};
  lib.folders = {nork::Folder{"F1", "Бюджети"}};
  nork::Placement place;
  // Placements refer to tags and folders by id, while the hits show their names. T0 is in the
  // library but not on this meeting.
  place.tags = {"T1"};
  place.folders = {"F1"};
  place.people = {nork::ownerName, "Олена Бюджетник"};
  // Placements and titles are keyed by the file name, not by the full path.
  lib.items.insert(nork::fileNameOf(a), place);
  m->lib.set(lib);
  m->titles.set({{nork::fileNameOf(a), "Бюджет на квартал"}});

  MeetItem task = item("task", "Зібрати бюджет", "Олена");
  MeetItem section = item("section", "Розділ про бюджет");
  // Not formed, so it gives no hit although its title holds the word.
  MeetItem hidden = item("task", "Бюджет без форми", {}, false);
  MeetItem comment = item("question", "Питання");
  // The word is in a comment and not in the title; the hit still shows the title.
  comment.comments = QStringList{"а що з бюджетом?"};
  ASSERT_OK(nork::saveItems(a, {task, hidden, section, comment}));

  // Each matching line is a hit of its own, shown without the dash and the bold marks; the second
  // line does not match.
  write(nork::descFile(a, Kind::Problems), "- **Бюджет:** перевищено\nінше\n");
  // Five lines match, but the short description yields just the first two as hits.
  write(nork::descFile(a, Kind::Short),
        "## Головне\n- бюджет 1\n- бюджет 2\n- бюджет 3\n- бюджет 4\n- бюджет 5\n");
  write(nork::descFile(a, Kind::Long), "нічого");
  write(nork::globals().manualDir + "/" + nork::stemOf(a) + ".txt", "примітка про бюджет\n");
  // Holds the word too, but the shaped text written next is searched in its place, so this line
  // must not appear among the hits.
  write(a, "[00:01] Мирдан: бюджет\n");
  write(nork::shapedFile(a), "[00:01] Мирдан: оформлений бюджет\n");
  // The file's third value comes back as the hit's task; the link has none, so its line ends at
  // the tab.
  ASSERT_OK(nork::saveAttachments(
      a, {nork::Attachment("Бюджет.xlsx", std::nullopt, QString("TID")),
          nork::Attachment("docs.example.com", QString("https://docs.example.com/budget"))}));

  const QList<Hit> hits = m->search("БЮДЖЕТ");
  EXPECT_EQ(shown(hits), QStringList({
                             "Назва | Бюджет на квартал | 6",
                             "Учасник | Олена Бюджетник | 6",
                             "Тег | Бюджетна група | 6",
                             "Папка | Бюджети | 6",
                             "Задача | Зібрати бюджет · Олена | 6 | " + task.id,
                             "Розділ | Розділ про бюджет | 6 | " + section.id,
                             "Питання | Питання | 6 | " + comment.id,
                             "Проблема | Бюджет: перевищено | 6",
                             "Короткий опис | бюджет 1 | 6",
                             "Короткий опис | бюджет 2 | 6",
                             "Примітки | примітка про бюджет | 6",
                             "Транскрибація | [00:01] Мирдан: оформлений бюджет | 0",
                             "Файл | Бюджет.xlsx | 6 | TID",
                         }));
  // Meeting b is listed as well, so this also checks that nothing was credited to the wrong
  // meeting.
  for (const Hit& h : hits) EXPECT_EQ(h.t, a);
  EXPECT_NE(hits[0].id, hits[1].id);

  // The link's text finds the attachment although its name does not hold the word.
  EXPECT_EQ(shown(m->search("budget")), QStringList({"Файл | docs.example.com | 6"}));
  // The owner is among the participants but never a participant hit.
  EXPECT_EQ(shown(m->search(nork::ownerName)),
            QStringList({"Транскрибація | [00:01] Мирдан: оформлений бюджет | 0"}));
}

TEST_F(ModelSearch, WordsInAnyOrderCaseAndCanonicalForm) {
  // Decomposed, "Й" is two code units, "И" and a combining breve, so a plain comparison with the
  // composed query would fail.
  const QString nfd = QStringLiteral("Йосип").normalized(QString::NormalizationForm_D);
  write(a, "[00:01] " + nfd + ": обговорили перебудову складу\nінше\n");
  // The words are found in the reverse order and "СКЛАД" inside "складу". The hit shows the line
  // as written, still decomposed.
  EXPECT_EQ(shown(m->search("СКЛАД йосип")),
            QStringList({"Транскрибація | [00:01] " + nfd + ": обговорили перебудову складу | 0"}));
  // One absent word is enough to drop the line.
  EXPECT_EQ(m->search("йосип ремонт").size(), 0);
  EXPECT_EQ(m->search("БУДОВ").size(), 1);  // inside a longer word
}

// A name hit is matched against the title, full title, date and hub kind taken together, but it
// shows the title alone.
TEST_F(ModelSearch, NamesJoinTitleDateAndHubKind) {
  m->fullTitles.set({{nork::fileNameOf(b), "Повна назва про стратегію"}});
  nork::SyncInfo link;
  link.kind = "Синхрон";
  m->synced.set({{nork::fileNameOf(b), link}});

  EXPECT_EQ(shown(m->search("14.03.2025 10:30")), QStringList({"Назва | Нарада з відділом | 6"}));
  // The first word is only in the full title and the second only in the title, so neither field
  // would match alone.
  EXPECT_EQ(shown(m->search("стратегію планування")), QStringList({"Назва | Планування | 6"}));
  EXPECT_EQ(shown(m->search("синхрон")), QStringList({"Назва | Планування | 6"}));
  // The meeting that is not on the hub has no hub kind to be found by.
  EXPECT_EQ(m->search("синхрон нарада").size(), 0);
}

TEST_F(ModelSearch, LooseTasksComeFirstAndOnlyTheirItemsAreSearched) {
  const QString loose = nork::globals().looseTasks;
  // The path of the loose tasks holds the word as plain text, yet no transcript hit may come from
  // it.
  write(loose, "ремонт");
  const MeetItem task = item("task", "Ремонт даху", "Петро");
  ASSERT_OK(nork::saveItems(loose, {task}));
  ASSERT_OK(nork::saveItems(b, {item("important", "Ремонт складу")}));
  const auto hits = m->search("ремонт");
  // Asserted, because the lines below index both hits.
  ASSERT_EQ(hits.size(), 2);
  EXPECT_EQ(hits[0].t, loose);
  EXPECT_EQ(shown({hits[0]}), QStringList({"Задача | Ремонт даху · Петро | 6 | " + task.id}));
  EXPECT_EQ(hits[1].t, b);
  EXPECT_EQ(hits[1].kind, "Важливо");
}

TEST_F(ModelSearch, BlankProblemsGiveNoHitsEvenWhenTheNotesWould) {
  using nork::Kind;
  // The file exists but holds just blanks, and that keeps the notes out of the results even though
  // they contain the word.
  write(nork::descFile(a, Kind::Problems), "  \n");
  write(nork::globals().notesDir + "/" + nork::stemOf(a) + ".md", "бюджет\n");
  EXPECT_TRUE(m->search("бюджет").isEmpty());
  // With problems written, the notes after them count as problem lines.
  write(nork::descFile(a, Kind::Problems), "проблема\n");
  // The word is in the notes alone, yet the hit is labelled as a problem.
  EXPECT_EQ(shown(m->search("бюджет")), QStringList({"Проблема | бюджет | 6"}));
}

// Most texts are tested on their bytes. Whatever a text holds (every letter of
// the Cyrillic block in both cases, Latin, Greek, signs that lower-case into
// another script, combining marks, emoji, broken UTF-8) and wherever a word
// falls in it, a meeting is found exactly when its text, as read, holds the
// word in the search form.
TEST_F(ModelSearch, EveryScriptAndCaseIsFoundExactlyWhereTheTextFormHoldsIt) {
  QString cyrillic;
  for (char16_t c = 0x400; c < 0x460; ++c) cyrillic += QChar(c);
  const QList<QByteArray> cores{
      cyrillic.toUtf8(),
      cyrillic.toLower().toUpper().toUtf8(),
      "Квартальний ЗВІТ про ҐРУНТ і Їжу, ґрунт і їжа",
      "STRASSE Straße ΣΊΣΥΦΟΣ σίσυφος Ǆemal ǅemal",
      "температура 5 \u212A і k, кут 40\u212B і Å",
      "Йосип " + QStringLiteral("Йосип").normalized(QString::NormalizationForm_D).toUtf8() + " e\u0301",
      "\U0001F600 емодзі КВАРЦИТ \u2C00 Ⰰ",
      "«Лапки» — тире… ’апостроф та ІНШЕ",
      "квар\xFF"
      "цит і бю\xE2\x80"
      "джет",
  };
  QStringList all;
  QHash<QString, QString> read;  // each transcript's text as the program reads it
  int n = 0;
  for (const QByteArray& core : cores) {
    // Twelve paddings, 0 to 33 bytes, shift each core so that its words start at both even and odd
    // byte offsets.
    for (int pad = 0; pad < 34; pad += 3) {
      // The day wraps after 28 to stay a valid date; n in the title keeps the names distinct.
      const QString t =
          meeting(QString("2025-01-%1 10-00 — Текст %2").arg(1 + n % 28, 2, 10, QChar('0')).arg(n));
      ++n;
      home.write(QDir(home.path()).relativeFilePath(t),
                 QByteArray(pad, pad % 2 ? 'x' : '_') + core + " кінець");
      all << t;
      // Expectations are built from the decoded text, since broken UTF-8 does not read back as the
      // bytes written.
      read.insert(t, *nork::readText(t));
    }
  }
  m->items.set(all);

  QStringList words{"кварцит",    "ЙОСИП",   "é",     "ґрунт",     "ЇЖУ",    "strasse",
                    "STRAßE",     "σίσυφος", "ǆemal", "k",         "\u212A", "å",
                    "\U0001F600", "\u2C30",  "—",     "’АПОСТРОФ", "бюджет", "цит"};
  // Steps of 5 from 0 to 90 give 19 starting points, each searched as it stands and in lower case.
  for (int at = 0; at + 3 <= int(cyrillic.size()); at += 5) {
    words << cyrillic.mid(at, 3) << cyrillic.mid(at, 3).toLower();
  }
  for (const QString& word : words) {
    // Both lists follow the order of `all`, so the comparison checks order too. Each transcript is
    // a single line and can appear at most once.
    QStringList found, expected;
    for (const Hit& h : m->search(word))
      if (h.kind == "Транскрибація") found << h.t;
    for (const QString& t : all)
      if (nork::matchesAll(read.value(t), nork::searchWords(word))) expected << t;
    EXPECT_EQ(found, expected) << word.toStdString();
  }
}

TEST_F(ModelSearch, TranscriptIsReadWhenThereIsNoShapedText) {
  // The long line has 308 characters and is cut to 170: 59 x, then the word with its two blanks
  // (8), then 103 y.
  write(b, "перший рядок\n" + QString(100, 'x') + " Бюджет " + QString(200, 'y') + "\n");
  const auto hits = m->search("бюджет");
  ASSERT_EQ(hits.size(), 1);
  EXPECT_EQ(hits[0].t, b);
  EXPECT_EQ(hits[0].tab, nork::MeetingTab::transcript);
  // The word starts at character 101: the cut starts 60 before it.
  EXPECT_EQ(hits[0].text, "…" + QString(59, 'x') + " Бюджет " + QString(103, 'y'));
}

TEST_F(ModelSearch, SearchLaterGivesTheSameHitsOffTheMainThread) {
  write(a, "бюджет\n");
  ASSERT_OK(nork::saveItems(b, {item("task", "бюджет")}));
  QFuture<QList<Hit>> later = m->searchLater("бюджет");
  QElapsedTimer clock;
  // Events are processed while waiting, and the 10 second limit turns a stuck search into a
  // failure instead of a hang.
  clock.start();
  while (!later.isFinished() && clock.elapsed() < 10000) QCoreApplication::processEvents();
  // result() blocks until there is a result, so the test must stop here if the search has not
  // finished.
  ASSERT_TRUE(later.isFinished());
  EXPECT_EQ(shown(later.result()), shown(m->search("бюджет")));
  EXPECT_EQ(later.result().size(), 2);
  EXPECT_TRUE(m->searchLater("  ").result().isEmpty());
}

// As on a one-core machine: the shared pool and the read pool have one thread
// each. Two background searches overlap, then one runs on the main thread;
// none of them waits for ever, and only the newer background one gives hits.
TEST_F(ModelSearch, OverlappingSearchesEndOnOneThread) {
  // The pools outlive this test, so the destructor puts the old sizes back even when an ASSERT
  // leaves early. `pool` is declared before `was` because the initializer of `was` reads it.
  struct PoolSize {
    QThreadPool* pool;
    int was = pool->maxThreadCount();
    ~PoolSize() { pool->setMaxThreadCount(was); }
  } shared{QThreadPool::globalInstance()}, reads{nork::searchReadPool()};
  shared.pool->setMaxThreadCount(1);
  reads.pool->setMaxThreadCount(1);
  QStringList all;
  for (int i = 0; i < 60; ++i) {
    all << meeting(QString("2025-02-%1 10-00 — Зустріч %2").arg(1 + i % 28, 2, 10, QChar('0')).arg(i));
    // The match comes after 200 other lines, so each file has to be read well past its start.
    write(all.last(), QString("рядок\n").repeated(200) + "бюджет " + QString::number(i) + "\n");
  }
  m->items.set(all);

  QFuture<QList<Hit>> older = m->searchLater("бюджет");
  // Starting this search cancels the older one; the search on the main thread below must not
  // cancel it in turn.
  QFuture<QList<Hit>> newer = m->searchLater("бюджет 1");
  const QList<Hit> onMain = m->search("бюджет 1");
  EXPECT_EQ(onMain.size(), 15);  // 1, 10…19, 21, 31, 41, 51
  ASSERT_TRUE(QTest::qWaitFor([&] { return older.isFinished() && newer.isFinished(); }, 20000));
  ASSERT_FALSE(newer.isCanceled());
  EXPECT_EQ(shown(newer.result()), shown(onMain));
  EXPECT_TRUE(older.isCanceled());
  // A cancelled search delivers no partial list.
  EXPECT_EQ(older.resultCount(), 0);
}

// Titles have to be compared after JSON decoding: the raw bytes of the first file do not contain
// the word at all.
TEST_F(ModelSearch, ItemsAreFoundWhateverTheirFileEscapes) {
  // Written elsewhere: letters as \u escapes, "/" escaped, quotes inside a title.
  write(nork::itemsFile(a),
        R"([{"id":"I1","kind":"task","formed":true,"title":"\u0411\u044e\u0434\u0436\u0435\u0442 \/ план",)"
        R"("detail":"","who":"","due":"","source":"chat"}])");
  write(
      nork::itemsFile(b),
      R"([{"id":"I2","kind":"task","formed":true,"title":"Звіт \"Бюджет\"","detail":"","who":"","due":"","source":"chat"}])");
  EXPECT_EQ(shown(m->search("бюджет")),
            QStringList({"Задача | Бюджет / план | 6 | I1", "Задача | Звіт \"Бюджет\" | 6 | I2"}));
  // Quotes in a query are ordinary characters, so only the title that really has them matches.
  EXPECT_EQ(shown(m->search("\"бюджет\"")), QStringList({"Задача | Звіт \"Бюджет\" | 6 | I2"}));
}

// A store that cannot be parsed, or has the wrong shape, is skipped without losing the other hits
// of the meeting.
TEST_F(ModelSearch, BrokenAndMissingFilesContributeNothing) {
  write(nork::itemsFile(a), "{broken");
  write(nork::attachIndex(a), "[1]");
  write(a, "бюджет\n");
  EXPECT_EQ(shown(m->search("бюджет")), QStringList({"Транскрибація | бюджет | 0"}));
}

}  // namespace
