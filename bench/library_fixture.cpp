/*
 * Builds a made-up meeting library on disk and points the process's globals at it. The constructor
 * picks a root, calls use() and runs layOut() only when the root has no marker file; layOut()
 * takes its target paths from globals(), so use() has to come first. Names, words, marks and
 * placements follow from the meeting's index by remainders, so two layouts of one size differ only
 * in their ids and in what is reckoned from the current time. File times are set at the very end,
 * after the writes that would disturb them.
 */
#include "library_fixture.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

#include <fcntl.h>
#include <sys/stat.h>

#include <map>
#include <memory>

#include "core/constants.h"
#include "core/globals.h"
#include "core/json_codec.h"
#include "core/stored_files.h"
#include "library/attachments.h"
#include "library/library_file.h"
#include "library/marks.h"
#include "library/meeting_files.h"
#include "library/quarantine.h"
#include "tasks/items_store.h"

namespace nork::bench {

QString rareWord() {
  return QStringLiteral("кварцит");
}

namespace {

const QStringList kPeople{"Оля Мирдан", "Тарас Коваль", "Ірина Стеценко", "Богдан Лис", "Марта Гнатюк"};
// Fourteen words: the twelve in a row that a turn takes are all different, wherever it starts.
const QStringList kWords{"бюджет",   "постачальник", "графік",   "монтаж",  "договір",
                         "рахунок",  "склад",        "замовник", "терміни", "перевірка",
                         "кошторис", "звіт",         "доставка", "якість"};

// Minutes do not roll over into hours: 3725 seconds give [62:05].
QString clock(int seconds) {
  return QString::asprintf("[%02d:%02d]", seconds / 60, seconds % 60);
}

// About 25 KB of turns; every tenth meeting was recorded without speaker names
// and has been shaped since.
QByteArray transcriptText(int n, bool named) {
  QByteArray out;
  // The size is tested before a turn is added, so the last turn is kept whole and the text ends
  // slightly above 25 KB.
  for (int turn = 0; out.size() < 25 * 1024; ++turn) {
    QString line = clock(turn * 9) + " ";
    if (named) line += kPeople[(n + turn) % kPeople.size()] + ": ";
    // The start moves by three words a turn and wraps: meeting 1, turn 2 starts at (7 + 6) % 14 =
    // 13, the last word, and goes on from the first.
    for (int w = 0; w < 12; ++w) line += kWords[(n * 7 + turn * 3 + w) % kWords.size()] + " ";
    out += line.trimmed().toUtf8() + "\n";
  }
  return out;
}

void put(const QString& path, const QByteArray& bytes) {
  (void)writeFileAtomic(path, bytes);
}

// Works on folders too, which QFile cannot open.
void setModified(const QString& path, const QDateTime& when) {
  // Splits milliseconds into seconds and nanoseconds, 1500 ms into 1 s and 500000000 ns; the pair
  // sets the access and the modification time alike.
  const qint64 ms = when.toMSecsSinceEpoch();
  const timespec times[2] = {{ms / 1000, (ms % 1000) * 1000000}, {ms / 1000, (ms % 1000) * 1000000}};
  (void)::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0);
}

}  // namespace

LibraryFixture::LibraryFixture(int meetings) : meetings_(meetings) {
  const QString base = qEnvironmentVariable("NORK_BENCH_DIR");
  if (base.isEmpty()) {
    temp_ = std::make_unique<QTemporaryDir>();
    root_ = temp_->path();
  } else {
    root_ = QDir(base).absoluteFilePath(QString::number(meetings));
    QDir().mkpath(root_);
  }
  use();
  // The marker is written only after layOut() returns, so a layout that was interrupted is done
  // again on the next run.
  const QString done = root_ + "/.laid-out-2";
  if (!QFile::exists(done)) {
    layOut();
    put(done, QByteArray::number(meetings));
  }
}

// Destroying temp_ deletes a temporary library from disk; a root under NORK_BENCH_DIR has no temp_
// and stays.
LibraryFixture::~LibraryFixture() = default;

// Both settings are process-wide, so the last fixture to call this is the one that globals()
// describes.
void LibraryFixture::use() const {
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(root_ + "/config"));
  StartInput in;
  in.env = {{"NORK_HOME", root_}, {"NORK_WORKSPACE", "kalyn"}};
  in.realHome = root_;
  installGlobals(computeGlobals(in));
}

void LibraryFixture::layOut() const {
  const Globals& g = globals();
  const QDateTime start = QDateTime::currentDateTime().addDays(-2 * 365);
  Library lib;
  for (const QString name : {"Наради", "Синхрони", "Виїзди", "Постачальники", "Архів"})
    lib.folders.append({newId(), name});
  for (int i = 0; i < 8; ++i) lib.tags.append({newId(), kWords[i], tagColors[i % tagColors.size()]});
  lib.people = kPeople;
  QJsonObject titles;

  for (int n = 0; n < meetings_; ++n) {
    // Spreads the meetings evenly over two years: 2000 of them stand 31536 s apart, 8 h 45 min 36
    // s. The product needs 64 bits, as an int would overflow from n = 35 on.
    const QDateTime at = start.addSecs(qint64(n) * 2 * 365 * 86400 / meetings_);
    // The index at the end keeps names apart when two meetings fall into the same minute.
    const QString stem = at.toString("yyyy-MM-dd HH-mm") + QStringLiteral(" — Нарада ") + QString::number(n);
    const QString t = g.folder + "/" + stem + ".txt";
    const bool named = n % 10 != 0;
    QByteArray text = transcriptText(n, named);
    // Meetings 7, 407, 807 and so on. The word is not in kWords, so a search for it finds these
    // alone, and a library of seven meetings or fewer has none.
    if (n % 400 == 7) text += "[59:00] " + kPeople[0].toUtf8() + ": " + rareWord().toUtf8() + " на складі\n";
    put(t, text);
    // The shaped text has the same times and words turn by turn, now with speakers; the names take
    // up room, so it reaches the size limit in fewer turns.
    if (!named) put(g.folder + "/" + stem + QStringLiteral(" · оформлено.md"), transcriptText(n, true));
    put(descFile(t, Kind::Short), "## Головне\n- " + kWords[n % kWords.size()].toUtf8() + "\n");
    put(descFile(t, Kind::Long), QByteArray("## Теми\n").repeated(40));
    put(descFile(t, Kind::Problems), "- **" + kWords[(n + 5) % kWords.size()].toUtf8() + "** затримується\n");
    put(g.notesDir + "/" + stem + ".md", "Примітка про " + kWords[(n + 2) % kWords.size()].toUtf8() + "\n");
    // Only the index is written: no PDF of that name is put on disk.
    if (n % 4 == 0)
      put(attachIndex(t), encodeAttachments({Attachment("Звіт " + QString::number(n) + ".pdf"),
                                             Attachment("example.com", QString("https://example.com/") +
                                                                           QString::number(n))}));
    put(g.suggestDir + "/" + stem + ".json", R"({"people":[],"tags":[]})");
    titles.insert(stem + ".txt", QStringLiteral("Нарада про ") + kWords[n % kWords.size()]);

    // Two meetings in three were marked during the recording.
    if (n % 3 != 2) {
      QList<Mark> marks;
      QList<MeetItem> items;
      for (int k = 0; k < 6; ++k) {
        Mark mark;
        mark.kind = markKinds[k % markKinds.size()].kind;
        mark.t = 60.0 * (k + 1);
        marks << mark;
        // An item takes the kind and the time of its mark, which is how the two correspond.
        MeetItem item(mark.kind, true, kWords[(n + k) % kWords.size()], "деталі",
                      kPeople[k % kPeople.size()]);
        item.t = mark.t;
        items << item;
      }
      if (n % 3 == 0) {
        // Sections at 0, 600 and 1200 s go in after the six marks at 60 to 360 s, so the list is
        // not in order of time.
        for (int k = 0; k < 3; ++k) {
          Mark section;
          section.kind = "section";
          section.t = 600.0 * k;
          section.text = kWords[k];
          marks << section;
        }
        put(g.sectionsDir + "/" + stem + ".json", R"([{"i":0,"name":"Вступ"}])");
      }
      put(g.marksDir + "/" + stem + ".json", encodeMarks(marks));
      (void)saveItems(t, items);
    }

    Placement place;
    // The offsets 3 of 8 tags and 2 of 5 people make each pair two different entries: meeting 7
    // gets folder 2, tags 7 and 2, people 2 and 4.
    place.folders = {lib.folders[n % lib.folders.size()].id};
    place.tags = {lib.tags[n % lib.tags.size()].id, lib.tags[(n + 3) % lib.tags.size()].id};
    place.people = {kPeople[n % kPeople.size()], kPeople[(n + 2) % kPeople.size()]};
    // Keyed by the bare file name, as the titles are, not by the full path.
    lib.items.insert(stem + ".txt", place);
    setModified(t, at);
  }
  (void)saveLibrary(g.libraryFile, lib);
  put(g.titlesFile, compactJson(titles));

  // A few meetings wait in the quarantine.
  for (int k = 0; k < 12; ++k) {
    const QString box = g.trashDir + QStringLiteral("/Видалена ") + QString::number(k);
    put(box + "/at.txt", isoStamp(QDateTime::currentDateTimeUtc().addSecs(-3600 * k)).toUtf8());
    put(box + "/doc/Видалена " + QString::number(k) + ".txt", "[00:00] текст");
  }

  // Everything but the transcripts was written a day ago, folders last, so
  // that a pass sees the library as it is between working days.
  const QDateTime dayAgo = QDateTime::currentDateTime().addDays(-1);
  QStringList folders{root_};
  QDirIterator it(root_, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QFileInfo info = it.nextFileInfo();
    // Only .txt files lying directly in the meetings folder keep the meeting's own time set above;
    // a box's at.txt is dated a day back like the rest.
    if (info.isDir())
      folders << info.filePath();
    else if (info.path() != g.folder || !info.fileName().endsWith(".txt"))
      setModified(info.filePath(), dayAgo);
  }
  for (const QString& folder : folders) setModified(folder, dayAgo);
}

LibraryFixture& libraryOf(int meetings) {
  // The map holds pointers, so a returned reference stays good while other sizes are added;
  // temporary libraries go when the map is destroyed at exit.
  static std::map<int, std::unique_ptr<LibraryFixture>> made;
  auto& slot = made[meetings];
  if (!slot) slot = std::make_unique<LibraryFixture>(meetings);
  slot->use();
  return *slot;
}

}  // namespace nork::bench
