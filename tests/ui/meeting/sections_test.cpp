// The sections block and its cards: the share-out of lines, notes and items,
// the job header, folding kept per meeting, renaming, the details and the
// transcript slice, new notes and the context under each note. And a note made
// on the page while the recorder writes the same files.
#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "ai/sections_job.h"
#include "notes_fixture.h"
#include "recorder/recorder.h"
#include "result_checks.h"
#include "ui/kit/chips.h"
#include "ui/kit/look.h"
#include "ui/meeting/notes_box.h"
#include "ui/meeting/section_share.h"
#include "ui/meeting/sections_block.h"

namespace nork::test {
namespace {

// Checks first the plain functions that share lines, notes and items out by time, then the cards
// built on them. Most tests write section marks, descriptions, notes and items, build a block and
// act through its cards, then read files or the model back. A block already built picks up changed
// files when tick is set. While a meeting is recorded, the recorder holds the notes and marks and
// writes them whole, so page edits have to pass through it. The last test draws the same widgets
// in their main states. This helper makes a section whose missing end means it is open to the end
// of the meeting.
MeetSection sec(int id, double start, std::optional<double> end) {
  return MeetSection{id, start, end, "Розділ", "", false};
}

// Without a time the item can reach a section through its description alone, by id or by problem
// title. An empty problem leaves the field unset, which is not the same as a set but empty title.
MeetItem item(const QString& id, std::optional<double> t, bool formed = true, const QString& problem = {}) {
  MeetItem i("task", formed, "Задача " + id, "");
  i.id = id;
  i.t = t;
  if (!problem.isEmpty()) i.problem = problem;
  return i;
}

QStringList ids(const QList<MeetItem>& items) {
  QStringList out;
  for (const MeetItem& i : items) out << i.id;
  return out;
}

TEST(SectionShareTest, TimedItemsGoByRangeUntimedOnlyThroughTheDescription) {
  const QList<MeetSection> sections{sec(0, 0, 600), sec(1, 600, 1200), sec(2, 1200, std::nullopt)};
  // The id comes first, the problem titles fifth and the item ids last; u1 is named by two
  // sections on purpose.
  SectionInfo first{0, {}, {}, {}, QStringList{"Бюджет не погоджено"}, QStringList{"u1"}};
  SectionInfo third{2, {}, {}, {}, {}, QStringList{"u1", "u3"}};
  const QList<MeetItem> items{item("a", 0),
                              item("b", 599.9),
                              item("c", 600),
                              item("d", 1200),
                              item("e", 99999),
                              item("u1", std::nullopt),
                              item("u2", std::nullopt, true, "бюджет НЕ погоджено"),
                              item("u3", std::nullopt, false),
                              item("f", 10, false),
                              item("u4", std::nullopt)};
  // The descriptions are passed in reverse order, so they must be matched by section id and not by
  // position.
  const QList<SectionShare> shares = shareOut(sections, {third, first}, {}, {}, items);
  ASSERT_EQ(shares.size(), 3);
  // a and b fall into 0–600, u1 is named by id, and u2 matches the problem title in another letter
  // case. f has a fitting time but is not formed.
  EXPECT_EQ(ids(shares[0].tasks), (QStringList{"a", "b", "u1", "u2"}));
  // A range takes in its start and leaves out its end: 599.9 belongs to the first section, 600 to
  // the second.
  EXPECT_EQ(ids(shares[1].tasks), (QStringList{"c"}));
  // The open end takes 99999. u1 shows up here as well as in the first section, while u4, with no
  // time and no mention, lands nowhere.
  EXPECT_EQ(ids(shares[2].tasks), (QStringList{"d", "e", "u1"})) << "unformed items are never shown";
  EXPECT_FALSE(shares[1].info.has_value());
  EXPECT_EQ(shares[2].info, third);
}

TEST(SectionShareTest, LinesAndNotesByRange) {
  const QList<TLine> lines{{0, "А", "1"}, {599, "Б", "2"}, {600, std::nullopt, "3"}, {700, "А", "4"}};
  const QList<NoteLine> notes{{650, "пізніше"}, {600, "на межі"}, {std::nullopt, "без часу"}, {10, "рано"}};
  // No descriptions are passed, and the second section is open, so the line at 700 and the note at
  // 650 both fall into it.
  const auto shares = shareOut({sec(0, 0, 600), sec(1, 600, std::nullopt)}, {}, lines, notes, {});
  EXPECT_EQ(shares[0].lines, (QList<TLine>{lines[0], lines[1]}));
  EXPECT_EQ(shares[1].lines, (QList<TLine>{lines[2], lines[3]}));
  // The note without a time is in neither section.
  EXPECT_EQ(shares[0].notes, (QList<NoteLine>{{10, "рано"}}));
  // Notes come out sorted by time, although 650 was given before 600.
  EXPECT_EQ(shares[1].notes, (QList<NoteLine>{{600, "на межі"}, {650, "пізніше"}}));
}

TEST(SectionShareTest, TheContextTakesTheLastThreeLinesFrom75sBeforeTo10sAfter) {
  const QList<TLine> lines{{24.9, "А", "рано"},     {25, "А", "перша"},    {50, std::nullopt, "без мовця"},
                           {100, "Б", "саме тоді"}, {110, "В", "остання"}, {110.1, "В", "пізно"}};
  // The window is 25 to 110 with both ends included, so 24.9 and 110.1 drop out. Four lines remain
  // and the last three are joined, which loses the one at 25. A line without a speaker has no
  // prefix.
  EXPECT_EQ(around(lines, 100), "без мовця Б: саме тоді В: остання");
  // With the later lines gone, the line at exactly 100 - 75 = 25 is seen to count.
  EXPECT_EQ(around(lines.mid(0, 2), 100), "А: перша");
  // Nothing lies between 425 and 510, and the result is empty instead of the nearest line.
  EXPECT_EQ(around(lines, 500), "");
}

TEST(SectionShareTest, ANewNoteTakesTheLastNotesTimeElseTheSectionStart) {
  const MeetSection s = sec(1, 600, 1200);
  EXPECT_EQ(newNoteTime({}, s), 600);
  EXPECT_EQ(newNoteTime({{610, "а"}, {700, "б"}}, s), 700);
  // The last note decides, not the last time: it has none, so the section start is taken and 610
  // is passed over.
  EXPECT_EQ(newNoteTime({{610, "а"}, {std::nullopt, "б"}}, s), 600);
  EXPECT_EQ(sectionFoldKey("нарада", 2), "secнарада2");
}

class SectionsTest : public NotesFixture {
 protected:
  void SetUp() override {
    // Assigned before the base set-up so that it is in place by then; a later change needs its own
    // call to transcriber.transcript, as RendersToPng makes. The lines fall at 5, 100 and 610
    // seconds, so a mark at 600 parts them two and one.
    transcript = "[00:05] Олена: вітаю\n[01:40] Петро: про бюджет\n[10:10] Олена: далі\n";
    NotesFixture::SetUp();
  }
  // The block is sized but not shown, which is why the tests ask isVisibleTo with an ancestor:
  // isVisible would be false throughout.
  std::unique_ptr<SectionsBlock> block(const QString& t = {}) {
    auto b = std::make_unique<SectionsBlock>(*m, t.isEmpty() ? txt : t);
    b->resize(900, 700);
    return b;
  }
  // Writes for the meeting kStem alone. Call it before building the block, or set tick afterwards.
  void infos(const QList<SectionInfo>& list) {
    put(globals().sectionsDir + "/" + kStem + ".json", encodeSectionInfos(list));
  }
  // Puts the recorder into the recording state without recording: a value in started is what says
  // so. The stem goes first, so that it is right when started changes. A test that calls this
  // clears started at its end.
  void record() {
    m->recorder->stem = kStem;
    m->recorder->started.set(QDateTime::currentDateTime());
  }
};

TEST_F(SectionsTest, TheHeaderShowsTheJobsState) {
  auto b = block();
  EXPECT_TRUE(b->cards().isEmpty()) << "no section marks, no cards";
  EXPECT_EQ(b->state()->text(), "Опису по розділах ще немає");
  EXPECT_EQ(b->button()->text(), "Розібрати за розділами");
  EXPECT_TRUE(b->button()->filled());
  EXPECT_FALSE(b->failure()->isVisibleTo(b.get()));

  // An error is stored under sectionKey(txt), while the set of running jobs holds txt itself.
  // Mixing the two would leave the header unchanged.
  m->errors.update([&](TextMap& e) { e.insert(sectionKey(txt), "Nork AI не відповів"); });
  EXPECT_TRUE(b->failure()->isVisibleTo(b.get()));
  EXPECT_EQ(b->failure()->text(), "Nork AI не відповів");

  m->sectioning.update([&](TextSet& s) { s.insert(txt); });
  EXPECT_TRUE(b->progress()->isVisibleTo(b.get()));
  EXPECT_FALSE(b->button()->isVisibleTo(b.get()));
  EXPECT_TRUE(texts(b.get()).contains("Nork AI розбирає розділи…"));

  m->sectioning.update([&](TextSet& s) { s.clear(); });
  sectionsAt({600});
  infos({SectionInfo{0, "Вступ", QStringList{"а"}, {}, {}, {}}});
  // The marks and descriptions were written to files, which the block reads again at the next
  // tick.
  m->tick.set(m->tick() + 1);
  EXPECT_FALSE(b->progress()->isVisibleTo(b.get()));
  EXPECT_EQ(b->state()->text(), "Межі розділів: натискання «Наступний розділ» під час запису");
  EXPECT_EQ(b->button()->text(), "Перерозібрати");
  EXPECT_FALSE(b->button()->filled());
  // One mark at 600 makes two sections: what lies before it and what follows.
  ASSERT_EQ(b->cards().size(), 2);
  // The section has no name of its own, so the one from the description is shown and the label
  // says where it came from. The second card has no description and so no label.
  EXPECT_EQ(b->cards()[0]->share().s.name, "Вступ");
  EXPECT_TRUE(b->cards()[0]->aiLabel()->isVisibleTo(b.get()));
  EXPECT_FALSE(b->cards()[1]->aiLabel()->isVisibleTo(b.get()));
}

TEST_F(SectionsTest, TheButtonChangesNothingForAMeetingWithoutSections) {
  auto b = block();
  b->button()->click();
  // A job that starts holds its mark from the first moment and gives it back when it ends.
  ASSERT_TRUE(QTest::qWaitFor([&] { return m->sectioning().isEmpty(); }, 30000));
  // A meeting without section marks is not a failure: the job ends with no error and writes no
  // file.
  EXPECT_TRUE(m->errors().isEmpty());
  EXPECT_FALSE(QFileInfo::exists(sectionsFile(txt)));
  EXPECT_TRUE(b->cards().isEmpty());
  EXPECT_EQ(b->state()->text(), "Опису по розділах ще немає");
}

TEST_F(SectionsTest, AFoldedCardStaysFoldedForItsMeetingOnly) {
  const QString other = "2025-03-08 10-00 — Інша";
  const QString otherTxt = transcriber.transcript(other);
  sectionsAt({600});
  // The second meeting gets the same marks, so its first card has the same number and differs by
  // the stem in the key alone.
  sectionsAt({600}, other);
  {
    // The block ends with this scope, so the next one has to take the fold from the model and not
    // from a living card.
    auto b = block();
    SectionCard* c = b->cards()[0];
    EXPECT_TRUE(c->open());
    EXPECT_TRUE(c->body()->isVisibleTo(c));
    c->foldButton()->click();
    EXPECT_FALSE(c->body()->isVisibleTo(c));
    // Cards start open, so here a key in flipped means folded, the reverse of the off fold in the
    // problems block.
    EXPECT_TRUE(m->flipped().contains("sec" + kStem + "0"));
  }
  EXPECT_EQ(settings::flipped.value(), m->flipped()) << "saved for the next start";
  auto again = block();
  EXPECT_FALSE(again->cards()[0]->open());
  EXPECT_TRUE(again->cards()[1]->open());
  auto elsewhere = block(otherTxt);
  EXPECT_TRUE(elsewhere->cards()[0]->open());
}

TEST_F(SectionsTest, RenamingTakesTheNameFromTheAi) {
  sectionsAt({600});
  infos({SectionInfo{1, "Бюджет", {}, {}, {}, {}}});
  auto b = block();
  SectionCard* c = b->cards()[1];
  EXPECT_TRUE(c->aiLabel()->isVisibleTo(c));
  EXPECT_EQ(c->renameButton()->toolTip(), "Змінити назву розділу");

  // The queued answer with no value is a cancelled dialog: the question is asked with the current
  // name filled in, and the name stays.
  dialogs.names = {std::nullopt};
  c->rename();
  EXPECT_EQ(dialogs.namesAsked.last(), qMakePair(QString("Назва розділу"), QString("Бюджет")));
  EXPECT_EQ(sectionsOf(txt)[1].name, "Бюджет");

  dialogs.names = {QString("Кошторис")};
  c->rename();
  EXPECT_EQ(sectionsOf(txt)[1].name, "Кошторис");
  // The same pointer means the card was updated in place, so c may still be used below.
  EXPECT_EQ(b->cards()[1], c) << "the card is kept";
  // A name given by hand outranks the one in the description, which still says "Бюджет", and the
  // label goes with it.
  EXPECT_FALSE(c->aiLabel()->isVisibleTo(c));
  EXPECT_TRUE(texts(c).contains("Кошторис"));
}

TEST_F(SectionsTest, TheLeftColumnShowsPointsDetailsProblemsAndItems) {
  sectionsAt({600});
  infos({SectionInfo{
      0, {}, QStringList{"коротко"}, QStringList{"д1", "д2", "д3"}, QStringList{"Немає плану"}, {}}});
  // Has no time, and is placed in the first section because its problem matches "Немає плану" in
  // another letter case.
  MeetItem solver = item("s", std::nullopt, true, "немає плану");
  solver.who = "Олена";
  solver.due = "10.03.2025";
  ASSERT_OK(m->saveItems(txt, {solver, item("late", 700)}));
  auto b = block();
  SectionCard* c = b->cards()[0];
  EXPECT_EQ(c->counts()->text(), "приміток 0 · задач 1");
  QStringList shown = texts(c->left());
  // The whole list is compared, so the three details are proved absent until the button opens
  // them. Who and due are joined into one line under the title.
  EXPECT_EQ(shown, (QStringList{"коротко", "ПРОБЛЕМИ", "Немає плану", "ЗАДАЧІ Й ВАЖЛИВЕ", "Задача s",
                                "Олена · 10.03.2025"}));
  ASSERT_NE(c->longButton(), nullptr);
  EXPECT_EQ(c->longButton()->text(), "Детальніше · 3");
  c->longButton()->click();
  EXPECT_EQ(c->longButton()->text(), "Сховати деталі");
  EXPECT_TRUE(texts(c->left()).contains("д2"));
  c->longButton()->click();
  EXPECT_FALSE(texts(c->left()).contains("д2"));

  // Rows are named "item:" plus the item id, which is how a test or a style finds one.
  auto* row = c->left()->findChild<QAbstractButton*>("item:s");
  ASSERT_NE(row, nullptr);
  row->click();
  EXPECT_EQ(m->card(), (CardRef{txt, "s"}));

  SectionCard* second = b->cards()[1];
  // A section without a description still lists its items: "late" at 700 came here by time. With
  // no details there is no button either.
  EXPECT_EQ(texts(second->left()),
            (QStringList{"Опису розділу ще немає", "ЗАДАЧІ Й ВАЖЛИВЕ", "Задача late"}));
  EXPECT_EQ(second->longButton(), nullptr);
}

TEST_F(SectionsTest, NotesCarryTheirContextAndNewOnesLandLastInTheSection) {
  // Two marks make three sections: 0–600, 600–900 and from 900 on.
  sectionsAt({600, 900});
  notes({{100, "про бюджет"}, {500, "тиша"}});
  auto b = block();
  SectionCard* c = b->cards()[0];
  QStringList contexts;
  for (QLabel* l : c->notes()->findChildren<QLabel*>("context")) contexts << l->text();
  // The line at 5 s is before 100 − 75; nothing was said around 500 s.
  EXPECT_EQ(contexts, QStringList{"«Петро: про бюджет»"});

  c->field()->setText("ще одна");
  QTest::keyClick(c->field(), Qt::Key_Return);
  EXPECT_TRUE(c->field()->text().isEmpty());
  // The section's last note is at 500, so the new one takes 500 too. It lands after its equal and
  // cannot slip past the end at 600.
  EXPECT_EQ(notesIn(*timedNotes(txt), sectionsOf(txt)[0]).last(), (NoteLine{500, "ще одна"}));

  SectionCard* empty = b->cards()[2];
  EXPECT_TRUE(texts(empty->notes()).contains("Під час цього розділу приміток не писали"));
  empty->field()->setText("перша тут");
  QTest::keyClick(empty->field(), Qt::Key_Return);
  // With no earlier note the time is the section's start, 900, which belongs to this section and
  // not to the one before it.
  EXPECT_EQ(notesIn(*timedNotes(txt), sectionsOf(txt)[2]), (QList<NoteLine>{{900, "перша тут"}}));
  EXPECT_EQ(b->cards()[2]->counts()->text(), "приміток 1 · задач 0");
}

TEST_F(SectionsTest, TheTranscriptSliceOpensOnlyWhereTheSectionHasLines) {
  sectionsAt({600, 1200});
  auto b = block();
  SectionCard* c = b->cards()[0];
  ASSERT_NE(c->textButton(), nullptr);
  // The lines at 5 and 100 seconds. The one at 610 belongs to the second section, so the third has
  // none and gets no button at all.
  EXPECT_EQ(c->textButton()->text(), "Стенограма розділу (2)");
  // The slice is made when it is opened, so it is null until then.
  EXPECT_EQ(c->slice(), nullptr);
  c->textButton()->click();
  EXPECT_EQ(c->textButton()->text(), "Сховати стенограму розділу");
  ASSERT_NE(c->slice(), nullptr);
  EXPECT_EQ(c->slice()->maximumHeight(), 260);
  EXPECT_EQ(b->cards()[2]->textButton(), nullptr) << "never a count of zero";
}

// The recorder saves its live notes whole from what it holds; a note made on
// the meeting page while it records must reach it, not the file alone.
TEST_F(SectionsTest, ANoteMadeWhileTheRecorderWritesTheSameFilesIsKept) {
  record();
  Recorder& r = *m->recorder;
  // Sets the whole text of section 0 as the recorder's panel would, and the note is in the file at
  // once.
  r.editNotes(0, "з панелі");
  ASSERT_EQ(timedNotes(txt)->size(), 1);

  auto b = block();
  auto box = std::make_unique<NotesBox>(*m, txt);
  ASSERT_EQ(b->cards().size(), 0) << "no section marks yet";
  // Needs time past the first second; mark a section by hand otherwise. The
  // recorder's own marks decide, not the block, which shows them only at the next tick.
  r.nextSection();
  if (std::none_of(r.marks().begin(), r.marks().end(), [](const Mark& k) { return k.kind == "section"; })) {
    r.marks.update([](QList<Mark>& l) { l.append(Mark{.kind = "section", .t = 30, .text = std::nullopt}); });
    // The mark was added to the list directly, so it has to be saved by hand before the block can
    // read it from the file.
    r.saveLive();
  }
  m->tick.set(m->tick() + 1);
  ASSERT_EQ(b->cards().size(), 2);
  b->cards()[0]->field()->setText("зі сторінки");
  QTest::keyClick(b->cards()[0]->field(), Qt::Key_Return);

  dialogs.names = {QString("Вступ")};
  b->cards()[0]->rename();

  // The panel goes on writing, in the same section, from the text it shows.
  EXPECT_TRUE(r.secNotes()[0].contains("зі сторінки")) << "the panel shows it too";
  // The panel writes its whole text back. Had the page's note not reached secNotes, this call
  // would wipe it out.
  r.editNotes(0, r.secNotes()[0] + "\nще з панелі");
  // Makes the recorder save once more from what it holds; a note or name that had reached the file
  // alone would be lost here.
  r.mark("task");

  const auto storedTexts = [&] {
    QStringList out;
    const QList<NoteLine> notes = timedNotes(txt).value_or(QList<NoteLine>{});
    for (const NoteLine& n : notes) out << n.text;
    return out;
  };
  QStringList stored = storedTexts();
  EXPECT_TRUE(stored.contains("зі сторінки")) << stored.join(" | ").toStdString();
  EXPECT_TRUE(stored.contains("з панелі"));
  EXPECT_TRUE(stored.contains("ще з панелі"));
  EXPECT_EQ(sectionsOf(txt)[0].name, "Вступ");

  // Deleting from the page while recording goes through the recorder as well.
  auto* rows = dynamic_cast<SectionNotes*>(box->current());
  ASSERT_NE(rows, nullptr);
  for (QWidget* w : rows->list()->findChildren<QWidget*>()) {
    auto* row = dynamic_cast<NoteRow*>(w);
    if (row && row->note().text == "з панелі") row->remove();
  }
  // The same test for a deletion: if the recorder still held the note, this save would bring it
  // back.
  r.mark("task");
  stored = storedTexts();
  // Left are the note from the page and the second one from the panel.
  EXPECT_EQ(stored.size(), 2) << stored.join(" | ").toStdString();
  EXPECT_FALSE(stored.contains("з панелі"));
  r.started.set(std::nullopt);
}

// Renders the block and the notes as they stand on the page.
TEST_F(SectionsTest, RendersToPng) {
  transcript =
      "[00:05] Олена: Вітаю, почнімо з бюджету на квартал.\n[01:20] Петро: Кошторис ще не погоджено.\n"
      "[01:40] Олена: Тоді до п'ятниці треба закрити.\n[10:10] Петро: Далі про найм.\n";
  // The base set-up has already stored the shorter transcript, so the meeting is written again
  // with the new text.
  txt = transcriber.transcript(kStem, transcript);
  sectionsAt({600, 1200});
  infos({SectionInfo{0,
                     "Бюджет кварталу",
                     QStringList{"Кошторис не погоджено", "Треба закрити до п'ятниці"},
                     QStringList{"д1", "д2", "д3"},
                     QStringList{"Немає погодженого кошторису"},
                     {}},
         SectionInfo{1, "Найм", QStringList{"Два кандидати"}, {}, {}, {}}});
  MeetItem task = item("t1", 100);
  task.title = "Погодити кошторис";
  task.who = "Олена";
  task.due = "14.03.2025";
  // Untimed, it joins the first section through the problem title, again in another letter case.
  MeetItem point = item("p1", std::nullopt, true, "немає погодженого кошторису");
  point.kind = "important";
  point.title = "Кошторис — головне питання";
  ASSERT_OK(m->saveItems(txt, {task, point}));
  notes({{95, "Петро каже, що кошторис на підписі"},
         {620, "Кандидатів двоє"},
         {std::nullopt, "Зателефонувати бухгалтерії"}});

  setLook(*qApp);
  const QString dir = qEnvironmentVariable("NORK_TEST_SNAPSHOTS");
  // Keeps the earlier views alive to the end of the test, so they go on receiving the model
  // changes made for later pictures.
  std::vector<std::unique_ptr<QWidget>> frames;
  const auto shoot = [&](QWidget* view, QSize size, const QString& name) {
    auto& frame = frames.emplace_back(std::make_unique<QWidget>());
    frame->resize(size);
    frame->setAutoFillBackground(true);
    QPalette pal = frame->palette();
    pal.setColor(QPalette::Window, Qt::white);
    frame->setPalette(pal);
    // Gives the view to the frame, which deletes it; the callers pass bare pointers from new.
    view->setParent(frame.get());
    view->resize(size);
    frame->show();
    // Word-wrapped rows settle their heights over a few layout passes.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    const QImage shot = frame->grab().toImage();
    EXPECT_FALSE(shot.isNull());
    if (!dir.isEmpty()) shot.save(dir + "/" + name);
  };

  auto* block = new SectionsBlock(*m, txt);
  block->cards()[0]->longButton()->click();
  block->cards()[0]->textButton()->click();
  // The fold is kept in the model, so the blocks built for the next two pictures start with this
  // card folded as well.
  block->cards()[2]->foldButton()->click();
  shoot(block, QSize(900, 900), "sections_block.png");
  m->errors.update([&](TextMap& e) {
    e.insert(sectionKey(txt),
             "Nork AI не відповів: перевищено час очікування відповіді від інструмента, спробуйте "
             "ще раз трохи згодом або перевірте підключення");
  });
  shoot(new SectionsBlock(*m, txt), QSize(800, 900), "sections_failure.png");
  // The error is still set, so this picture shows a running job together with an earlier failure.
  m->sectioning.update([&](TextSet& set) { set.insert(txt); });
  shoot(new SectionsBlock(*m, txt), QSize(800, 900), "sections_running.png");
  m->sectioning.update([&](TextSet& set) { set.clear(); });
  shoot(new NotesBox(*m, txt), QSize(700, 360), "section_notes.png");
  m->recorder->stem = kStem;
  m->recorder->started.set(QDateTime::currentDateTime());
  shoot(new NotesBox(*m, txt), QSize(700, 360), "section_notes_recording.png");
  m->recorder->started.set(std::nullopt);
  // Without the file of timed notes the box falls back to the plain notes text. Recording is ended
  // first, so the recorder no longer counts as the source.
  QFile::remove(notesTimes());
  put(notesText(), "Перший рядок вільних нотаток\nДругий рядок");
  shoot(new NotesBox(*m, txt), QSize(700, 240), "free_notes.png");
  // With both files gone, the last picture shows the box of a meeting that has no notes.
  QFile::remove(notesText());
  shoot(new NotesBox(*m, txt), QSize(700, 240), "free_notes_empty.png");
}

}  // namespace
}  // namespace nork::test
