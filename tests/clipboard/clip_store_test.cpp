// clip.json: its exact bytes, its strict reading, the load with its kind
// updates and the copy aside of a file that does not decode, and the
// debounced writer.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <QtConcurrent/QtConcurrentRun>
#include <atomic>

#include "clipboard/clip_store.h"
#include "core/json_decode.h"
#include "core/stored_files.h"
#include "large_clip_history.h"
#include "temp_home.h"

#include <sys/stat.h>

namespace nork {
namespace {

// As the store is written: compact, keys in order, "/" escaped, optional keys
// only where they are set, `at` in seconds since 2001 with its fraction.
const QByteArray storeBytes = QByteArrayLiteral(
    R"({"folders":[{"id":"F1","name":"Робота"}],"items":[)"
    R"({"app":"Файли","at":787000000.125,"bundle":"org.gnome.Nautilus","files":["\/home\/олена\/Звіт — квартал.docx"],)"
    R"("folders":["F1"],"id":"0C5BD2F4-9A1E-4B8C-8D7A-2F0E6A1B3C4D","kind":"doc","pinned":true,"tags":["T1"],)"
    R"("text":"Звіт — квартал.docx","uses":3},)"
    R"({"app":"","at":787000100.5,"folders":[],"id":"7E1A2B3C-4D5E-4F60-8172-93A4B5C6D7E8","image":"00112233445566778899.png",)"
    R"("kind":"shot","ocr":"Текст на знімку","pinned":false,"tags":[],"text":"Скрін 800×600","uses":0},)"
    R"({"app":"Термінал","at":787000200,"folders":[],"id":"A1B2C3D4-E5F6-4A7B-8C9D-0E1F2A3B4C5D","kind":"link",)"
    R"("pinned":false,"tags":[],"text":"https:\/\/nork.example\/a","uses":0}],)"
    R"("tags":[{"color":2,"id":"T1","name":"важливе"}]})");

TEST(ClipStore, WritesBackTheBytesItRead) {
  const std::optional<ClipDB> db = decodeClipDB(storeBytes);
  ASSERT_TRUE(db);
  ASSERT_EQ(db->items.size(), 3);
  const ClipItem& plain = db->items[2];
  EXPECT_FALSE(plain.image || plain.files || plain.bundle || plain.ocr);
  EXPECT_EQ(plain.text, "https://nork.example/a");
  EXPECT_EQ(db->items[0].at, QDateTime(QDate(2025, 12, 9), QTime(19, 6, 40, 125), Qt::UTC));
  EXPECT_EQ(encodeClipDB(*db), storeBytes);
}

TEST(ClipStore, OneMissingRequiredKeyFailsTheWholeStore) {
  const QList<QPair<const char*, QByteArray>> cases{
      {"an entry without uses", QByteArray(storeBytes).replace(R"(,"uses":3)", "")},
      {"a store without tags",
       QByteArray(storeBytes).replace(R"(,"tags":[{"color":2,"id":"T1","name":"важливе"}])", "")},
      {"a folder without its name", QByteArray(storeBytes).replace(R"(,"name":"Робота")", "")},
      {"a date as text", QByteArray(storeBytes).replace("787000100.5", R"("787000100.5")")},
      {"a tag colour with a fraction", QByteArray(storeBytes).replace(R"("color":2)", R"("color":2.5)")},
  };
  for (const auto& [why, bytes] : cases) {
    ASSERT_NE(bytes, storeBytes) << why;
    EXPECT_FALSE(decodeClipDB(bytes)) << why;
  }
  EXPECT_TRUE(decodeClipDB(QByteArray(storeBytes).replace(R"("uses":3)", R"("uses":3,"later":true)")))
      << "unknown keys are ignored";
}

// A large history is decoded in pieces: it must give exactly what one reading
// of the whole gives, and refuse exactly what that refuses, whatever the texts
// hold (quotes, brackets, commas, backslashes) and wherever the fault lies.
TEST(ClipStore, ALargeHistoryDecodesInPiecesAsOneReadingWould) {
  const QString tricky =
      QStringLiteral("Лапки \"так\", дужки ] } [ {, кома, \\ зворотна риска, \"items\":[1]");
  ClipDB db = *decodeClipDB(storeBytes);
  const ClipItem first = db.items.first();
  db.items.clear();
  for (int i = 0; i < 1500; ++i) {
    ClipItem item = first;
    item.id = QStringLiteral("ID-%1").arg(i);
    item.text = i % 3 ? tricky + QString::number(i) : QStringLiteral("Звіт — %1.docx").arg(i);
    if (i % 3) {
      // A text an earlier version took for an address.
      item.files.reset();
      item.kind = QStringLiteral("mail");
    }
    db.items.append(item);
  }
  const QByteArray bytes = encodeClipDB(db);
  const auto whole = [](const QByteArray& b) -> std::optional<ClipDB> {
    const auto root = parseJson(b);
    return root ? ClipDB::fromJson(*root) : std::nullopt;
  };
  const std::optional<ClipDB> read = decodeClipDB(bytes);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->items.size(), 1500);
  EXPECT_EQ(read->items[1].text, tricky + "1");
  EXPECT_EQ(read->items[1499].id, "ID-1499");
  EXPECT_EQ(encodeClipDB(*read), bytes) << "the pieces join in their order";
  // The load's pass brings the kinds up to date in the pieces, as a pass after would.
  ClipDB migrated = *read;
  migrateClipDB(migrated);
  const std::optional<ClipDB> current = decodeCurrentClipDB(bytes);
  ASSERT_TRUE(current);
  EXPECT_NE(current->items[1].kind, "mail");
  EXPECT_EQ(encodeClipDB(*current), encodeClipDB(migrated));

  const qsizetype middle = bytes.indexOf(R"("id":"ID-750")");
  const qsizetype middleUses = bytes.indexOf(R"("uses":3)", middle);
  const qsizetype entryComma = bytes.lastIndexOf("},{", middle) + 1;
  QList<QPair<std::string, QByteArray>> cases{
      {"an entry in the middle without uses",
       QByteArray(bytes).replace(bytes.indexOf(R"("uses":3)", middle) - 1, 9, "")},
      {"a comma left after the last entry", QByteArray(bytes).replace(R"(}],"tags")", R"(},],"tags")")},
      {"two commas between entries", QByteArray(bytes).replace(middle - 2, 1, ",,")},
      {"a second list of entries", QByteArray(bytes).replace(R"("tags":[{)", R"("items":[],"tags":[{)")},
      {"the key spelled with an escape", QByteArray(bytes).replace(R"("items":)", R"("it\u0065ms":)")},
      {"something after the object", bytes + " {}"},
      {"an unclosed text", bytes.left(bytes.size() - 40)},
      {"a list of entries given twice", QByteArray(bytes).replace(R"("items":[)", R"("items":[],"items":[)")},
      {"a key given twice in an entry", QByteArray(bytes).replace(middleUses, 8, R"("uses":1,"uses":3)")},
      {"spaces around the entries", QByteArray(bytes).replace("},{", "} ,\n\t{")},
      {"an entry left blank", QByteArray(bytes).replace(entryComma, 1, ", ,")},
      {"a list closed early", QByteArray(bytes).replace(entryComma, 1, "],[")},
      {"a text that is not UTF-8", QByteArray(bytes).replace("Лапки", "\xff\xfe\xc3")},
      {"the entries' list left empty",
       QByteArray(storeBytes)
           .replace(storeBytes.indexOf("[{\"app"),
                    storeBytes.indexOf("],\"tags") - storeBytes.indexOf("[{\"app") + 1, "[ ]")},
  };
  // Nested around the limit a reading of the whole sets, whatever it is: an
  // entry lies two levels down in the whole and must in its piece too.
  for (int levels = 1016; levels <= 1026; ++levels)
    cases.append(
        {"nested " + std::to_string(levels + 3) + " deep",
         QByteArray(bytes).replace(
             middleUses, 8, R"("uses":3,"deep":)" + QByteArray(levels, '[') + QByteArray(levels, ']'))});
  // Fed whole, then in runs that split entries, keys and escapes anywhere.
  const auto inRuns = [](const QByteArray& b, qsizetype run) -> std::optional<ClipDB> {
    ClipReader reader(false);
    for (qsizetype at = 0; at < b.size(); at += run)
      reader.feed(QByteArrayView(b).sliced(at, std::min(run, b.size() - at)));
    ClipReading read = reader.finish();
    if (read.state == ClipReading::unsure) read = readClipWhole(b, false);
    if (read.state != ClipReading::decoded) return std::nullopt;
    return std::move(read.db);
  };
  int refused = 0;
  for (const auto& [why, changed] : cases) {
    ASSERT_TRUE(changed != bytes) << why;
    const std::optional<ClipDB> expected = whole(changed);
    refused += !expected;
    for (const qsizetype run : {changed.size(), qsizetype(4093), qsizetype(7)}) {
      const std::optional<ClipDB> got = run == changed.size() ? decodeClipDB(changed) : inRuns(changed, run);
      ASSERT_EQ(got.has_value(), expected.has_value()) << why << " in runs of " << run;
      if (got) {
        EXPECT_EQ(encodeClipDB(*got), encodeClipDB(*expected)) << why << " in runs of " << run;
      }
    }
  }
  EXPECT_GT(refused, 0);
  EXPECT_LT(refused, cases.size());
}

// A file that decodes but would lose something when written back (the first
// of two lists, a key this version does not know or finds twice) is copied
// aside before the rewrite; one that holds the same values in another order
// or spelling is not.
TEST(ClipStore, AFileThatDoesNotReadBackAsItWasIsKeptAsideBeforeItIsRewritten) {
  const QByteArray firstList =
      R"({"app":"Нотатки","at":787000300,"folders":[],"id":"FIRST","kind":"text","pinned":true,"tags":[],)"
      R"("text":"Лише в першому списку","uses":0})";
  struct Case {
    const char* why;
    QByteArray bytes;
    bool aside;
  };
  const QList<Case> cases{
      {"as the store writes it", storeBytes, false},
      // What decodes whole and writes back the same values is no loss.
      {"keys of an entry in another order",
       QByteArray(storeBytes)
           .replace(R"({"app":"Файли","at":787000000.125,)", R"({"at":787000000.125,"app":"Файли",)"),
       false},
      {"the store's parts in another order",
       QByteArray(storeBytes)
           .replace(R"({"folders":[{"id":"F1","name":"Робота"}],)", "{")
           .replace(
               R"("tags":[{"color":2,"id":"T1","name":"важливе"}]})",
               R"("tags":[{"color":2,"id":"T1","name":"важливе"}],"folders":[{"id":"F1","name":"Робота"}]})"),
       false},
      {"spaces and line breaks", QJsonDocument::fromJson(storeBytes).toJson(QJsonDocument::Indented), false},
      {"a number spelled otherwise", QByteArray(storeBytes).replace(R"("uses":3)", R"("uses":3.0)"), false},
      {"two lists of entries",
       QByteArray(storeBytes).replace(R"("items":[)", R"("items":[)" + firstList + R"(],"items":[)"), true},
      {"a key this version does not know",
       QByteArray(storeBytes).replace(R"("uses":3)", R"("uses":3,"later":[1])"), true},
      {"a key given twice", QByteArray(storeBytes).replace(R"("uses":3)", R"("uses":2,"uses":3)"), true},
      {"a part of the store this version does not know",
       QByteArray(storeBytes).replace(R"({"folders")", R"({"boards":[{"id":"B1"}],"folders")"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    test::TempHome home;
    const QString dir = home.file("whisper/clipboard");
    const QString path = home.write("whisper/clipboard/clip.json", c.bytes);
    const ClipLoad load = loadClipStore(path);
    EXPECT_FALSE(load.broken);
    EXPECT_FALSE(load.unsaved);
    EXPECT_EQ(load.inexact, c.aside);
    EXPECT_EQ(load.db.items.size(), 3);
    ClipSaver saver(path);
    saver.setDelay(0);
    saver.save(load.db);
    saver.flush();
    EXPECT_EQ(readBytes(path), encodeClipDB(load.db));
    const QStringList aside = QDir(dir).entryList({"clip.json.broken-*"});
    ASSERT_EQ(aside.size(), c.aside ? 1 : 0);
    if (c.aside) {
      EXPECT_EQ(readBytes(dir + "/" + aside.first()), c.bytes);
    }
  }
}

// A history far larger than the rest: it is read a run at a time, so the
// memory it takes follows what it holds, never the file twice over; the
// bound leaves the oldest out as it reads; and a reading called off ends soon.
TEST(ClipStore, ALargeHistoryTakesMemoryInProportionToWhatItHolds) {
  test::TempHome home;
  const QString path = home.file("whisper/clipboard/clip.json");
  ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
  constexpr int entries = 640;
  const qint64 size = test::writeLargeClipHistory(path, entries, 120000);
  ASSERT_GT(size, qint64(120) << 20);

  ASSERT_TRUE(test::resetPeakMemory());
  qint64 before = test::residentMemory();
  {
    const ClipLoad load = loadClipStore(path);
    ASSERT_EQ(load.db.items.size(), entries);
    EXPECT_FALSE(load.inexact);
    EXPECT_EQ(load.dropped, 0);
    EXPECT_EQ(load.db.items.last().id, "ENTRY-00639");
    const qint64 peak = test::peakMemory() - before;
    // Its texts held as UTF-16 and the runs under way on each core: about twice the file.
    EXPECT_LE(peak, size * 5 / 2) << "peak " << (peak >> 20) << " MB for a file of " << (size >> 20) << " MB";
  }

  ASSERT_TRUE(test::resetPeakMemory());
  before = test::residentMemory();
  {
    const ClipLoad load = loadClipStore(path, nullptr, size / 4);
    const qint64 peak = test::peakMemory() - before;
    EXPECT_GT(load.dropped, entries / 2);
    EXPECT_EQ(load.db.items.size() + load.dropped, entries);
    EXPECT_EQ(load.db.items.first().id, "ENTRY-00000") << "the newest stay";
    EXPECT_LE(encodeClipDB(load.db).size(), size / 4);
    EXPECT_LE(peak, size) << "peak " << (peak >> 20) << " MB for a quarter of " << (size >> 20) << " MB";
  }

  std::atomic<bool> stop = false;
  std::atomic<bool> begun = false;
  QElapsedTimer stopped;
  QFuture<ClipLoad> loading = QtConcurrent::run([&] {
    begun = true;
    return loadClipStore(path, &stop);
  });
  ASSERT_TRUE(QTest::qWaitFor([&] { return begun.load(); }, 10000));
  stop = true;
  stopped.start();
  loading.waitForFinished();
  EXPECT_TRUE(loading.result().stopped);
  EXPECT_LT(stopped.elapsed(), 2000);
  EXPECT_EQ(QFileInfo(path).size(), size) << "a reading called off changes nothing";
}

TEST(ClipStore, AnUndecodableStoreIsCopiedAsideAndStartsEmpty) {
  test::TempHome home;
  const QByteArray broken = QByteArray(storeBytes).replace(R"(,"uses":3)", "");
  const QString path = home.write("whisper/clipboard/clip.json", broken);
  const ClipLoad load = loadClipStore(path);
  EXPECT_TRUE(load.broken);
  EXPECT_TRUE(load.db.items.isEmpty());
  const QStringList aside = QDir(home.file("whisper/clipboard")).entryList({"clip.json.broken-*"});
  ASSERT_EQ(aside.size(), 1);
  EXPECT_EQ(readBytes(home.file("whisper/clipboard/" + aside.first())), broken);

  const ClipLoad missing = loadClipStore(home.file("whisper/clipboard/нема.json"));
  EXPECT_FALSE(missing.broken);
  EXPECT_TRUE(missing.db.items.isEmpty());
}

// A store past the read cap (a sparse file: no disk spent) or in the place of
// a FIFO is no empty history to write over: the large one is kept aside
// first, the FIFO (which cannot be) is left and nothing is written this run.
TEST(ClipStore, AStoreThatCannotBeReadIsKeptAsideOrNeverWrittenOver) {
  test::TempHome home;
  const QString dir = home.file("whisper/clipboard");
  const QString path = home.write("whisper/clipboard/clip.json", storeBytes);
  {
    QFile grown(path);
    ASSERT_TRUE(grown.resize(qint64(600) << 20));
  }
  const ClipLoad large = loadClipStore(path);
  EXPECT_TRUE(large.broken);
  EXPECT_FALSE(large.unsaved);
  const QStringList aside = QDir(dir).entryList({"clip.json.broken-*"});
  ASSERT_EQ(aside.size(), 1);
  EXPECT_EQ(QFileInfo(dir + "/" + aside.first()).size(), qint64(600) << 20);

  const QString fifo = home.file("whisper/clipboard/Історія — FIFO.json");
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  const ClipLoad special = loadClipStore(fifo);
  EXPECT_TRUE(special.broken);
  EXPECT_TRUE(special.unsaved);
  ClipSaver saver(fifo);
  saver.setDelay(0);
  if (special.unsaved) saver.refuse();
  saver.save(ClipDB{});
  saver.flush();
  EXPECT_FALSE(QFileInfo(fifo).isFile()) << "the FIFO is still there, not replaced";
}

// The writer keeps the store within its bound by leaving out the oldest
// entries that nothing protects; the newest and the protected stay.
TEST(ClipStore, TheBoundDropsTheOldestUnprotectedEntries) {
  ClipDB db;
  for (int i = 0; i < 10; ++i) {
    ClipItem item = ClipItem::make();
    item.text = QStringLiteral("Запис %1 — ").arg(i) + QString(1000, QChar(u'ж'));
    item.pinned = i == 9;  // the oldest, pinned
    db.items.append(item);
  }
  const QList<ClipItem> all = db.items;
  const qint64 whole = encodeClipDB(db).size();
  EXPECT_TRUE(boundClipDB(db, whole).isEmpty());

  const QStringList dropped = boundClipDB(db, whole - 4000);
  EXPECT_LE(encodeClipDB(db).size(), whole - 4000);
  EXPECT_EQ(dropped, (QStringList{all[8].id, all[7].id}));
  EXPECT_EQ(db.items.size(), 8);
  EXPECT_EQ(db.items.first().id, all[0].id);
  EXPECT_EQ(db.items.last().id, all[9].id) << "the pinned entry stays";
}

TEST(ClipStore, LoadUpdatesTheKindsOfOlderEntries) {
  struct Case {
    const char* why;
    QString kind, text;
    std::optional<QStringList> files;
    QString wantKind, wantText;
  };
  const QList<Case> cases{
      {"an old picture name", "image", "Картинка 800×600", {}, "shot", "Скрін 800×600"},
      {"a photo stays", "image", "Фото 800×600", {}, "image", "Фото 800×600"},
      {"a text that names a colour", "text", "#ff8800", {}, "color", "#ff8800"},
      {"code that is plain text", "code", "Привіт", {}, "text", "Привіт"},
      {"a link is never looked at again", "link", "let x = 5;", {}, "link", "let x = 5;"},
      {"files go by their names", "text", "Screenshot 1.png", QStringList{"/home/олена/SCREENSHOT 1.png"},
       "shot", "Screenshot 1.png"},
  };
  ClipDB db;
  for (const Case& c : cases) {
    ClipItem item = ClipItem::make();
    item.kind = c.kind;
    item.text = c.text;
    item.files = c.files;
    db.items.append(item);
  }
  test::TempHome home;
  const ClipLoad load = loadClipStore(home.write("whisper/clipboard/clip.json", encodeClipDB(db)));
  ASSERT_EQ(load.db.items.size(), cases.size());
  for (qsizetype i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(load.db.items[i].kind, cases[i].wantKind) << cases[i].why;
    EXPECT_EQ(load.db.items[i].text, cases[i].wantText) << cases[i].why;
  }
}

TEST(ClipStore, SavesCloseTogetherMakeOneWriteOfTheLastState) {
  test::TempHome home;
  const QString path = home.file("whisper/clipboard/clip.json");
  ClipSaver saver(path);
  saver.setDelay(300);
  QSignalSpy written(&saver, &ClipSaver::written);
  ClipDB first;
  first.folders.append(ClipFolder{"F1", "Перша"});
  ClipDB second;
  second.folders.append(ClipFolder{"F2", "Друга"});
  // No event is handled between the two saves, so the delay cannot have run
  // out in between, however slow the machine.
  saver.save(first);
  saver.save(second);
  EXPECT_FALSE(QFile::exists(path)) << "nothing is written before the delay";
  ASSERT_TRUE(written.wait(10000));
  EXPECT_EQ(written.size(), 1);
  EXPECT_EQ(readBytes(path), encodeClipDB(second));

  // A change still waiting is written when the program quits.
  saver.save(first);
  saver.flush();
  EXPECT_EQ(readBytes(path), encodeClipDB(first));
}

}  // namespace
}  // namespace nork
