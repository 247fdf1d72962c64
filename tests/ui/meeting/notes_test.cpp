// The notes of a meeting: which editor shows, the free text written only as
// the person types, timed notes by section with the untimed ones after them,
// the note field or the recording notice, and the note row's actions.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "audio_fixtures.h"
#include "meeting/player.h"
#include "notes_fixture.h"
#include "recorder/recorder.h"
#include "ui/meeting/notes_box.h"

namespace nork::test {
namespace {

// Checks NotesBox, which shows either a free text editor (NotesView) or a list of timed notes
// (SectionNotes), through the files on disk and the recorder's state. The fixture's helpers write
// the section marks and notes, box() opens the widget on them, and typing, clicks and menu actions
// are then compared with the stored files and the model's tick. The file helpers bypass the model,
// so a test usually writes first and opens the box after. Which editor shows depends on whether
// the times file exists and on whether this meeting is being recorded.
class NotesTest : public NotesFixture {
 protected:
  // The box is never shown on screen, so isVisible() would be false throughout; the tests ask
  // isVisibleTo() instead, which goes by what is hidden explicitly.
  std::unique_ptr<NotesBox> box() {
    auto b = std::make_unique<NotesBox>(*m, txt);
    b->resize(700, 500);
    return b;
  }
  // Null means that the free editor is the current one. Ask again after a change, since the box
  // may have replaced its editor or the rows in it.
  static SectionNotes* timed(NotesBox& b) { return dynamic_cast<SectionNotes*>(b.current()); }
  // The rows are picked by dynamic_cast, which goes by the C++ type and needs no meta-object.
  // findChildren walks the tree in the order of the children, which rowTexts relies on to compare
  // the sequence.
  static QList<NoteRow*> rows(SectionNotes* s) {
    QList<NoteRow*> out;
    for (QWidget* w : s->list()->findChildren<QWidget*>()) {
      if (auto* r = dynamic_cast<NoteRow*>(w)) out << r;
    }
    return out;
  }
  // Joins what the button shows with the note's text, as in "0:05 є", or "— без часу" for a note
  // without a time.
  static QStringList rowTexts(SectionNotes* s) {
    QStringList out;
    for (NoteRow* r : rows(s)) out << r->timeButton()->text() + " " + r->note().text;
    return out;
  }
  // Imitates a running recording through the recorder's state alone. The stem is set first,
  // because setting started is what notifies, and listeners must find the right meeting by then.
  void record(const QString& stem) {
    m->recorder->stem = stem;
    m->recorder->started.set(QDateTime::currentDateTime());
  }
};

TEST_F(NotesTest, WithoutTimesFileTheFreeEditorShowsAndAnEmptyListIsTimedNotes) {
  auto b = box();
  ASSERT_NE(dynamic_cast<NotesView*>(b->current()), nullptr);
  EXPECT_EQ(static_cast<NotesView*>(b->current())->editor()->placeholderText(),
            "Запишіть сюди все, що треба додати до цієї зустрічі…");
  // The placeholder is no name: a screen reader gets one of its own.
  QAccessibleInterface* told =
      QAccessible::queryAccessibleInterface(static_cast<NotesView*>(b->current())->editor());
  ASSERT_NE(told, nullptr);
  EXPECT_EQ(told->text(QAccessible::Name), "Нотатки зустрічі");

  // Writes a times file with an empty list. Its existence, not the number of notes, is what
  // switches the box to timed notes.
  notes({});
  auto c = box();
  SectionNotes* s = timed(*c);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(texts(s->list()), QStringList{"Приміток немає"});
  EXPECT_TRUE(s->field()->isVisibleTo(s));
  EXPECT_EQ(s->field()->placeholderText(), "＋ Примітка (до розділу краще з блоку «Розділи»)");
  EXPECT_FALSE(s->notice()->isVisibleTo(s));
}

TEST_F(NotesTest, FreeNotesAreReadOnLoadAndWrittenOnEveryKeystrokeOnly) {
  put(notesText(), "стара нотатка");
  const QDateTime before = QFileInfo(notesText()).lastModified();
  const int tick = m->tick();
  auto b = box();
  auto* view = dynamic_cast<NotesView*>(b->current());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->editor()->toPlainText(), "стара нотатка");
  QCoreApplication::processEvents();
  // Filling the editor with the stored text also changes its document; that must not be taken for
  // typing and saved back.
  EXPECT_EQ(m->tick(), tick) << "loading wrote";
  EXPECT_EQ(QFileInfo(notesText()).lastModified(), before);

  // After loading, the cursor stands at the start, and the typed characters would land before the
  // old text.
  view->editor()->moveCursor(QTextCursor::End);
  QTest::keyClicks(view->editor(), "!?");
  // Two keys, two writes: each keystroke is saved and announced by itself.
  EXPECT_EQ(m->tick(), tick + 2);
  EXPECT_EQ(bytes(notesText()), "стара нотатка!?");
  // Free typing must not create the times file, as that would turn the box to timed notes.
  EXPECT_FALSE(QFileInfo::exists(notesTimes()));
  EXPECT_EQ(b->current(), view) << "the editor was rebuilt while typing";
}

TEST_F(NotesTest, AMissingFileShowsAnEmptyEditorAndTheFirstEditCreatesIt) {
  auto b = box();
  auto* view = static_cast<NotesView*>(b->current());
  EXPECT_TRUE(view->editor()->toPlainText().isEmpty());
  // Opening the box leaves no trace, not even the folder; the first key has to create both the
  // folder and the file.
  EXPECT_FALSE(QFileInfo::exists(globals().manualDir));
  QTest::keyClicks(view->editor(), "a");
  EXPECT_EQ(bytes(notesText()), "a");
}

TEST_F(NotesTest, TimedNotesGoToTheirSectionsWithBoundsToTheLaterOne) {
  // The marks at 600 and 1200 give three sections, as 0 always opens one. The note at 600 belongs
  // to the second and the one at 599.5 to the first, where it reads 9:59 because the time is cut
  // down, not rounded up to 10:00.
  sectionsAt({600, 1200});
  notes({{650, "друга"},
         {600, "на межі"},
         {599.5, "перед межею"},
         {std::nullopt, "без часу"},
         {1300, "остання"},
         {0, "на початку"}});
  auto b = box();
  SectionNotes* s = timed(*b);
  ASSERT_NE(s, nullptr);
  QStringList headings;
  for (QLabel* l : s->list()->findChildren<QLabel*>("sectionHeading")) headings << l->text();
  EXPECT_EQ(headings, (QStringList{"1. Розділ 1 · 0:00–10:00", "2. Розділ 2 · 10:00–20:00",
                                   "3. Розділ 3 · 20:00–кінець"}));
  EXPECT_EQ(rowTexts(s), (QStringList{"0:00 на початку", "9:59 перед межею", "10:00 на межі", "10:50 друга",
                                      "21:40 остання", "— без часу"}));
  ASSERT_EQ(s->list()->findChildren<QLabel*>("untimedHeading").size(), 1);
  EXPECT_EQ(s->list()->findChildren<QLabel*>("untimedHeading")[0]->text(), "Без тайм-коду");
  // A note without a time has nowhere to play from, so its button is off whatever audio there is.
  EXPECT_FALSE(rows(s).last()->timeButton()->isEnabled());
}

// The list lies on the page's white card: no part of it paints its own
// grey over the card.
TEST_F(NotesTest, TheTimedNotesListShowsTheWhiteCardBelowIt) {
  notes({{30, "перша"}});
  // Painted white as the kit's card is; the palette keeps the page's grey.
  struct Card : QWidget {
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::white); }
  } card;
  // Guards the test itself: were the palette's grey white as well, the last check would pass even
  // with a list that paints its own background.
  ASSERT_NE(card.palette().color(QPalette::Window), QColor(Qt::white));
  card.resize(600, 400);
  auto* layout = new QVBoxLayout(&card);
  // The card is the parent and lives on the stack, so it deletes the box when the test ends;
  // nothing here deletes it by hand.
  NotesBox* b = new NotesBox(*m, txt, &card);
  layout->addWidget(b);
  card.show();
  QCoreApplication::processEvents();
  SectionNotes* s = timed(*b);
  ASSERT_NE(s, nullptr);
  const QImage shot = card.grab().toImage();
  // Below the one row, inside the list: the card's white.
  const QPoint empty = s->mapTo(&card, QPoint(s->width() / 2, s->height() / 2));
  EXPECT_EQ(shot.pixelColor(empty), QColor(Qt::white));
}

TEST_F(NotesTest, WithoutSectionsNotesGoByTimeAndEqualTimesKeepFileOrder) {
  // Three notes share the time 30 and are out of alphabetical order, so only a stable sort by time
  // gives б, а, в.
  notes({{30, "б"}, {10, "перша"}, {30, "а"}, {std::nullopt, "без часу"}, {30, "в"}});
  auto b = box();
  SectionNotes* s = timed(*b);
  EXPECT_TRUE(s->list()->findChildren<QLabel*>("sectionHeading").isEmpty());
  EXPECT_EQ(rowTexts(s), (QStringList{"0:10 перша", "0:30 б", "0:30 а", "0:30 в", "— без часу"}));
}

TEST_F(NotesTest, ReturnAddsAnUntimedNoteAndClearsTheField) {
  notes({{5, "є"}});
  auto b = box();
  SectionNotes* s = timed(*b);
  const int tick = m->tick();
  s->field()->setText("  нова\nнотатка ");
  QTest::keyClick(s->field(), Qt::Key_Return);
  EXPECT_TRUE(s->field()->text().isEmpty());
  EXPECT_EQ(m->tick(), tick + 1);
  // The text is stored trimmed and on one line, with the line break turned into a space. The note
  // gets no time and so goes to the end.
  EXPECT_EQ(*timedNotes(txt), (QList<NoteLine>{{5, "є"}, {std::nullopt, "нова нотатка"}}));
  s = timed(*b);
  EXPECT_EQ(rowTexts(s), (QStringList{"0:05 є", "— нова нотатка"}));
}

TEST_F(NotesTest, TheFieldGivesWayToTheNoticeOnlyWhileThisMeetingIsRecorded) {
  struct Case {
    const char* name;
    QString stem;
    bool notice;
  };
  for (const Case& c :
       {Case{"this meeting", kStem, true}, Case{"another meeting", "2025-03-08 10-00 — Інша", false}}) {
    SCOPED_TRACE(c.name);
    m->recorder->started.set(std::nullopt);
    // Before the recorder has written anything the meeting has no times file.
    QFile::remove(notesTimes());
    auto b = box();
    record(c.stem);
    SectionNotes* s = timed(*b);
    // Without a times file, only a recording of this very meeting brings up timed notes; for
    // another meeting the cast gives null and the rest of the round is skipped.
    ASSERT_EQ(s != nullptr, c.notice) << "the free editor shows while its meeting is recorded";
    if (!s) continue;
    EXPECT_TRUE(s->notice()->isVisibleTo(s));
    EXPECT_EQ(s->notice()->text(), "Іде запис: нотатки пишіть у панелі запису");
    EXPECT_FALSE(s->field()->isVisibleTo(s));
    m->recorder->started.set(std::nullopt);
    EXPECT_FALSE(s->notice()->isVisibleTo(s));
  }
  // With a times file the list shows anyway, so here a recording of another meeting must leave the
  // field in place.
  notes({});
  record("2025-03-08 10-00 — Інша");
  auto b = box();
  EXPECT_TRUE(timed(*b)->field()->isVisibleTo(b.get()));
  EXPECT_FALSE(timed(*b)->notice()->isVisibleTo(b.get()));
}

TEST_F(NotesTest, EditAndDeleteChangeTheFirstEqualNoteAndNothingWhenItIsGone) {
  notes({{5, "раз"}, {5, "раз"}, {9, "два"}});
  auto b = box();
  QList<NoteRow*> r = rows(timed(*b));
  ASSERT_EQ(r.size(), 3);

  QMenu menu;
  r[0]->fillMenu(menu);
  QStringList items;
  for (QAction* a : menu.actions()) items << a->text();
  EXPECT_EQ(items, (QStringList{"Змінити…", "Видалити"}));

  dialogs.names = {std::nullopt};  // an empty entry comes back as none
  r[0]->edit();
  EXPECT_EQ(dialogs.namesAsked.last(), qMakePair(QString("Примітка"), QString("раз")));
  EXPECT_EQ(timedNotes(txt)->size(), 3);

  dialogs.names = {QString("змінена")};
  // Rows one and two hold equal notes, and a note is looked up by its value. Editing the second
  // row therefore changes the first match in the file, and the result is the same list either way
  // the equal pair is read.
  r[1]->edit();
  EXPECT_EQ(*timedNotes(txt), (QList<NoteLine>{{5, "змінена"}, {5, "раз"}, {9, "два"}}));

  r = rows(timed(*b));
  // Another writer removes "два" first: deleting it then writes nothing.
  const NoteLine gone = r[2]->note();
  // Goes straight to the files, so the row for "два" is still there to be clicked while its note
  // is no longer stored.
  notes({{5, "змінена"}, {5, "раз"}});
  const QByteArray stored = bytes(notesTimes());
  r[2]->remove();
  EXPECT_EQ(bytes(notesTimes()), stored);
  EXPECT_EQ(gone.text, "два");

  r = rows(timed(*b));
  r[0]->remove();
  EXPECT_EQ(*timedNotes(txt), (QList<NoteLine>{{5, "раз"}}));
}

TEST_F(NotesTest, TheTimeButtonPlaysOnlyWithAudioAndStaysWithinIt) {
  notes({{0.5, "рано"}, {9999, "пізно"}});
  auto b = box();
  QList<NoteRow*> r = rows(timed(*b));
  ASSERT_EQ(r.size(), 2);
  EXPECT_FALSE(r[0]->timeButton()->isEnabled());
  EXPECT_EQ(r[0]->timeButton()->toolTip(), "Слухати з цього місця");

  const QString audio = globals().audioDir + "/a.wav";
  QDir().mkpath(globals().audioDir);
  writeAudio(audio, ffmpeg::AudioFormat::Wav16, tone(44100, 1, 2.0, 440, 0.3));
  m->player->load(audio);
  ASSERT_TRUE(m->player->ready());
  // The same button as above, not a new row: loading audio must enable the buttons already on
  // screen.
  EXPECT_TRUE(r[0]->timeButton()->isEnabled());
  // The note's time is 9999 and the recording lasts about two seconds, so the jump must stop near
  // the end: past 1.5 but not beyond the length.
  r[1]->timeButton()->click();
  EXPECT_LE(m->player->time(), m->player->length());
  EXPECT_GT(m->player->time(), 1.5);
  m->player->stop();
}

}  // namespace
}  // namespace nork::test
