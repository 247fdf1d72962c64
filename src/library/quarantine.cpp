/*
 * Moves the files of removed meetings and recordings into boxes under the trash folder, brings
 * them back on request and deletes boxes that have outlived their time. Both ways in call openBox
 * first, which creates and stamps the box, and then move the files one at a time into folders
 * named by piece kind. The way back walks kHomes, sends each folder's files home and removes the
 * box last. trashItems turns the stamps into a list, and purgeTrash compares their age with the
 * lifetime that the box's name decides. The state is kept on disk, so a move that fails midway
 * leaves a stamped box behind.
 */
#include "library/quarantine.h"

#include <QDirIterator>
#include <QFile>
#include <algorithm>
#include <limits>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include "core/constants.h"
#include "core/file_moves.h"
#include "core/globals.h"
#include "core/log.h"
#include "core/meeting_id.h"
#include "core/stored_files.h"
#include "library/meeting_files.h"

namespace nork {

namespace {

constexpr double kAudioTtl = 3600;

QString boxOf(const QString& name) {
  return globals().trashDir + "/" + name;
}

bool inTrash(const QString& path) {
  return staysInside(path, globals().trashDir);
}

// The entries are gathered before anything is done with them, so a caller can move them away while
// it loops. Hidden and system entries are included, as they would otherwise be lost when the box
// is deleted.
QStringList entriesOf(const QString& dir) {
  QStringList out;
  QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  while (it.hasNext()) out << it.next();
  return out;
}

// Makes the box folder (and `sub` inside it) and stamps the box with now.
Done openBox(const QString& box, const QString& sub) {
  if (Done done = makeFolder(sub.isEmpty() ? box : box + "/" + sub); !done) return done;
  const QString at = box + "/at.txt";
  if (!inTrash(at)) return Failure{outsideText(box)};
  // The stamp is written before any file moves in: a box without a readable at.txt is neither
  // listed nor purged, so a move that failed halfway would otherwise leave one that never expires.
  if (const Done stamped =
          writeFileAtomic(at, isoStamp(QDateTime::currentDateTimeUtc()).toUtf8(), globals().trashDir);
      !stamped)
    return stamped;
  return {};
}

// Ties a folder name inside a box to the Globals member holding its home; the member pointer is
// resolved at restore time. A piece kind that trashParts gives but kHomes lacks would stay behind
// and be lost when the box is removed.
struct HomeRow {
  const char* kind;
  QString Globals::*home;
};

// The order in which a restore brings the piece kinds home.
const HomeRow kHomes[] = {
    {"doc", &Globals::folder},         {"notes", &Globals::notesDir},     {"chats", &Globals::chatsDir},
    {"manual", &Globals::manualDir},   {"marks", &Globals::marksDir},     {"context", &Globals::contextDir},
    {"suggest", &Globals::suggestDir}, {"dismiss", &Globals::dismissDir}, {"attach", &Globals::attachDir},
    {"tasks", &Globals::tasksDir},     {"srt", &Globals::srtDir},         {"sections", &Globals::sectionsDir},
    {"audio", &Globals::audioDir},
};

bool isAsciiDigit(QChar c) {
  return c >= '0' && c <= '9';
}

// Boxes an older version made for names that are not UTF-8: no QString leads
// back to them, so they are listed, read and removed by their own bytes, and
// go by age like the rest. Never shown, never restored.
void purgeUnnamedBoxes(const QDateTime& now) {
  const int trash = ::open(QFile::encodeName(globals().trashDir).constData(),
                           O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (trash < 0) return;
  // On success the listing owns the descriptor and closedir closes it; it is closed by hand just
  // when fdopendir fails.
  DIR* listing = ::fdopendir(trash);
  if (!listing) {
    ::close(trash);
    return;
  }
  // Names are collected here and removed after the loop, so that the folder does not change while
  // readdir walks it.
  QList<QByteArray> expired;
  const QByteArray audio = audioPrefix.toUtf8();
  while (const dirent* entry = ::readdir(listing)) {
    const QByteArray raw(entry->d_name);
    if (raw == "." || raw == ".." || isCleanText(QFile::decodeName(raw))) continue;
    const int box =
        ::openat(::dirfd(listing), raw.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (box < 0) continue;
    const Result<QByteArray> stamp = readFileAt(box, "at.txt", storeCap::small);
    ::close(box);
    if (!stamp) continue;
    const auto at = parseIsoStamp(QString::fromUtf8(*stamp).trimmed());
    if (!at) continue;
    const double ttl = raw.startsWith(audio) ? kAudioTtl : trashDays * 86400.0;
    if ((now.toMSecsSinceEpoch() - at->toMSecsSinceEpoch()) / 1000.0 > ttl) expired << raw;
  }
  for (const QByteArray& raw : expired)
    ignoreFailure(removeItemAt(::dirfd(listing), raw), lcLibrary, "expired box stays until the next purge");
  ::closedir(listing);
}

}  // namespace

QString isoStamp(const QDateTime& when) {
  const QDateTime utc = when.toUTC();
  const QDate d = utc.date();
  const QTime t = utc.time();
  return QString::asprintf("%04d-%02d-%02dT%02d:%02d:%02dZ", d.year(), d.month(), d.day(), t.hour(),
                           t.minute(), t.second());
}

// Each '0' in the shape stands for any digit and the other characters must match exactly. The
// calendar check comes afterwards: "2023-02-30T10:00:00Z" fits the shape but is refused because
// that day does not exist.
std::optional<QDateTime> parseIsoStamp(const QString& text) {
  static const QString shape = QStringLiteral("0000-00-00T00:00:00Z");
  if (text.size() != shape.size()) return std::nullopt;
  for (qsizetype i = 0; i < shape.size(); ++i) {
    if (shape[i] == '0' ? !isAsciiDigit(text[i]) : text[i] != shape[i]) return std::nullopt;
  }
  const auto num = [&](int from, int len) { return text.mid(from, len).toInt(); };
  const QDate date(num(0, 4), num(5, 2), num(8, 2));
  const QTime time(num(11, 2), num(14, 2), num(17, 2));
  if (!date.isValid() || !time.isValid()) return std::nullopt;
  return QDateTime(date, time, Qt::UTC);
}

Done moveToTrash(const QString& transcript) {
  const QString stem = stemOf(transcript);
  if (!isSafeName(stem)) return Failure{unsafeNameText(fileNameOf(transcript))};
  const QString box = boxOf(stem);
  if (Done done = openBox(box, {}); !done) return done;

  for (const TrashPart& part : trashParts(stem)) {
    // trashParts names paths whether or not they exist, so absent ones are passed over and get no
    // folder in the box.
    if (!entryExists(part.from)) continue;
    if (Done done = makeFolder(box + "/" + part.to); !done) return done;
    const QString target = box + "/" + part.to + "/" + fileNameOf(part.from);
    if (!inTrash(target)) return Failure{outsideText(target)};
    // A box that already holds this meeting keeps the latest copy of each file.
    if (entryExists(target))
      if (Done done = removeItem(target); !done) return done;
    if (Done done = moveItem(part.from, target); !done) return done;
  }
  return {};
}

Done moveAudioToTrash(const QString& transcript, const QStringList& files) {
  const QString stem = stemOf(transcript);
  if (!isSafeName(stem)) return Failure{unsafeNameText(fileNameOf(transcript))};
  // All names are checked before the box is opened, so one bad name leaves every file where it
  // was.
  for (const QString& file : files)
    if (!isSafeName(fileNameOf(file))) return Failure{unsafeNameText(fileNameOf(file))};
  const QString box = boxOf(audioPrefix + stem);
  if (Done done = openBox(box, "audio"); !done) return done;

  for (const QString& file : files) {
    const QString name = fileNameOf(file);
    const QString target = box + "/audio/" + name;
    if (!inTrash(target)) return Failure{outsideText(target)};
    if (Done done = moveItem(file, target); !done) return done;
  }
  return {};
}

Done restoreFromTrash(const QString& name) {
  if (!isSafeName(name)) return Failure{unsafeNameText(name)};
  const QString box = boxOf(name);
  if (entryExists(box) && !inTrash(box + "/at.txt")) return Failure{outsideText(box)};

  for (const HomeRow& row : kHomes) {
    const QString home = globals().*row.home;
    const bool audio = qstrcmp(row.kind, "audio") == 0;
    for (const QString& entry : entriesOf(box + "/" + row.kind)) {
      if (!inTrash(entry)) return Failure{outsideText(entry)};
      if (Done done = makeFolder(home); !done) return done;
      const QString target = home + "/" + fileNameOf(entry);
      if (Done done = moveItem(entry, target); !done) return done;
      // A restored recording counts as new for whoever watches the audio folder.
      if (audio) ignoreFailure(touchModified(target), lcLibrary, "restored recording keeps its old time");
    }
  }
  // Reached after every move above has succeeded; an earlier failure returns with the box and its
  // remaining files still in place.
  return removeItem(box);
}

QList<TrashItem> trashItems() {
  QList<TrashItem> items;
  for (const QString& box : entriesOf(globals().trashDir)) {
    const QString name = fileNameOf(box);
    const auto text = readText(box + "/at.txt", storeCap::small);
    if (!text) continue;
    const auto at = parseIsoStamp(*text);
    if (!at) continue;
    const double ttl = name.startsWith(audioPrefix) ? kAudioTtl : trashDays * 86400.0;
    items.append({name, *at, ttl});
  }
  // Boxes stamped in the same second keep the order in which the folder listed them.
  std::stable_sort(items.begin(), items.end(),
                   [](const TrashItem& a, const TrashItem& b) { return a.at > b.at; });
  return items;
}

void purgeTrash(const QDateTime& now) {
  for (const TrashItem& item : trashItems()) {
    const double age = (now.toMSecsSinceEpoch() - item.at.toMSecsSinceEpoch()) / 1000.0;
    // A box goes when its age exceeds the lifetime: an audio box stamped 12:00:00 is still kept at
    // exactly 13:00:00, with an age of 3600 seconds. A stamp later than `now` gives a negative age
    // and the box stays.
    if (age <= item.ttl) continue;
    const QString box = boxOf(item.name);
    if (inTrash(box)) ignoreFailure(removeItem(box), lcLibrary, "expired box stays until the next purge");
  }
  purgeUnnamedBoxes(now);
}

// A missing, empty or malformed file gives the fallback, and so does a number that does not fit 64
// bits. One leading sign is accepted, and zero and negative numbers are returned as they stand, so
// "-3" gives -3.
qint64 quarantineDays() {
  constexpr qint64 fallback = 7;
  const QString text = readText(globals().quarantineFile, storeCap::small).value_or(QString()).trimmed();
  if (text.isEmpty()) return fallback;
  qsizetype i = 0;
  const bool negative = text[0] == '-';
  if (text[0] == '+' || negative) ++i;
  if (i == text.size()) return fallback;
  // Accumulated as a negative number so that the lowest value fits as well.
  qint64 value = 0;
  for (; i < text.size(); ++i) {
    if (!isAsciiDigit(text[i])) return fallback;
    const int digit = text[i].unicode() - '0';
    // Tests for overflow before the step below, since signed overflow is undefined. With
    // -922337203685477580 gathered so far, a digit 8 passes and reaches the lowest value exactly,
    // while a 9 moves the bound to -922337203685477579 and gives the fallback.
    if (value < (std::numeric_limits<qint64>::min() + digit) / 10) return fallback;
    value = value * 10 - digit;
  }
  if (!negative) {
    // The lowest value has no positive counterpart, so 9223372036854775808 without a minus cannot
    // be negated and falls back.
    if (value == std::numeric_limits<qint64>::min()) return fallback;
    value = -value;
  }
  return value;
}

}  // namespace nork
