// Every store against a full disk, links, special files and an undecodable
// file with a long name: the old bytes stay or are kept aside, nothing
// outside the data root changes, nothing hangs, and a failed save is told.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

#include "core/defaults.h"
#include "core/globals.h"
#include "core/meeting_id.h"
#include "core/stored_files.h"
#include "full_disk.h"
#include "library/attachments.h"
#include "library/meeting_files.h"
#include "library/sections.h"
#include "library/timed_notes.h"
#include "model/model.h"
#include "model/model_chat.h"
#include "scripted_dialogs.h"
#include "temp_home.h"

namespace {

using nork::globals;
using nork::Model;

// Every name, kind, link target and content under a folder.
QByteArray folderHash(const QString& dir) {
  QCryptographicHash hash(QCryptographicHash::Sha256);
  QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  QStringList entries;
  while (it.hasNext()) entries << it.next();
  // The iterator gives entries in no fixed order, so they are sorted first. Otherwise an unchanged
  // folder could hash differently on the second call.
  entries.sort();
  for (const QString& e : entries) {
    const QFileInfo info(e);
    // The path is hashed with its folder in front, so two hashes can be compared only when both
    // were taken of the same folder in the same home.
    hash.addData(e.toUtf8());
    hash.addData(info.symLinkTarget().toUtf8());
    // Only regular files are opened. A link counts by its target's name and a FIFO by its path, so
    // hashing can neither block nor read without end. A file that cannot be read adds "?" instead
    // of stopping the hash.
    if (info.isFile() && !info.isSymLink()) hash.addData(nork::readBytes(e).value_or("?"));
  }
  return hash.result().toHex();
}

// One kind of stored file. `path` must name the very file that `save` writes, since the test
// plants its fault there and looks there afterwards. Both are functions, not values, because the
// paths depend on the globals that each temporary home installs.
struct Store {
  const char* name;
  std::function<QString(const QString& transcript)> path;
  // Saves a change numbered n; gives the failure text, "" when saved.
  std::function<QString(Model&, const QString& transcript, int n)> save;
  // When false, the undecodable case only requires that the save succeeds, and no kept copy is
  // looked for.
  bool json = true;  // plain text always decodes
};

// Takes the message and clears it, so that a failure told by one save is not read again as the
// result of the next.
QString reported(Model& m) {
  const QString text = m.importError();
  m.importError.set(QString());
  return text;
}

// Turns a returned result into the same form as `reported`: empty for success, the error text
// otherwise.
QString failure(const nork::Done& done) {
  return done ? QString() : done.error();
}

// Built once and kept for the whole run. A store's position here is the parameter of its test, so
// the list must keep its order while the tests run.
const QList<Store>& stores() {
  static const QList<Store> all = {
      {"library.json", [](const QString&) { return globals().libraryFile; },
       [](Model& m, const QString&, int n) {
         // The number n goes into the content, so the second save has bytes to write that differ
         // from the first one's.
         m.lib.update([&](nork::Library& lib) { lib.people = QStringList{QString::number(n)}; });
         m.saveLib();
         return reported(m);
       }},
      {"titles.json", [](const QString&) { return globals().titlesFile; },
       [](Model& m, const QString& t, int n) {
         // The rename asks for the new title in a dialog, so the answer has to be ready before the
         // call, and `names` has to live until it returns.
         nork::test::ScriptedDialogs names;
         names.names = {"Назва " + QString::number(n)};
         m.rename(t);
         return reported(m);
       }},
      {"full-titles.json", [](const QString&) { return globals().fullTitlesFile; },
       [](Model& m, const QString& t, int n) {
         m.setFullTitle(t, "Повна назва " + QString::number(n));
         return reported(m);
       }},
      {"sync.json", [](const QString&) { return globals().syncFile; },
       [](Model& m, const QString& t, int n) {
         nork::SyncInfo info;
         info.id = n;
         m.markSynced(t, info);
         return reported(m);
       }},
      {"pushed.json", [](const QString&) { return globals().pushedFile; },
       [](Model& m, const QString& t, int n) {
         m.pushed.insert(nork::stemOf(t), {{"n", QString::number(n)}});
         m.savePushed();
         return reported(m);
       }},
      {"items", [](const QString& t) { return Model::itemsFile(t); },
       [](Model& m, const QString& t, int n) {
         // This save tells its failure twice, by its return value and through importError. Both
         // are collected and must agree, and on success both are empty.
         const QString returned =
             failure(m.saveItems(t, {nork::MeetItem("task", true, "Завдання " + QString::number(n), "")}));
         const QString shown = reported(m);
         EXPECT_EQ(returned, shown) << "the caller is told what the user is shown";
         return shown;
       }},
      {"attachment index", [](const QString& t) { return nork::attachIndex(t); },
       [](Model& m, const QString& t, int n) {
         m.saveAttachments(t, {nork::Attachment("f" + QString::number(n) + ".pdf")});
         return reported(m);
       }},
      {"marks",
       [](const QString& t) { return nork::meetingPath(globals().marksDir, nork::stemOf(t), ".json"); },
       [](Model&, const QString& t, int n) {
         // This call gets no Model, so nothing can show up in that Model's importError and the
         // returned error is the only report.
         return failure(nork::renameSection(t, 0, QString::number(n)));
       }},
      {"note times", [](const QString& t) { return nork::notesTimeFile(nork::stemOf(t)); },
       [](Model&, const QString& t, int n) {
         return failure(nork::saveTimedNotes(t, {{n, "нотатка " + QString::number(n)}}));
       }},
      {"notes",
       [](const QString& t) { return nork::meetingPath(globals().manualDir, nork::stemOf(t), ".txt"); },
       [](Model&, const QString& t, int n) {
         // The same call as for "note times". The two entries differ in the file that gets the
         // fault, so each of the two files meets every fault in its turn.
         return failure(nork::saveTimedNotes(t, {{n, "нотатка " + QString::number(n)}}));
       },
       false},
      {"chat", [](const QString& t) { return nork::chatFile(t); },
       [](Model& m, const QString& t, int n) {
         nork::saveChat(m, t, {nork::ChatLine(true, "Питання " + QString::number(n))});
         return reported(m);
       }},
      {"defaults.json", [](const QString&) { return nork::defaultsPath(); },
       [](Model&, const QString&, int n) {
         // QSettings holds changes in memory and writes them later. Without sync() the status
         // would be read before the write was tried, and a full disk would look like a success.
         auto d = nork::openDefaults();
         d->setValue("n", n);
         d->sync();
         return d->status() == QSettings::NoError ? QString() : QStringLiteral("not saved");
       }},
  };
  return all;
}

// In FullDisk the file is good and only the write fails. In Undecodable it is a plain file with
// bad content. In the other four, something that is not a plain file sits under the store's name.
enum class Fault { FullDisk, LinkOutside, DanglingLink, Fifo, DevZero, Undecodable };

struct FaultCase {
  const char* name;
  Fault fault;
};

const FaultCase kFaults[] = {
    {"full disk", Fault::FullDisk},         {"link to outside", Fault::LinkOutside},
    {"dangling link", Fault::DanglingLink}, {"FIFO", Fault::Fifo},
    {"link to /dev/zero", Fault::DevZero},  {"undecodable, long name", Fault::Undecodable},
};

// lstat looks at the link itself. stat would follow it, fail on the dangling one and report a
// device for /dev/zero.
bool isLink(const QString& path) {
  struct stat st;
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool isFifo(const QString& path) {
  struct stat st;
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
}

// Finds temporary files that a save has left behind. Hidden ones are included, because such a name
// may start with a dot.
QStringList leftovers(const QString& dir) {
  return QDir(dir).entryList({"*.tmp"}, QDir::Files | QDir::Hidden | QDir::System);
}

// One process per store keeps each run short and its failures apart.
class StoreFaults : public ::testing::TestWithParam<int> {};

// Each fault gets a fresh home and goes through the same steps: a good save to learn the real
// bytes, the fault put in the file's place, a new Model, a second save, then the checks. The alarm
// is set anew for each fault and cancelled at its end, so the 30 seconds are for one fault, not
// for the whole store.
TEST_P(StoreFaults, OldBytesStayOrAreKeptAsideAndNothingOutsideChanges) {
  const Store& store = stores().at(GetParam());
  for (const FaultCase& c : kFaults) {
    SCOPED_TRACE(std::string(store.name) + ", " + c.name);
    // Any hang ends the process instead of the run.
    ::alarm(30);
    nork::test::TempHome home;
    home.installGlobals("kalyn");
    const QString outside = home.write("outside/keep.json", "SENTINEL");
    // Taken before anything is saved and compared at the end. A write through a link changes the
    // content, and a file created there adds a name, so the hash shows both.
    const QByteArray sentinel = folderHash(home.file("outside"));
    // A 240-byte stem: the kept copy's name must be cut to fit.
    const QString stem = QString(120, QChar(u'ж'));
    // The letter takes two bytes in UTF-8, so 120 of them make 240. With ".txt" the name has 244
    // bytes, which fits the usual limit of 255 but leaves only 11 bytes for anything added to it.
    ASSERT_EQ(stem.toUtf8().size(), 240);
    const QString t = globals().folder + "/" + stem + ".txt";
    QDir().mkpath(globals().folder);
    home.write(QDir(home.path()).relativeFilePath(t), "[00:00:01] Оля: привіт\n");
    const QString path = store.path(t);
    ASSERT_FALSE(path.isEmpty());
    // Neither a link nor a FIFO can be made in a folder that does not exist.
    QDir().mkpath(QFileInfo(path).path());

    {
      // This save must succeed, which shows that a later failure comes from the fault and not from
      // the store itself. The block ends the first Model before its file is swapped.
      Model warmup;
      ASSERT_EQ(store.save(warmup, t, 1), QString());
    }
    const QByteArray good = nork::readBytes(path).value_or("?");
    ASSERT_FALSE(good.isEmpty());
    // QFile::link and mkfifo both refuse a name that is taken, so the good file has to go first.
    QFile::remove(path);

    // What the file holds before the second save. It stays equal to the good bytes except in the
    // undecodable case, which sets its own.
    QByteArray old = good;
    switch (c.fault) {
      case Fault::FullDisk:
        home.write(QDir(home.path()).relativeFilePath(path), good);
        break;
      case Fault::LinkOutside:
        // A save that wrote through this link would overwrite the sentinel file.
        ASSERT_TRUE(QFile::link(outside, path));
        break;
      case Fault::DanglingLink:
        // The target does not exist. A save that followed the link would create it, and the new
        // name would change the folder's hash.
        ASSERT_TRUE(QFile::link(home.file("outside/missing.json"), path));
        break;
      case Fault::Fifo:
        // Opening a FIFO to read blocks until someone opens it to write, and nobody does here.
        // Code that opened it in the plain way would hang until the alarm.
        ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        break;
      case Fault::DevZero:
        // Reading to the end of this file never finishes, so a store has to notice what it is
        // before it reads.
        ASSERT_TRUE(QFile::link("/dev/zero", path));
        break;
      case Fault::Undecodable:
        // It starts like JSON but does not parse. A store that took it for an empty one and saved
        // over it would lose these bytes.
        old = "{не json";
        home.write(QDir(home.path()).relativeFilePath(path), old);
        break;
    }

    // Start-up reads every store.
    Model m;
    QString failed;
    if (c.fault == Fault::FullDisk) {
      // The Model is made before this, so only the save meets the full disk. The block ends before
      // the file is read back below.
      const nork::test::FullDisk full(0);
      failed = store.save(m, t, 2);
    } else {
      failed = store.save(m, t, 2);
    }

    const QString dir = QFileInfo(path).path();
    switch (c.fault) {
      case Fault::FullDisk:
        EXPECT_NE(failed, QString()) << "a full disk is told";
        EXPECT_EQ(nork::readBytes(path), old) << "the old bytes stay";
        break;
      case Fault::LinkOutside:
      case Fault::DanglingLink:
      case Fault::DevZero:
        // The save has to fail here and leave the link in place. Replacing the link with a plain
        // file would count as an error too.
        EXPECT_NE(failed, QString());
        EXPECT_TRUE(isLink(path));
        break;
      case Fault::Fifo:
        EXPECT_NE(failed, QString());
        EXPECT_TRUE(isFifo(path));
        break;
      case Fault::Undecodable: {
        // The one fault where the save must succeed: the bad bytes are moved to a copy and the new
        // content takes the name.
        EXPECT_EQ(failed, QString());
        if (!store.json) break;
        const QStringList copies = QDir(dir).entryList({"*.broken-*"}, QDir::Files | QDir::Hidden);
        ASSERT_EQ(copies.size(), 1);
        // The limit is on encoded bytes, not characters, so the name is measured after encoding.
        EXPECT_LE(QFile::encodeName(copies.first()).size(), NAME_MAX);
        EXPECT_EQ(nork::readBytes(dir + "/" + copies.first()), old);
        EXPECT_NE(nork::readBytes(path), old);
        break;
      }
    }
    // A failure names the file (defaults only report their status).
    if (!failed.isEmpty() && QByteArray(store.name) != "defaults.json") {
      // Only the first 40 characters are looked for, so a message may shorten a long name. A short
      // name such as "titles.json" has to appear whole.
      EXPECT_TRUE(failed.contains(QFileInfo(path).fileName().left(40))) << failed.toStdString();
    }
    EXPECT_EQ(folderHash(home.file("outside")), sentinel) << "nothing outside the data root changes";
    EXPECT_EQ(leftovers(dir), QStringList());
    ::alarm(0);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryStore, StoreFaults, ::testing::Range(0, int(stores().size())),
                         [](const ::testing::TestParamInfo<int>& info) {
                           QString name = QString::fromLatin1(stores().at(info.param).name);
                           // A test name may hold only letters, digits and underscores, so
                           // "library.json" becomes "library_json" and "note times" becomes
                           // "note_times".
                           name.replace(QRegularExpression("[^A-Za-z0-9]"), "_");
                           return name.toStdString();
                         });

}  // namespace
