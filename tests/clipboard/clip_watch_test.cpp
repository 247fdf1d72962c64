// The watcher on a clipboard the test fills: what a copy becomes, what is
// skipped, and how a repeated copy merges with its older entry.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTest>
#include <QThreadPool>
#include <functional>

#include <sys/stat.h>

#include "clipboard/clip.h"
#include "core/stored_files.h"
#include "fake_clipboard.h"
#include "scoped_env.h"
#include "temp_home.h"

namespace nork {
namespace {

using Contents = QMap<QString, QByteArray>;

// QBuffer writes straight into `png`, so no file is touched. The size matters to the tests: a 4 by
// 3 picture is expected back as "4×3" in its entry's text.
QByteArray pngOf(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(Qt::darkCyan);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return png;
}

// The same text is offered under the X11 target and the MIME type, with no HTML, file list or
// picture beside it, so a test using it exercises the text path alone.
Contents text(const QString& t) {
  return {{"UTF8_STRING", t.toUtf8()}, {"text/plain", t.toUtf8()}};
}

// Each test starts with a Clip that has finished loading from a fresh home, over a clipboard that
// already holds a text. Tests then drive the watcher by hand through copy() and read the result
// from items().
class ClipWatch : public ::testing::Test {
 protected:
  void SetUp() override {
    home.installGlobals();
    // Put there before start(), so that a watcher which took the present contents for a new copy
    // would show an entry no test made.
    board.copy(text("Було в буфері до запуску"));
    clip = std::make_unique<Clip>(board, home.file("whisper/clipboard"));
    clip->start();
    // Loading ends on its own time, so the events are run until it has. Without this the copies
    // would be made against a history still being read, which is the separate case of
    // ClipWatchWhileLoading.
    ASSERT_TRUE(QTest::qWaitFor([this] { return clip->loaded(); }, 10000));
  }

  // Copies, runs a step of the watcher and waits until its read has ended
  // and its entry, if any, is in the history.
  void copy(const Contents& contents, FrontApp front = {"Нотатки", QStringLiteral("org.gnome.TextEditor")}) {
    // The order counts: the contents must be in place before the step that notices them, the read
    // must have ended before the events are run, and running the events lets its result reach the
    // history on this thread.
    board.copy(contents, std::move(front));
    clip->poll();
    board.waitForReads();
    QCoreApplication::processEvents();
  }

  // Newest first: index 0 is the latest copy. This refers to the live list, so a test that
  // compares an entry before and after a copy must take the entry by value.
  const QList<ClipItem>& items() const { return clip->db().items; }

  // Members are destroyed in reverse order, so `clip` goes first, while the clipboard and the
  // folder it was built on still exist. Keep it declared last.
  test::TempHome home;
  test::FakeClipboard board;
  std::unique_ptr<Clip> clip;
};

TEST_F(ClipWatch, RecordsOnlyWhatIsCopiedAfterTheStart) {
  // The steps of copy() without a copy: the clipboard still holds the text from SetUp, and seeing
  // it must add nothing.
  clip->poll();
  board.waitForReads();
  QCoreApplication::processEvents();
  EXPECT_TRUE(items().isEmpty());
  copy(text("Купити хліб"));
  ASSERT_EQ(items().size(), 1);
  EXPECT_EQ(items()[0].text, "Купити хліб");
  EXPECT_EQ(items()[0].kind, "text");
  EXPECT_EQ(items()[0].app, "Нотатки");
  EXPECT_EQ(items()[0].bundle, "org.gnome.TextEditor");
  // The store follows on its own.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        // The write is delayed, so the file may not exist yet. An absent file reads as empty
        // bytes, which do not decode, and the wait goes on until the stored entries equal those in
        // memory.
        const auto db = decodeClipDB(readBytes(home.file("whisper/clipboard/clip.json")).value_or(""));
        return db && db->items == items();
      },
      10000));
}

// The merge has two sides: id, pin, folders, tags and uses come from the older entry, while
// program, bundle and time come from the new copy. The older entry moves to the front instead of a
// third one being added.
TEST_F(ClipWatch, ACopyAgainKeepsTheEntrysIdentityAndUserMarks) {
  copy(text("Звіт — квартал"));
  copy(text("Інше"));
  // "Інше" was copied last and stands at index 0, so index 1 is the entry that will be copied
  // again.
  clip->db.update([](ClipDB& d) {
    ClipItem& first = d.items[1];
    first.pinned = true;
    first.folders = {"F1"};
    first.tags = {"T1"};
    first.uses = 4;
    first.ocr = "старе";
  });
  // A copy by value, since the next copy rearranges the list.
  const ClipItem before = items()[1];
  copy(text("Звіт — квартал"), {"Браузер", QStringLiteral("firefox")});
  ASSERT_EQ(items().size(), 2);
  const ClipItem& again = items()[0];
  EXPECT_EQ(again.id, before.id);
  EXPECT_TRUE(again.pinned);
  EXPECT_EQ(again.folders, QStringList{"F1"});
  EXPECT_EQ(again.tags, QStringList{"T1"});
  EXPECT_EQ(again.uses, 4);
  EXPECT_EQ(again.app, "Браузер");
  EXPECT_EQ(again.bundle, "firefox");
  EXPECT_FALSE(again.ocr) << "a recognised text is not carried over";
  // Not strictly later: both copies can fall within the same tick of the clock.
  EXPECT_GE(again.at, before.at);
  EXPECT_EQ(items()[1].text, "Інше");
}

TEST_F(ClipWatch, SkipsConcealedCopiesPasswordManagersAndPausedCopies) {
  const QList<QPair<const char*, std::function<void()>>> skipped{
      {"a password manager's hint",
       [&] {
         copy({{"UTF8_STRING", "пароль"}, {"x-kde-passwordManagerHint", "secret"}});
       }},
      {"a concealed type",
       [&] {
         // The type carries no bytes, so its presence alone must hide the copy, unlike the hint
         // above, which is judged by its value.
         copy({{"UTF8_STRING", "пароль"}, {"org.nspasteboard.ConcealedType", ""}});
       }},
      {"a transient type",
       [&] {
         copy({{"UTF8_STRING", "пароль"}, {"org.nspasteboard.TransientType", ""}});
       }},
      {"from a password manager",
       [&] {
         // Nothing in the contents marks this text; the program in front is the sole reason to
         // skip it.
         copy(text("пароль"), {"KeePassXC", QStringLiteral("keepassxc")});
       }},
      {"only white space", [&] { copy(text(" \n\t ")); }},
  };
  // No case may add an entry, so the history stays empty from one to the next and needs no reset
  // between them.
  for (const auto& [why, act] : skipped) {
    act();
    EXPECT_TRUE(items().isEmpty()) << why;
  }

  clip->paused.set(true);
  copy(text("Поки на паузі"));
  clip->paused.set(false);
  // The clipboard still holds the text copied during the pause. This step must take it as already
  // seen, not as a change that came after the pause.
  clip->poll();
  board.waitForReads();
  QCoreApplication::processEvents();
  EXPECT_TRUE(items().isEmpty()) << "a copy made while paused is never recorded";
  copy(text("Після паузи"));
  ASSERT_EQ(items().size(), 1);
  EXPECT_EQ(items()[0].text, "Після паузи");

  // A hint other than "secret" does not hide the copy.
  copy({{"UTF8_STRING", "не таємне"}, {"x-kde-passwordManagerHint", "accepted"}});
  EXPECT_EQ(items()[0].text, "не таємне");
}

TEST_F(ClipWatch, FilesComeBeforeTextAndTextBeforeAPicture) {
  // The list is percent-encoded UTF-8 with CRLF line ends: "plan%20%E2%80%94%20v2.docx" must come
  // out as "plan — v2.docx". The text beside it is a full path while the entry is expected to show
  // bare file names, one to a line, so the result tells which of the two was used.
  copy({{"text/uri-list",
         "file:///home/%D0%BE%D0%BB%D0%B5%D0%BD%D0%B0/%D0%97%D0%B2%D1%96%D1%82.docx\r\n"
         "file:///tmp/plan%20%E2%80%94%20v2.docx\r\n"},
        {"UTF8_STRING", "/home/олена/Звіт.docx"}});
  ASSERT_EQ(items().size(), 1);
  EXPECT_EQ(items()[0].kind, "doc");
  EXPECT_EQ(items()[0].files, (QStringList{"/home/олена/Звіт.docx", "/tmp/plan — v2.docx"}));
  EXPECT_EQ(items()[0].text, "Звіт.docx\nplan — v2.docx");

  // Picture, HTML and text are offered together; the caption wins and no picture is attached.
  copy({{"image/png", pngOf(4, 3)}, {"text/html", "<img src=x>"}, {"UTF8_STRING", "підпис"}});
  ASSERT_EQ(items().size(), 2);
  EXPECT_EQ(items()[0].text, "підпис");
  EXPECT_FALSE(items()[0].image);

  // Links on the clipboard are no files: the text is taken.
  copy({{"text/uri-list", "https://nork.example/a\r\n"}, {"UTF8_STRING", "https://nork.example/a"}});
  EXPECT_EQ(items()[0].kind, "link");
}

TEST_F(ClipWatch, APictureIsWrittenOnceUnderItsContentsName) {
  const QByteArray png = pngOf(4, 3);
  // HTML beside the picture makes it an "image" named "Фото"; the same bytes alone make a "shot"
  // named "Скрін". That is why two copies of one picture give two entries here, not one merged
  // entry.
  copy({{"image/png", png}, {"text/html", "<img src=x>"}});
  copy({{"image/png", png}});
  ASSERT_EQ(items().size(), 2);
  EXPECT_EQ(items()[0].kind, "shot");
  EXPECT_EQ(items()[0].text, "Скрін 4×3");
  EXPECT_EQ(items()[1].kind, "image");
  EXPECT_EQ(items()[1].text, "Фото 4×3");
  ASSERT_TRUE(items()[0].image);
  // Both entries name one file, because the name is derived from the bytes. Deleting a picture
  // along with one entry would therefore take it from the other.
  EXPECT_EQ(items()[0].image, items()[1].image);
  const QStringList files = QDir(clip->imgDir()).entryList(QDir::Files);
  ASSERT_EQ(files, QStringList{*items()[0].image});
  const auto bytes = readBytes(clip->imgDir() + "/" + files.first());
  ASSERT_TRUE(bytes);
  // The name computed again from the bytes on disk must match, which also shows the picture was
  // stored whole.
  EXPECT_EQ(clipImageName(*bytes), files.first());
  EXPECT_TRUE(QRegularExpression("^[0-9a-f]{20}\\.png$").match(files.first()).hasMatch());

  // Bytes announced as PNG that do not decode leave the count at two.
  copy({{"image/png", "not a picture"}});
  EXPECT_EQ(items().size(), 2);
}

// What users copy holds their passwords: under the usual umask of 022 the
// history's folder and every file in it are the user's alone.
TEST(ClipModes, TheHistoryIsTheUsersAloneUnderTheUsualUmask) {
  // The umask belongs to the whole process and must be in force before the home and the Clip
  // create anything, hence no fixture here. The guard is declared first, so it restores the old
  // mask last, even when a failed ASSERT returns early.
  const mode_t saved = ::umask(022);
  const auto restore = qScopeGuard([saved] { ::umask(saved); });
  test::TempHome home;
  home.installGlobals();
  test::FakeClipboard board;
  Clip clip(board, home.file("whisper/clipboard — Олена"));
  clip.start();
  // One text and one picture, so that both the store and the pictures' folder have something to
  // check; the log line further down gives the third file.
  for (const Contents& copied : {text("пароль від пошти: Тс-123"), Contents{{"image/png", pngOf(4, 3)}}}) {
    board.copy(copied, {"Нотатки", QStringLiteral("org.gnome.TextEditor")});
    clip.poll();
    board.waitForReads();
    QCoreApplication::processEvents();
  }
  ASSERT_EQ(clip.db().items.size(), 2);
  clip.log("вставка: перевірка");
  clip.flush();

  const QString dir = home.file("whisper/clipboard — Олена");
  const auto modeOf = [](const QString& path) {
    struct stat st {};
    // The mask drops the file type and keeps the mode bits: 0100600 becomes 0600. A path that
    // cannot be examined yields 01000, which equals neither expected mode, so a missing file fails
    // the check.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 01000;
  };
  EXPECT_EQ(modeOf(dir), 0700u);
  QStringList files{dir + "/clip.json", dir + "/paste.log"};
  for (const QString& picture : QDir(clip.imgDir()).entryList(QDir::Files))
    files << clip.imgDir() + "/" + picture;
  // Store, log and exactly one picture. Without this count, the loop would pass with no picture
  // looked at.
  ASSERT_EQ(files.size(), 3);
  for (const QString& file : files) EXPECT_EQ(modeOf(file), 0600u) << file.toStdString();
}

TEST_F(ClipWatch, ALongTextIsCutButKindedWhole) {
  // Code only by its closing semicolon, which the cut leaves out.
  const QString whole = QStringLiteral("let ") + QString(249'995, u'я') + QStringLiteral(";");
  // The text is 4 + 249,995 + 1 = 250,000 characters long. The first 200,000 end among the
  // letters, so the kind "code" can come only from looking at the text before it is cut.
  copy(text(whole));
  ASSERT_EQ(items().size(), 1);
  EXPECT_EQ(items()[0].text, whole.left(200'000));
  EXPECT_EQ(items()[0].kind, "code");
}

// An entry names its program as the user knows it: the installed desktop
// entry's Ukrainian name, found by its file name or its StartupWMClass.
TEST_F(ClipWatch, AnEntryNamesItsProgramByItsDesktopEntry) {
  // Keeps the desktop entries installed on the machine out of the lookup, so that the names found
  // are those written below.
  const test::ScopedEnv systemEntries("XDG_DATA_DIRS", QFile::encodeName(home.file("system-share")));
  // Every file ends with an action group that has its own Name[uk]; a reader that ran past the
  // main group would answer "Нове вікно". The file is closed when the lambda returns, so its
  // contents are on disk before the copy. A failed ASSERT inside leaves the lambda, not the test.
  const auto entry = [&](const QString& file, const QByteArray& body) {
    QDir().mkpath(home.file(".local/share/applications"));
    QFile f(home.file(".local/share/applications/" + file));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Desktop Entry]\nType=Application\n" + body + "\n[Desktop Action new]\nName[uk]=Нове вікно\n");
  };
  entry(
      "org.telegram.desktop.desktop",
      "Name=Telegram Desktop\nName[uk]=Телеграм — месенджер\nStartupWMClass=TelegramDesktop\nIcon=telegram");
  entry("gnome-calculator.desktop", "Name=Calculator\nName[uk]=Калькулятор\nIcon=calc");
  entry("vlc.desktop", "Name=VLC media player\nIcon=vlc");
  // The four ways a name is found: by StartupWMClass, as Telegram's file name does not match its
  // class; by file name; by the plain Name where there is no Ukrainian one; and, with no entry at
  // all, the class as it stands.
  const struct {
    FrontApp front;  // WM_CLASS: the class, then the instance
    QString app;
  } cases[] = {
      {{"TelegramDesktop", QStringLiteral("telegram-desktop")}, "Телеграм — месенджер"},
      {{"Gnome-calculator", QStringLiteral("gnome-calculator")}, "Калькулятор"},
      {{"vlc", QStringLiteral("vlc")}, "VLC media player"},
      {{"xeyes", QStringLiteral("xeyes")}, "xeyes"},
  };
  int n = 0;
  for (const auto& c : cases) {
    // A new text each time, since a repeated one would merge with its older entry.
    copy(text(QStringLiteral("Рядок %1").arg(++n)), c.front);
    ASSERT_FALSE(items().isEmpty());
    EXPECT_EQ(items()[0].app, c.app) << c.front.name.toStdString();
    EXPECT_EQ(items()[0].bundle, c.front.bundle) << "the icon is still found by the class";
  }
}

// Any program sets its window's class to any text; only a class that can name
// a desktop entry goes into every entry it copies, and into the store.
TEST_F(ClipWatch, AWindowClassIsKeptOnlyWhenItCouldNameADesktopEntry) {
  // The limit counts UTF-8 bytes, not characters: 255 Latin letters pass, 256 do not, and neither
  // do 128 Cyrillic letters of two bytes each. The language tag takes two QChars, so a check of
  // single QChars would miss it.
  const struct {
    const char* what;
    std::optional<QString> bundle;
    // A refused class leaves an empty string, while a copy that had no class keeps nullopt. The
    // comparison tells the two apart.
    std::optional<QString> kept;
  } cases[] = {
      {"a reverse domain name", QStringLiteral("org.gnome.TextEditor"),
       QStringLiteral("org.gnome.TextEditor")},
      {"Cyrillic", QStringLiteral("нотатки-олени"), QStringLiteral("нотатки-олени")},
      {"255 bytes", QString(255, u'a'), QString(255, u'a')},
      {"none", std::nullopt, std::nullopt},
      {"256 bytes", QString(256, u'a'), QString()},
      {"128 Cyrillic letters, 256 bytes", QString(128, u'ж'), QString()},
      {"200,000 characters", QString(200000, u'x'), QString()},
      {"a slash", QStringLiteral("../../etc/passwd"), QString()},
      {"a NUL", QStringLiteral("firefox") + QChar(0) + QStringLiteral("x"), QString()},
      {"a line feed", QStringLiteral("fire\nfox"), QString()},
      {"U+202E", QStringLiteral("gpj\u202Eexe.desktop"), QString()},
      {"U+200B", QStringLiteral("fire\u200Bfox"), QString()},
      {"a language tag, outside the first plane",
       QStringLiteral("firefox") + QString::fromUcs4(U"\U000E0001"), QString()},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    copy(text(QStringLiteral("Рядок %1").arg(++n)), {"Нотатки", c.bundle});
    // A refused class costs the entry its class, not its place: each case still adds one.
    ASSERT_EQ(items().size(), n);
    EXPECT_EQ(items()[0].bundle, c.kept);
  }
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const auto db = decodeClipDB(readBytes(home.file("whisper/clipboard/clip.json")).value_or(""));
        return db && db->items == items();
      },
      10000));
  // The class of 200,000 characters would alone be ten times this bound.
  EXPECT_LT(QFileInfo(home.file("whisper/clipboard/clip.json")).size(), 20000);
}

// What the history keeps is the user's alone: its files 0600, its folders 0700.
TEST_F(ClipWatch, TheStoreThePicturesAndTheLogAreTheUsersAlone) {
  // Loosens the folder to 0705, so that the Clip made next has to tighten a folder that already
  // exists, not just create one properly.
  QFile::setPermissions(home.file("whisper/clipboard"), QFile::ReadOwner | QFile::WriteOwner |
                                                            QFile::ExeOwner | QFile::ReadOther |
                                                            QFile::ExeOther);
  // The new Clip is built before the old one is destroyed, so for a moment both stand over the
  // same folder.
  clip = std::make_unique<Clip>(board, home.file("whisper/clipboard"));
  clip->start();
  // Nothing is saved while the history is read: the flush below would find no write to make.
  ASSERT_TRUE(QTest::qWaitFor([this] { return clip->loaded(); }, 10000));
  copy({{"image/png", pngOf(4, 3)}});
  copy(text("Пароль від Wi-Fi — у нотатках"));
  clip->log(QStringLiteral("вставка: перевірка"));
  clip->flush();
  ASSERT_FALSE(items().isEmpty());
  // The picture was copied first and so is at index 1. Had it no image, the path would name the
  // folder itself, and the check for file permissions would fail on it.
  const QString picture = clip->imgDir() + '/' + items()[1].image.value_or(QString());
  // Qt reports the rights of the owner and of the current user as separate flags, so both are
  // listed. The comparison is for equality: any right for the group or others fails it.
  const QFile::Permissions file = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
  const QFile::Permissions folder = file | QFile::ExeOwner | QFile::ExeUser;
  for (const QString& path : {clip->dir() + "/clip.json", clip->dir() + "/paste.log", picture}) {
    ASSERT_TRUE(QFile::exists(path)) << path.toStdString();
    EXPECT_EQ(QFile::permissions(path), file) << path.toStdString();
  }
  for (const QString& path : {clip->dir(), clip->imgDir()})
    EXPECT_EQ(QFile::permissions(path), folder) << path.toStdString();
}

// The history tells its views of real changes only: an assignment that leaves
// a field as it was is no reason to redraw the panel; its follow-up still
// runs (a space chosen again still selects the first card).
TEST_F(ClipWatch, FieldsAnnounceOnlyRealChanges) {
  QList<ClipField> told;
  // Signal and receiver share this thread, so the lambda runs inside the assignment and `told` is
  // complete when it returns.
  QObject::connect(clip.get(), &Clip::changed, clip.get(), [&](ClipField f) { told << f; });
  // The steps build on one another and must keep their order. Moving the card sets `sel` to 2;
  // choosing the same space again changes no filter, but its follow-up puts `sel` back to 0 and
  // announces that; setting 0 after it is then no change.
  const struct {
    const char* what;
    std::function<void()> write;
    QList<ClipField> told;
  } steps[] = {
      {"the same empty query", [&] { clip->query.set({}); }, {}},
      {"the card moved", [&] { clip->sel.set(2); }, {ClipField::sel}},
      {"the same space again", [&] { clip->filter.set({}); }, {ClipField::sel}},
      {"the same card again", [&] { clip->sel.set(0); }, {}},
      {"a query typed", [&] { clip->query.set("звіт"); }, {ClipField::query}},
      {"the same query", [&] { clip->query.set("звіт"); }, {}},
      {"no kinds, as before", [&] { clip->kinds.set({}); }, {}},
      {"searching on", [&] { clip->searching.set(true); }, {ClipField::searching}},
      {"searching on again", [&] { clip->searching.set(true); }, {}},
  };
  for (const auto& s : steps) {
    told.clear();
    s.write();
    EXPECT_EQ(told, s.told) << s.what;
  }
  EXPECT_EQ(clip->sel(), 0);
}

// What is copied while the history is still being read is recorded at once
// and joins what the file held, in front of it; a copy of an entry the file
// holds takes that entry's place and marks.
TEST(ClipWatchWhileLoading, ACopyMadeWhileTheHistoryIsReadIsKept) {
  test::TempHome home;
  home.installGlobals();
  ClipDB stored;
  for (int i = 0; i < 3; ++i) {
    ClipItem item = ClipItem::make();
    item.text = QStringLiteral("Збережений запис %1").arg(i);
    item.app = QStringLiteral("Нотатки");
    // The last of the three, pinned, is the one copied again below, so its mark and its place can
    // both be followed.
    item.pinned = i == 2;
    stored.items.append(item);
  }
  stored.folders.append(ClipFolder{"F1", "Робота"});
  home.write("whisper/clipboard/clip.json", encodeClipDB(stored));

  // Every thread of the pool the reading runs on is held, so it cannot begin
  // before the copies are in.
  QThreadPool& pool = *QThreadPool::globalInstance();
  // `held` counts the pool threads that have been occupied; `release` is what they wait on.
  QSemaphore held, release;
  for (int i = 0; i < pool.maxThreadCount(); ++i)
    pool.start([&] {
      held.release();
      release.acquire();
    });
  // If an ASSERT returns early, this frees the threads, which would otherwise stay blocked and
  // hold up whatever uses the pool next.
  auto letGo = qScopeGuard([&] { release.release(pool.maxThreadCount()); });
  // Waits until every thread is really inside its job; starting the Clip sooner could let the
  // reading slip onto a free one.
  ASSERT_TRUE(held.tryAcquire(pool.maxThreadCount(), 10000));

  test::FakeClipboard board;
  Clip clip(board, home.file("whisper/clipboard"));
  clip.start();
  for (const QString& t :
       {QStringLiteral("Скопійовано під час читання"), QStringLiteral("Збережений запис 2")}) {
    board.copy(text(t));
    clip.poll();
    board.waitForReads();
    QCoreApplication::processEvents();
  }
  // Shows that the hold worked: both copies were recorded with the reading still unfinished.
  ASSERT_FALSE(clip.loaded());
  ASSERT_EQ(clip.db().items.size(), 2) << "recorded while the file is read";
  // Dismissed first, so the permits are given once, by the line below.
  letGo.dismiss();
  release.release(pool.maxThreadCount());
  ASSERT_TRUE(QTest::qWaitFor([&] { return clip.loaded(); }, 30000));

  QStringList texts;
  for (const ClipItem& i : clip.db().items) texts.append(i.text);
  // The copies stand as [2, new] and the file holds [0, 1, 2]. Joined, the copies stay in front
  // and the file's own 2 is not repeated, which gives [2, new, 0, 1].
  EXPECT_EQ(texts, (QStringList{"Збережений запис 2", "Скопійовано під час читання", "Збережений запис 0",
                                "Збережений запис 1"}));
  // The entry was recorded before the file was known, yet must end up with the stored id and pin,
  // or whatever refers to it by id would lose it.
  EXPECT_EQ(clip.db().items[0].id, stored.items[2].id);
  EXPECT_TRUE(clip.db().items[0].pinned);
  EXPECT_EQ(clip.db().folders, stored.folders);
  clip.flush();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        // The file has existed since the test wrote it, so the bytes are taken without a fallback.
        // The whole store is compared, folders included, not just the entries.
        return decodeClipDB(*readBytes(home.file("whisper/clipboard/clip.json"))) ==
               std::optional<ClipDB>(clip.db());
      },
      10000));
}

}  // namespace
}  // namespace nork
