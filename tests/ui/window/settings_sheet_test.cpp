/*
 * Tests the settings sheet and the parts it is built from: the countdown and listing of kept
 * audio, the login toggle, the hub status line and the blocks that tools offer. The first tests
 * call the quarantine functions directly. The rest share a fixture whose install() sets the
 * globals to a workspace and then builds the Model, so it has to run before a sheet is made. From
 * there a test clicks or steps the real widgets and compares what they show with what reached the
 * settings, the disk or the model. Audio is listed after construction, so tests that read rows
 * wait for them first.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "core/constants.h"
#include "core/globals.h"
#include "core/settings.h"
#include "file_fixture.h"
#include "hotkeys/hotkey_registry.h"
#include "model/model.h"
#include "platform/autostart.h"
#include "platform/global_hotkeys.h"
#include "scripted_dialogs.h"
#include "temp_home.h"
#include "ui/kit/chips.h"
#include "ui/kit/colors.h"
#include "ui/kit/look.h"
#include "ui/kit/stepper.h"
#include "ui/screenshot/shot.h"
#include "ui/window/hub_status.h"
#include "ui/window/quarantine_rows.h"
#include "ui/window/settings_sheet.h"

namespace nork {
namespace {

using test::bytesOf;
using test::put;

// Both are in seconds, the unit QDateTime::addSecs takes, so an age can be written as a sum such
// as 6 * day + hour.
constexpr qint64 hour = 3600;
constexpr qint64 day = 86400;

// Hidden labels are included too, because findChildren does not look at visibility.
QStringList labelTexts(const QWidget& w) {
  QStringList out;
  for (const QLabel* l : w.findChildren<QLabel*>()) out << l->text();
  return out;
}

// The first child of type T; a cast by the C++ type, since the kit's small
// widgets carry no meta-object of their own.
template <typename T>
T* findOne(const QWidget& w) {
  // Each descendant is fetched as a plain QObject and then tested by dynamic_cast. Filtering by
  // meta-object could not tell a T from another widget with the same base class.
  for (QObject* o : w.findChildren<QObject*>())
    if (auto* t = dynamic_cast<T*>(o)) return t;
  return nullptr;
}

// Matches the whole text, not a part of it. The pointer stays good after the text changes, which
// lets the rename test find a label by its old name and read the new one from it.
QLabel* labelWith(const QWidget& w, const QString& text) {
  for (QLabel* l : w.findChildren<QLabel*>())
    if (l->text() == text) return l;
  return nullptr;
}

// Backdates a file, since the age of audio is read from its modification time. ReadWrite keeps the
// contents, and setFileTime needs the file open. A failed ASSERT leaves only this helper; the
// calling test runs on with the failure recorded.
void setModified(const QString& path, const QDateTime& when) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
}

// Draws the sheet at its full size and checks what the picture shows: its own
// ground in the corner and the filled navy "Готово" button. Saved to look at
// only when NORK_TEST_SNAPSHOTS names a folder.
void expectDrawn(QWidget& w, const QString& name) {
  // Sized by hand: a window's adjustSize stops at two thirds of the small offscreen screen.
  w.resize(w.sizeHint());
  // Wrapped text needs more height as the width shrinks. Equality here means that the size hint
  // already allows for the wrapping at this width, with nothing cut off and no spare strip.
  EXPECT_EQ(w.layout()->totalHeightForWidth(w.width()), w.height());
  // grab() renders a widget that was never shown, so the kalyn test can call this helper without
  // show().
  const QImage image = w.grab().toImage();
  ASSERT_FALSE(image.isNull());
  if (const QString dir = qEnvironmentVariable("NORK_TEST_SNAPSHOTS"); !dir.isEmpty())
    image.save(dir + "/" + name);

  QWidget* done = nullptr;
  for (auto* action : w.findChildren<nork::Action*>())
    if (action->text() == "Готово") done = action;
  ASSERT_NE(done, nullptr);
  // mapTo works in logical pixels while the image is in device pixels, hence the factor. With a
  // ratio of 2, a button 30 high placed at the sheet's origin is sampled at (12, 30).
  const QPoint inside = done->mapTo(&w, QPoint(6, done->height() / 2)) * image.devicePixelRatio();
  EXPECT_EQ(image.pixelColor(inside).rgb(), nork::navy.rgb()) << "the filled button";
  const QColor corner = image.pixelColor(1, 1);
  EXPECT_NE(corner.rgb(), nork::navy.rgb());
  // Lightness runs from 0 to 255, so any pale ground passes and its exact colour is not pinned
  // here.
  EXPECT_GT(corner.lightness(), 200) << "the sheet's light ground";
}

TEST(QuarantineCountdown, DaysLeftColourAndOrder) {
  const QDateTime now = QDateTime::currentDateTime();
  struct Case {
    qint64 age;  // seconds since modification
    qint64 days;
    QString text;
    bool alarm;
  };
  // The expected numbers come from taking the whole days of age off the limit. An age of 23 hours
  // is 0 whole days, so 7 remain; 2 days less a second is 1 whole day, so a limit of 3 leaves 2.
  // The alarm colour is expected from 1 day left downwards, and 0 or less reads as today.
  const QList<Case> cases{
      {23 * hour, 7, "ще 7 дн.", false},
      {6 * day + hour, 7, "ще 1 дн.", true},
      {7 * day, 7, "сьогодні", true},
      {40 * day, 7, "сьогодні", true},  // negative days left stay "сьогодні"
      {23 * hour, 8, "ще 8 дн.", false},
      {2 * day - 1, 3, "ще 2 дн.", false},  // whole days only, truncated
      {-hour, 7, "ще 7 дн.", false},        // a file from the future counts from now
      {0, -3, "сьогодні", true},            // a stored value outside the stepper's range is used as read
  };
  for (const Case& c : cases) {
    // The file time and the count use the same `now`. With a second clock reading, the cases that
    // sit right on a day boundary could tip over while the test runs.
    const auto rows = quarantineRows({{"a.m4a", now.addSecs(-c.age), "Нарада"}}, c.days, now);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(countdownText(rows[0].left), c.text) << c.age << " " << c.days;
    EXPECT_EQ(countdownAlarm(rows[0].left), c.alarm) << c.age << " " << c.days;
  }

  // Checks the order: newest first, and two files with the same minute and second stay in the
  // order they were given. Adding 60 seconds to 09:07 gives the 09:08 of the first row.
  const QDateTime t(QDate(2026, 3, 5), QTime(9, 7));
  const auto rows = quarantineRows(
      {{"old", t.addDays(-1), "Старе"}, {"a", t, "Перше"}, {"b", t, "Друге"}, {"new", t.addSecs(60), "Нове"}},
      7, t);
  QStringList names;
  for (const auto& r : rows) names << r.name;
  EXPECT_EQ(names, QStringList({"05.03, 09:08 · Нове", "05.03, 09:07 · Перше", "05.03, 09:07 · Друге",
                                "04.03, 09:07 · Старе"}));
}

TEST(QuarantineCountdown, ListingPairsFilesWithTheFirstMeetingAndSkipsOtherEntries) {
  test::TempHome home;
  home.installGlobals("stev");
  const QString dir = globals().audioDir;
  const QDateTime when = QDateTime::currentDateTime().addSecs(-hour);
  // One name has an upper-case extension, which must still count as audio, and one is a text file,
  // which must not.
  for (const QString name : {"спільне.m4a", "ГОЛОС.M4A", "довгий-файл-без-зустрічі.flac", "нотатки.txt"})
    setModified(put(dir + "/" + name), when);
  // A folder named like a recording must not be listed.
  QDir().mkpath(dir + "/тека.m4a");
  put(dir + "/свіже.wav");

  // Both meetings claim the first file. The label has to come from the meeting that stands first,
  // so the expected name is that of a.txt.
  const MeetingNames meetings{{"/t/a.txt", "Перша"}, {"/t/b.txt", "Друга"}};
  const auto files = [&](const TranscriptPath& t) {
    return t == "/t/a.txt" ? QStringList{dir + "/спільне.m4a"}
                           : QStringList{dir + "/спільне.m4a", dir + "/ГОЛОС.M4A"};
  };
  QMap<QString, QString> labels;
  // Collecting into a map sorted by file name makes the comparison independent of the order in
  // which the folder is read.
  for (const AudioEntry& e : listAudio(dir, meetings, files)) labels.insert(e.fileName, e.label);
  // Audio without a meeting is labelled with the first 15 characters of its file name, extension
  // included. The long name is cut right after its third word, while the 9 characters of the .wav
  // name stay whole.
  EXPECT_EQ(labels, (QMap<QString, QString>{{"спільне.m4a", "Перша"},
                                            {"ГОЛОС.M4A", "Друга"},
                                            {"довгий-файл-без-зустрічі.flac", "довгий-файл-без"},
                                            {"свіже.wav", "свіже.wav"}}));
  // A folder that does not exist gives an empty list, not an error.
  EXPECT_TRUE(listAudio(dir + "/нема", meetings, files).isEmpty());
}

class SettingsSheetView : public ::testing::Test {
 protected:
  // The globals are installed before the Model is built, so the model starts in the right
  // workspace. A second call destroys the earlier model, so a sheet made on it must not be used
  // afterwards.
  void install(const QString& workspace) {
    setLook(*qApp);
    home.installGlobals(workspace);
    m = std::make_unique<Model>();
  }
  // A meeting of the list and its recorded audio, modified `age` seconds ago.
  void meetingWithAudio(const QString& stem, const QString& audioName, qint64 age) {
    // Only the path enters the model's list; no transcript file is written. For the two to be
    // paired, the audio name has to carry the same date, time and title as the stem, with the
    // dashes left out of the date and time.
    m->items.update([&](QStringList& items) { items << globals().folder + "/" + stem + ".txt"; });
    setModified(put(globals().audioDir + "/" + audioName), QDateTime::currentDateTime().addSecs(-age));
  }
  // Turns each row into "label | countdown". The part before the first " · " is the file's date,
  // which changes with the day of the run, so it is dropped; the days left are read from the role
  // after Qt::UserRole.
  static QStringList shown(const SettingsSheet& s) {
    QStringList out;
    const QAbstractItemModel* rows = s.audioList()->model();
    for (int i = 0; i < rows->rowCount(); ++i) {
      const QString name = rows->index(i, 0).data().toString();
      out << name.section(" · ", 1) + " | " +
                 countdownText(rows->index(i, 0).data(Qt::UserRole + 1).toLongLong());
    }
    return out;
  }
  // Runs the event loop until no listing is in progress and the count is right. After a change in
  // the model the old rows may still stand for a moment, so an idle sheet alone proves nothing.
  static void waitListed(const SettingsSheet& s, qsizetype count) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return !s.listing() && s.rows().size() == count; }));
  }

  // Members are destroyed in reverse order, so the model goes first, while the temporary home and
  // the scripted dialogs still exist. Keep the model last.
  test::TempHome home;
  test::ScriptedDialogs dialogs;
  std::unique_ptr<Model> m;
};

TEST_F(SettingsSheetView, StevListsAudioNewestFirstAndTheStepperWritesTheDaysAtOnce) {
  install("stev");
  // The expected label is the meeting's title. If the pairing failed, the row would show the first
  // 15 characters of the file name instead, here "20261210 0930 —".
  meetingWithAudio("2026-12-10 09-30 — Нарада з продажу", "20261210 0930 — Нарада з продажу.m4a", 23 * hour);
  setModified(put(globals().audioDir + "/ZAPYS-BEZ-ZUSTRICHI.M4A"),
              QDateTime::currentDateTime().addSecs(-(6 * day + hour)));
  setModified(put(globals().audioDir + "/old.wav"), QDateTime::currentDateTime().addSecs(-8 * day));
  put(globals().audioDir + "/readme.txt");

  SettingsSheet sheet(*m, 7);
  sheet.show();
  waitListed(sheet, 3);
  EXPECT_EQ(shown(sheet),
            QStringList({"Нарада з продажу | ще 7 дн.", "ZAPYS-BEZ-ZUSTR | ще 1 дн.", "old.wav | сьогодні"}));
  EXPECT_EQ(sheet.daysStepper()->text(), "Зберігати аудіо: 7 дн.");
  EXPECT_FALSE(QFile::exists(globals().quarantineFile)) << "opening writes nothing";

  // No wait follows the click: the file, the stepper's text and the rows are all expected to have
  // changed by the time it returns. Audio 8 days old with a limit of 8 has 0 days left, so its row
  // still says today.
  QTest::mouseClick(sheet.daysStepper()->upButton(), Qt::LeftButton);
  EXPECT_EQ(bytesOf(globals().quarantineFile), QByteArray("8"));
  EXPECT_EQ(sheet.daysStepper()->text(), "Зберігати аудіо: 8 дн.");
  EXPECT_EQ(shown(sheet),
            QStringList({"Нарада з продажу | ще 8 дн.", "ZAPYS-BEZ-ZUSTR | ще 2 дн.", "old.wav | сьогодні"}));
  EXPECT_EQ(quarantineDays(), 8);

  // A meeting's audio that goes away leaves the list when the model says so.
  QFile::remove(globals().audioDir + "/old.wav");
  // Deleting the file is not enough by itself. The test raises the model's tick to make the sheet
  // list the folder again, then waits for the two remaining rows.
  m->tick.set(m->tick() + 1);
  waitListed(sheet, 2);

  expectDrawn(sheet, "settings_sheet_stev.png");
}

TEST_F(SettingsSheetView, AStoredValueOutsideTheRangeIsShownAsReadAndNotWrittenBack) {
  install("stev");
  // The value has to be on disk before the sheet is built, because this constructor call passes no
  // number of days.
  put(globals().quarantineFile, "-3");
  SettingsSheet sheet(*m);
  EXPECT_EQ(sheet.days(), -3);
  EXPECT_EQ(sheet.daysStepper()->text(), "Зберігати аудіо: -3 дн.");
  // Below the range there is nowhere further down to go, so the down button is off although -3 is
  // not the minimum.
  EXPECT_FALSE(sheet.daysStepper()->downButton()->isEnabled());
  EXPECT_EQ(bytesOf(globals().quarantineFile), QByteArray("-3"));

  // The first step up lands in the range.
  sheet.daysStepper()->stepUp();
  // One step from -3 gives 1, the bottom of the range, and not -2.
  EXPECT_EQ(bytesOf(globals().quarantineFile), QByteArray("1"));

  // From 1 it takes 29 steps to reach 30. The other 11 must leave the value at the top instead of
  // passing it.
  for (int i = 0; i < 40; ++i) sheet.daysStepper()->stepUp();
  EXPECT_EQ(bytesOf(globals().quarantineFile), QByteArray("30"));
  EXPECT_FALSE(sheet.daysStepper()->upButton()->isEnabled());
}

TEST_F(SettingsSheetView, KalynShowsTheServerNoteAndNeverWritesTheDays) {
  install("kalyn");
  meetingWithAudio("2026-12-10 09-30 — Нарада", "20261210 0930 — Нарада.m4a", hour);
  SettingsSheet sheet(*m);  // here the audio is not listed at all, not even later
  EXPECT_EQ(sheet.daysStepper(), nullptr);
  // In this workspace the stepper and the list are not created at all, so code that uses these
  // accessors has to expect null.
  EXPECT_EQ(sheet.audioList(), nullptr);
  EXPECT_TRUE(sheet.rows().isEmpty());
  const QStringList texts = labelTexts(sheet);
  EXPECT_TRUE(texts.contains("Записи"));
  EXPECT_FALSE(texts.contains("Карантин аудіо"));
  EXPECT_TRUE(
      texts.contains("Записи цього проєкту зберігаються на сервері й не видаляються. На компʼютері вони "
                     "лежать лише до підтвердження сервера."));
  EXPECT_FALSE(QFile::exists(globals().quarantineFile));
  expectDrawn(sheet, "settings_sheet_kalyn.png");
}

TEST_F(SettingsSheetView, WorkspaceRowsMarkTheRunningOneAndRenameInPlace) {
  install("kalyn");
  SettingsSheet sheet(*m);
  sheet.show();
  QLabel* stev = labelWith(sheet, "СТЕПОВИР");
  ASSERT_NE(stev, nullptr);
  ASSERT_NE(labelWith(sheet, "Калинник (kalyn)"), nullptr);
  // Only labels that carry the "on" property are running marks. They come in the order of the
  // rows, stev and then kalyn, so the second is expected to be set.
  QList<bool> marks;
  for (const QLabel* l : sheet.findChildren<QLabel*>())
    if (l->property("on").isValid()) marks << l->property("on").toBool();
  EXPECT_EQ(marks, QList<bool>({false, true}));

  // Answers for the name dialog, used in turn: the first has spaces around it, which must not
  // reach the stored name, and the second stands for a cancelled dialog.
  dialogs.names = {QString("  Мій офіс  "), std::nullopt};
  auto* pencil = sheet.findChild<QToolButton*>("rename-stev");
  ASSERT_NE(pencil, nullptr);
  EXPECT_EQ(pencil->toolTip(), "Змінити назву");
  QTest::mouseClick(pencil, Qt::LeftButton);
  // The dialog is asked with its title and the current name, so the user edits the old name and
  // does not start from nothing.
  EXPECT_EQ(dialogs.namesAsked.value(0), qMakePair(QString("Назва робочої області"), QString("СТЕПОВИР")));
  EXPECT_EQ(stev->text(), "Мій офіс");
  EXPECT_EQ(settings::wsNames.value().value("stev"), "Мій офіс");

  QTest::mouseClick(pencil, Qt::LeftButton);  // cancelled
  EXPECT_EQ(stev->text(), "Мій офіс");
}

// The private workspace's line says where its texts go on this computer: the
// folder the program writes them to, not a cloud it has no part of.
TEST_F(SettingsSheetView, ThePrivateWorkspaceNamesTheFolderOfItsTexts) {
  for (const QString workspace : {"stev", "kalyn"}) {
    SCOPED_TRACE(workspace.toStdString());
    install(workspace);
    SettingsSheet sheet(*m);
    sheet.show();
    QString line;
    for (const QString& t : labelTexts(sheet))
      if (t.startsWith("Усе локально:")) line = t;
    ASSERT_FALSE(line.isEmpty());
    EXPECT_FALSE(line.contains("iCloud")) << line.toStdString();
    const QString lead = "Усе локально: аудіо на компʼютері, веб на компʼютері, тексти в теці ";
    ASSERT_TRUE(line.startsWith(lead) && line.endsWith('.')) << line.toStdString();
    // Takes off the lead and the closing full stop, both checked just above, and leaves the bare
    // folder.
    QString folder = line.mid(lead.size()).chopped(1);
    // The line may shorten the home folder to "~". mid(1) drops only that sign and keeps the
    // slash, so "~/a" under /home/u becomes /home/u/a.
    if (folder.startsWith("~/")) folder = QDir::homePath() + folder.mid(1);
    // The folder the stev workspace keeps its transcripts in, whichever runs.
    home.installGlobals("stev");
    EXPECT_EQ(folder, globals().folder);
  }
}

TEST_F(SettingsSheetView, RecordingBlockWritesItsDefaultsAndNamesTheHotKeys) {
  install("stev");
  {
    // This sheet lives in its own block, so it is gone before the settings change below and the
    // second sheet has to read them afresh.
    SettingsSheet sheet(*m);
    sheet.show();
    auto* part = findOne<PartSetting>(sheet);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->minutes()->text(), "Шматки запису: 10 хв");
    part->minutes()->stepUp();
    // stored() is empty until something has been written. The fallback of -1 lies outside the
    // range, so a missing write cannot pass for a value.
    EXPECT_EQ(settings::partMinutes.stored().value_or(-1), 11.0);
    EXPECT_FALSE(part->system()->isChecked());
    QTest::mouseClick(part->system(), Qt::LeftButton);
    EXPECT_TRUE(settings::systemAudio.stored().value_or(false));
    EXPECT_TRUE(labelTexts(sheet).contains(
        "Гарячі клавіші: Alt+Super+. запис, Alt+Super+1 задача, Alt+Super+2 важливо, Alt+Super+3 питання, "
        "Alt+Super+4 наступний розділ, Alt+Super+5–9 хто говорить, Ctrl+F пошук, Shift+Super+2 скрін, "
        "Shift+Super+V буфер"));
  }
  // 1 is the lowest length, which the stepDown further on must not go below.
  settings::partMinutes.set(1);
  // The line names the keys the user chose.
  HotKeys::set("shot", HotKey{1, hotKeyControl | hotKeyShift, "Ctrl+Shift+S"});
  HotKeys::set("clip", HotKey{11, hotKeyCommand, "Super+B"});
  SettingsSheet sheet(*m);
  auto* part = findOne<PartSetting>(sheet);
  EXPECT_EQ(part->minutes()->text(), "Шматки запису: 1 хв");
  // Still checked from the click on the first sheet, which shows that the setting was stored and
  // not just held by the widget.
  EXPECT_TRUE(part->system()->isChecked());
  part->minutes()->stepDown();
  EXPECT_EQ(settings::partMinutes.stored().value_or(-1), 1.0);
  bool found = false;
  // Only the end of the line is compared, because the two changed keys stand last in it.
  for (const QString& t : labelTexts(sheet))
    found = found || t.endsWith("пошук, Ctrl+Shift+S скрін, Super+B буфер");
  EXPECT_TRUE(found);
}

TEST_F(SettingsSheetView, DoneClosesAndAToolsBlockStandsAtItsPlace) {
  install("stev");
  // Raised by hand, since the test builds the sheet itself. Closing is then seen as this flag
  // falling back to false.
  m->settingsOpen.set(true);
  {
    SettingsSheet sheet(*m);
    sheet.show();
    for (const QPushButton* b : sheet.findChildren<QPushButton*>())
      EXPECT_NE(b->text(), "🎓 Пройти навчання знову") << "no tour without the bar";
    auto* done = findOne<Action>(sheet);
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->text(), "Готово");
    QTest::mouseClick(done, Qt::LeftButton);
    EXPECT_FALSE(m->settingsOpen());
  }

  // A block a tool offers stands at its place, and closing from it closes the sheet.
  m->settingsOpen.set(true);
  // Starts as true so that the false checked below can come only from the block's builder having
  // run and asked the sheet.
  bool recording = true;
  // The first string becomes the object name of the block's place, by which the test finds it. The
  // builder returns a button without a parent, and the sheet puts it inside that place.
  // `recording` is captured by reference, so it has to outlive the sheet.
  SettingsRows rows{
      {"tourButton", "Програма", SheetColumn::left, 32, [&](const SheetContext& sheet) -> QWidget* {
         recording = sheet.recording();
         auto* button = new QPushButton("🎓 Пройти навчання знову");
         QObject::connect(button, &QPushButton::clicked, sheet.close);
         return button;
       }}};
  auto sheet = std::make_unique<SettingsSheet>(*m, rows);
  sheet->show();
  EXPECT_FALSE(recording) << "the block asks the sheet's recorder";
  QWidget* place = sheet->findChild<QWidget*>("tourButton");
  ASSERT_NE(place, nullptr);
  EXPECT_TRUE(place->isVisible());
  auto* tour = place->findChild<QPushButton*>();
  ASSERT_NE(tour, nullptr);
  QTest::mouseClick(tour, Qt::LeftButton);
  EXPECT_FALSE(m->settingsOpen());
}

TEST_F(SettingsSheetView, LoginToggleShowsWhatTheSessionWillDoAndARedReasonWhenItCannot) {
  install("stev");
  const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
  {
    SettingsSheet sheet(*m);
    sheet.show();
    auto* login = findOne<LoginToggle>(sheet);
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(login->box()->text(), "Запускати при вході");
    EXPECT_FALSE(login->box()->isChecked());
    // The click is aimed 6 pixels from the left edge, at the indicator. A box wider than its
    // caption may not react to a click in its middle, which is where mouseClick aims by default.
    QTest::mouseClick(login->box(), Qt::LeftButton, {}, QPoint(6, login->box()->height() / 2));
    EXPECT_TRUE(login->box()->isChecked());
    EXPECT_TRUE(autostartEnabled());
    EXPECT_TRUE(login->problem().isEmpty());
  }

  // Opened again: the box starts from what is on disk; a folder where the
  // entry belongs makes the write fail.
  QFile::remove(autostartFile());
  // Creates a folder at the entry's own path with another folder inside it. Being non-empty, it
  // cannot simply be replaced by a file, so the write has to fail.
  QDir().mkpath(autostartFile() + "/x");
  SettingsSheet sheet(*m);
  sheet.show();
  auto* login = findOne<LoginToggle>(sheet);
  EXPECT_FALSE(login->box()->isChecked());
  QTest::mouseClick(login->box(), Qt::LeftButton, {}, QPoint(6, login->box()->height() / 2));
  EXPECT_FALSE(login->box()->isChecked()) << "the box shows the session's state, not the wish";
  EXPECT_FALSE(login->problem().isEmpty());
  auto* red = labelWith(sheet, login->problem());
  ASSERT_NE(red, nullptr);
  // isHidden() asks whether the label itself was hidden, whatever the state of its parents.
  EXPECT_FALSE(red->isHidden());
  EXPECT_EQ(red->palette().color(QPalette::WindowText), alarm);

  // A later change that works clears the text.
  QDir(autostartFile()).removeRecursively();
  QTest::mouseClick(login->box(), Qt::LeftButton, {}, QPoint(6, login->box()->height() / 2));
  EXPECT_TRUE(login->box()->isChecked());
  EXPECT_TRUE(login->problem().isEmpty());
  EXPECT_TRUE(red->isHidden());

  if (geteuid() != 0) {  // a read-only folder stops everyone but root
    QFile::remove(autostartFile());
    // The execute right stays so that paths inside the folder can still be looked up. What is
    // refused is creating, renaming or deleting entries in it.
    QFile(config + "/autostart").setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    QTest::mouseClick(login->box(), Qt::LeftButton, {}, QPoint(6, login->box()->height() / 2));
    // The write right comes back straight after the click, so the temporary home can be cleared
    // when the test ends.
    QFile(config + "/autostart")
        .setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_FALSE(login->box()->isChecked());
    EXPECT_FALSE(login->problem().isEmpty());
  }
}

TEST_F(SettingsSheetView, HubStatusFollowsTheChecks) {
  for (const QString workspace : {"stev", "kalyn"}) {
    install(workspace);
    const QString web = workspace == "stev" ? "вебом stev" : "вебом Калин";
    HubStatus status(*m);
    // No check has finished yet. This third state has its own text and a muted dot, and must not
    // be mistaken for a failure.
    EXPECT_EQ(status.sentence(), "Перевіряю веб…");
    EXPECT_EQ(status.dotColor(), muted);
    EXPECT_EQ(status.checkedText(), "");

    // The test sets the model's values directly, with no network. The status line is read at once,
    // without running the event loop, so it has to follow each change synchronously.
    m->hubOnline.set(false);
    EXPECT_EQ(status.sentence(), "Немає звʼязку з " + web);
    EXPECT_EQ(status.dotColor(), alarm);
    EXPECT_EQ(status.checkedText(), "") << "a failed first check has no time";

    m->hubOnline.set(true);
    m->hubSeen.set(QDateTime(QDate(2026, 12, 14), QTime(14, 5, 9)));
    EXPECT_EQ(status.sentence(), "Є звʼязок із " + web);
    EXPECT_EQ(status.dotColor(), green);
    EXPECT_EQ(status.checkedText(), "перевірено о 14:05:09");
    ASSERT_NE(labelWith(status, "перевірено о 14:05:09"), nullptr);

    m->hubOnline.set(false);
    EXPECT_EQ(status.checkedText(), "перевірено о 14:05:09") << "the last check that worked";
    m.reset();
  }
}

TEST_F(SettingsSheetView, LayoutHasTheTwoColumnsAndTheBlocksInOrder) {
  install("stev");
  // The screenshot tool's card comes from its own offer, after the sheet's.
  Shot shot;
  SettingsSheet sheet(*m, shot.settingsBlocks());
  sheet.show();
  sheet.resize(sheet.sizeHint());
  EXPECT_EQ(sheet.width(), 868);
  QStringList titles;
  // Keeps just the card headings. They are compared in the order of the child widgets, left column
  // before right; the positions are checked further down.
  for (const QString& t : labelTexts(sheet))
    if (QStringList{"Налаштування", "Робоча область", "Запис", "Програма", "Клавіші", "Скріни",
                    "Карантин аудіо"}
            .contains(t))
      titles << t;
  EXPECT_EQ(titles, QStringList({"Налаштування", "Робоча область", "Запис", "Програма", "Клавіші", "Скріни",
                                 "Карантин аудіо"}));
  const QLabel* areas = labelWith(sheet, "Робоча область");
  const QLabel* quarantine = labelWith(sheet, "Карантин аудіо");
  // A card starts 18 from the sheet's edge and its title sits 12 inside it, which gives 30. The
  // right column comes after the 440 of the left one and a gap of 12, so its title is at 482.
  EXPECT_EQ(areas->mapTo(&sheet, QPoint()).x(), 18 + 12);
  EXPECT_EQ(quarantine->mapTo(&sheet, QPoint()).x(), 18 + 440 + 12 + 12);
  EXPECT_EQ(areas->mapTo(&sheet, QPoint()).y(), quarantine->mapTo(&sheet, QPoint()).y());
}

// A tool's block stands in the card of its heading, in its column, by its
// order among the sheet's own cards; a heading the sheet has not makes a card
// of its own there.
TEST_F(SettingsSheetView, OfferedBlocksStandInTheCardOfTheirHeadingByOrder) {
  install("stev");
  struct Case {
    const char* what;
    QString heading;
    SheetColumn column;
    int order;
    QStringList left, right;
  };
  const QStringList ownLeft{"Робоча область", "Запис", "Програма", "Клавіші"};
  // The order number decides the place within a column. 35 falls between "Програма" and "Клавіші";
  // on the right, 5 comes before the quarantine card and 99 after it. A known heading adds no
  // card, so the first case expects the usual list.
  const QList<Case> cases{
      {"joins the sheet's card", "Програма", SheetColumn::left, 33, ownLeft, {"Карантин аудіо"}},
      {"a card of its own between two",
       "Проба",
       SheetColumn::left,
       35,
       {"Робоча область", "Запис", "Програма", "Проба", "Клавіші"},
       {"Карантин аудіо"}},
      {"first on the right", "Проба", SheetColumn::right, 5, ownLeft, {"Проба", "Карантин аудіо"}},
      {"last on the right", "Проба", SheetColumn::right, 99, ownLeft, {"Карантин аудіо", "Проба"}},
  };
  const QStringList titles = ownLeft + QStringList{"Карантин аудіо", "Проба"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SettingsRows rows{{"trialBlock", c.heading, c.column, c.order,
                       [](const SheetContext&) -> QWidget* { return new QLabel("пробний рядок"); }}};
    SettingsSheet sheet(*m, rows);
    sheet.resize(sheet.sizeHint());
    sheet.show();
    // Lets pending layout work finish, because everything below compares positions.
    QCoreApplication::processEvents();
    // The cards by their titles, each column from the top.
    QList<const QLabel*> cards;
    for (const QLabel* l : sheet.findChildren<QLabel*>())
      if (titles.contains(l->text())) cards << l;
    // Sorting by height mixes the two columns. That does no harm: cards at the same height stand
    // in different columns, and the split below keeps the order within each.
    std::sort(cards.begin(), cards.end(), [&](const QLabel* a, const QLabel* b) {
      return a->mapTo(&sheet, QPoint()).y() < b->mapTo(&sheet, QPoint()).y();
    });
    QStringList left, right;
    for (const QLabel* card : cards)
      (card->mapTo(&sheet, QPoint()).x() < 18 + 440 ? left : right) << card->text();
    EXPECT_EQ(left, c.left);
    EXPECT_EQ(right, c.right);
    // The block is shown inside its card, under the card's title and after its own rows.
    const QLabel* row = labelWith(sheet, "пробний рядок");
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->isVisible());
    const QWidget* card = sheet.findChild<QWidget*>("trialBlock")->parentWidget();
    EXPECT_EQ(labelTexts(*card).first(), c.heading);
    // Goes over the visible direct children of the card, leaving out the block's own place and
    // whatever contains its row. All that remain, the title included, must start higher than the
    // row.
    for (const QWidget* own : card->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (own->isVisible() && own != row && !own->isAncestorOf(row) && own->objectName() != "trialBlock")
        EXPECT_LT(own->mapTo(&sheet, QPoint()).y(), row->mapTo(&sheet, QPoint()).y());
  }
}

}  // namespace
}  // namespace nork
