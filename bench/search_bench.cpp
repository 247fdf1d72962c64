// The global search over a generated library of meetings of realistic size.
#include <benchmark/benchmark.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "app/globals.h"
#include "app/model.h"
#include "library/attachments.h"
#include "library/library_file.h"
#include "library/meeting_files.h"
#include "library/stored_files.h"
#include "library/transcript_turns.h"
#include "tasks/items_store.h"

namespace {

const QStringList kWords = {
    "бюджет",   "склад",    "поставка",  "клієнт",   "договір",    "рахунок", "звіт",      "план",
    "термін",   "відділ",   "продаж",    "ціна",     "замовлення", "машина",  "ремонт",    "графік",
    "зустріч",  "питання",  "рішення",   "проєкт",   "оплата",     "знижка",  "логістика", "облік",
    "персонал", "навчання", "перевірка", "документ", "таблиця",    "система", "доступ",    "сервер",
    "і",        "та",       "що",        "як",       "на",         "в",       "до",        "ми",
    "треба",    "зробити",  "можна",     "буде",     "вже",        "ще",      "тоді",      "отже"};
const QStringList kPeople = {"Мирдан", "Олена", "Петро", "Ірина", "Тарас", "Оксана"};
// Occurs only in the transcripts of every 400th meeting.
const QString kRare = QStringLiteral("кварцит");

QString sentence(QRandomGenerator& rng, int words) {
  QStringList out;
  for (int i = 0; i < words; ++i) out << kWords[rng.bounded(int(kWords.size()))];
  out[0][0] = out[0][0].toUpper();
  return out.join(' ') + '.';
}

QString textOf(QRandomGenerator& rng, int bytes, const QString& linePrefix) {
  QString text;
  while (text.size() * 2 < bytes) text += linePrefix + sentence(rng, 8 + rng.bounded(12)) + '\n';
  return text;
}

// Plain writes: the atomic ones wait for the disk, which only slows the set-up.
void put(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
}

void put(const QString& path, const QString& text) {
  put(path, text.toUtf8());
}

// A library of `count` meetings: transcripts of about 25 KB, half of them
// shaped, three descriptions, notes, eight items, an attachment index for
// every fourth, and a placement in the library for each.
class SearchLibrary {
 public:
  explicit SearchLibrary(int count) {
    const QString home = QDir(dir_.path()).canonicalPath() + "/home";
    qputenv("HOME", QFile::encodeName(home));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + "/.config"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home + "/.local/share"));
    nork::StartInput in;
    in.env = {{"NORK_HOME", home}, {"NORK_WORKSPACE", "kalyn"}};
    in.realHome = home;
    nork::installGlobals(nork::computeGlobals(in));
    const nork::Globals& g = nork::globals();

    QRandomGenerator rng(2025);
    nork::Library lib;
    for (int i = 0; i < 12; ++i) lib.tags << nork::Tag{QString("T%1").arg(i), "Тег " + kWords[i], 0};
    for (int i = 0; i < 8; ++i) lib.folders << nork::Folder{QString("F%1").arg(i), "Папка " + kWords[i + 12]};
    const QDateTime start(QDate(2023, 1, 2), QTime(9, 0));
    for (int n = 0; n < count; ++n) {
      const QDateTime when = start.addSecs(qint64(n) * 9 * 3600);
      const QString stem = when.toString("yyyy-MM-dd HH-mm") + " — Нарада " + QString::number(n);
      const QString t = g.folder + "/" + stem + ".txt";
      QString transcript = textOf(rng, 25 * 1024, "[00:12:31] " + kPeople[n % kPeople.size()] + ": ");
      if (n % 400 == 7) transcript += "[01:02:03] Олена: " + kRare + " на складі.\n";
      put(t, transcript);
      if (n % 2 == 0) put(nork::shapedFile(t), textOf(rng, 20 * 1024, "**Петро:** "));
      for (const nork::Kind kind : nork::Kind::allCases())
        put(nork::descFile(t, kind), textOf(rng, 3 * 1024, "- "));
      put(g.notesDir + "/" + stem + ".md", textOf(rng, 512, ""));
      put(g.manualDir + "/" + stem + ".txt", textOf(rng, 512, ""));
      QList<nork::MeetItem> items;
      for (int i = 0; i < 8; ++i)
        items << nork::MeetItem("task", i % 4 != 3, sentence(rng, 5), sentence(rng, 20),
                                kPeople[i % kPeople.size()]);
      put(nork::itemsFile(t), nork::encodeItems(items));
      if (n % 4 == 0)
        put(nork::attachIndex(t),
            nork::encodeAttachments(
                {nork::Attachment("Звіт " + QString::number(n) + ".pdf"),
                 nork::Attachment("example.com", QString("https://example.com/" + stem))}));
      nork::Placement place;
      place.tags = {lib.tags[n % lib.tags.size()].id};
      place.folders = {lib.folders[n % lib.folders.size()].id};
      place.people = {kPeople[n % kPeople.size()], kPeople[(n + 1) % kPeople.size()]};
      lib.items.insert(stem + ".txt", place);
      meetings_.prepend(t);  // newest first, as the list shows them
    }
    put(g.libraryFile, nork::encodeLibrary(lib));
  }

  const QStringList& meetings() const { return meetings_; }

 private:
  QTemporaryDir dir_;
  QStringList meetings_;
};

void BM_Search(benchmark::State& state) {
  SearchLibrary library(int(state.range(0)));
  nork::Model m;
  m.items.set(library.meetings());
  qsizetype hits = 0;
  for (auto _ : state) {
    const QList<nork::Hit> found = m.search(kRare);
    hits = found.size();
    benchmark::DoNotOptimize(found);
  }
  state.counters["hits"] = double(hits);
}

}  // namespace

BENCHMARK(BM_Search)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(20);
