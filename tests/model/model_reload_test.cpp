/*
 * Drives the model's reload pass over a temporary folder and checks what it publishes and which
 * background jobs it starts. A test puts files on disk, sets the model's fields, calls reload, and
 * then reads the fields and the list of recorded job starts. Many tests call reload several times,
 * because a pass must remember what it has already started and still notice what has changed on
 * disk. Jobs are held back by state kept in the model, such as naming, shaping and shortening, so
 * some tests clear or set these by hand between passes.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <functional>

#include "core/defaults.h"
#include "library/marks.h"
#include "library/quarantine.h"
#include "model_fixture.h"

namespace {

using nork::Importing;
using nork::test::put;

// The kind of mark decides the job: a task mark leads to a "form" start, a section mark to a
// "sections" start.
const QByteArray kTaskMark = R"([{"id":"M1","kind":"task","t":12}])";
const QByteArray kSectionMark = R"([{"id":"S1","kind":"section","t":30,"text":"Бюджет"}])";

class Reload : public nork::test::ModelFixture {};

TEST_F(Reload, AMissingFolderGivesNoMeetingsNoSelectionAndOnlyTheShorteningPass) {
  // Nothing lists or awaits this meeting, so the pass has to clear the selection, with no newest
  // meeting to take instead.
  m->selected.set(t("зникла"));
  m->reload();
  EXPECT_TRUE(m->items().isEmpty());
  EXPECT_FALSE(m->selected().has_value());
  EXPECT_EQ(jobs->starts, QStringList{"shorten"});

  // The recorded starts are cleared so that the second pass is judged alone; the flag must hold
  // back another shortening.
  jobs->starts.clear();
  m->shortening = true;  // a pass already running
  m->reload();
  EXPECT_TRUE(jobs->starts.isEmpty());
}

TEST_F(Reload, ListsTheFolderNewestFirstAndPublishesTheTrimmedWorkingStem) {
  // The last argument is an age, so 7200 is the older meeting and 60 the newer one.
  transcriber.transcript("старша", "a", 7200);
  transcriber.transcript("новіша", "a", 60);
  transcriber.working("  новіша\n\n");
  m->titles.set({{"старша.txt", "С"}, {"новіша.txt", "Н"}});
  m->reload();
  EXPECT_EQ(m->items(), (QStringList{t("новіша"), t("старша")}));
  EXPECT_EQ(m->working(), "новіша");
  EXPECT_EQ(m->selected(), t("новіша"));
}

TEST_F(Reload, SettlesImportRowsAgainstTheListingTheFailureListAndTheAudioFolder) {
  transcriber.transcript("готова");
  put(g().marksDir + "/готова.json", kTaskMark);
  transcriber.audio("20250101 100000 — чекає.m4a");
  transcriber.audio("20250101 100000 — зламана.m4a");
  transcriber.failed("\n20250101 100000 — зламана.m4a\n");
  // Each row meets a different fate. The first is listed as a transcript and is finished; the
  // second has no audio name yet and stays; the third is on the failure list and goes with an
  // error, though its audio is still there; the fourth has no audio in the folder and goes
  // quietly; the last has its audio and keeps waiting.
  m->importing.set({
      {"готова", "готова.m4a", "готова.m4a"},
      {"без файлу", "без файлу.mp3", ""},
      {"зламана", "зламана.mp3", "20250101 100000 — зламана.m4a"},
      {"прибрана", "прибрана.mp3", "20250101 100000 — прибрана.m4a"},
      {"чекає", "чекає.mp3", "20250101 100000 — чекає.m4a"},
  });
  m->reload();

  EXPECT_EQ(m->importing(), (QList<Importing>{
                                {"без файлу", "без файлу.mp3", ""},
                                {"чекає", "чекає.mp3", "20250101 100000 — чекає.m4a"},
                            }));
  EXPECT_EQ(m->importError(), "зламана.mp3: не вдалося розпізнати");
  // A finished import opens its day, and its task mark starts a form job in the same pass.
  EXPECT_TRUE(m->isOpen(m->dayKey(t("готова")), false));
  EXPECT_EQ(jobs->of("form"), QStringList{"готова.txt"});

  // The failure list still names the file, but its row is gone, so the second pass must not raise
  // the error again.
  m->importError.set("");
  m->reload();
  EXPECT_EQ(m->importError(), "");
  EXPECT_EQ(jobs->of("form"), QStringList{"готова.txt"});
}

TEST_F(Reload, KeepsTheSelectionWhileItIsListedOrAwaitedAndOtherwiseTakesTheNewest) {
  transcriber.transcript("перша", "a", 100);
  transcriber.transcript("друга", "a", 50);
  struct Case {
    const char* what;
    std::optional<QString> selected;
    QList<Importing> importing;
    QByteArray working;
    std::optional<QString> after;
  };
  // A selection survives if it is listed, has an import row, or is the stem in work. In the other
  // cases the newest meeting is taken, which is "друга" with age 50 against 100.
  const Case cases[] = {
      {"none", std::nullopt, {}, "", t("друга")},
      {"listed, not the newest", t("перша"), {}, "", t("перша")},
      {"deleted", t("видалена"), {}, "", t("друга")},
      {"a recording still awaited", t("запис"), {{"запис", "Запис", ""}}, "", t("запис")},
      {"the stem in work", t("в роботі"), {}, "в роботі\n", t("в роботі")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one model, so each one sets all three inputs before the pass and nothing
    // carries over from the case before.
    transcriber.working(c.working);
    m->importing.set(c.importing);
    m->selected.set(c.selected);
    m->reload();
    EXPECT_EQ(m->selected(), c.after);
  }
}

TEST_F(Reload, StartsOneTitleJobPerPassNewestFirstAndNoneTwice) {
  transcriber.transcript("а", "a", 300);
  transcriber.transcript("б", "a", 200);
  transcriber.transcript("в", "a", 100);
  // Five passes for three meetings: the two extra ones show that no meeting gets a second start.
  for (int i = 0; i < 5; ++i) m->reload();
  EXPECT_EQ(jobs->of("title"), (QStringList{"в.txt", "б.txt", "а.txt"}));
}

// Whether a meeting has a title is kept between passes only while the titles
// are the same: a title given or taken away counts at the next pass.
TEST_F(Reload, TitlesChangedBetweenPassesCountAtTheNextPass) {
  transcriber.transcript("а", "a", 300);
  transcriber.transcript("б", "a", 200);
  m->reload();
  // Forgets which meetings were already tried, so the titles alone decide what the next pass
  // starts.
  m->naming.clear();
  m->titles.update([](nork::NameMap& t) { t.insert("б.txt", "Б"); });
  m->reload();
  m->naming.clear();
  m->titles.update([](nork::NameMap& t) {
    t.remove("б.txt");
    t.insert("а.txt", "А");
  });
  m->reload();
  m->naming.clear();
  m->titles.set({{"а.txt", "А"}, {"б.txt", "Б"}});
  m->reload();
  // Traced by pass: both lack a title and the newer б starts; б has one, so а starts; б lost its
  // title while а gained one, so б starts again; both have one, so the last pass starts nothing.
  EXPECT_EQ(jobs->of("title"), (QStringList{"б.txt", "а.txt", "б.txt"}));
}

TEST_F(Reload, MakesTheFinalTitleOnlyWhenTheTranscriptIsQuietAndNotInWork) {
  transcriber.transcript("свіжа", "a", 30);
  transcriber.transcript("в роботі", "a", 500);
  transcriber.transcript("тиха", "a", 600);
  transcriber.transcript("без позначки", "a", 700);
  // All four have a title, which leaves the age, the stem in work and the list of automatic titles
  // to decide.
  m->titles.set({{"свіжа.txt", "1"}, {"в роботі.txt", "2"}, {"тиха.txt", "3"}, {"без позначки.txt", "4"}});
  // The fourth meeting is left off this list, so it gets no final title however long it has been
  // quiet.
  nork::openDefaults()->setValue("titlesAuto", QStringList{"свіжа.txt", "в роботі.txt", "тиха.txt"});
  // The text in work merely ends with the meeting's stem, and that is enough to hold the meeting
  // back.
  transcriber.working("2025 в роботі\n");

  m->reload();
  m->reload();
  EXPECT_EQ(jobs->of("final"), QStringList{"тиха.txt"});

  // With no work going on, the meeting of age 500 is released. The one of age 30 is still too
  // fresh, and the one already started does not start again.
  transcriber.working("");
  m->reload();
  EXPECT_EQ(jobs->of("final"), (QStringList{"тиха.txt", "в роботі.txt"}));
}

TEST_F(Reload, ShapesOneTranscriptAtATimeOnlyWhenItIsLongAndHasNoSpeakers) {
  const QByteArray plain = "[00:01] без імен\n";
  const QByteArray named = "[00:01] Оля: з іменем\n";
  // Repeats whole lines while they fit and fills the rest with x, so the size in bytes is exact.
  // The plain line takes 24 bytes: 25 lines make 600 with no filler, and 601 adds a single x.
  const auto sized = [](QByteArray line, int size) {
    QByteArray out;
    while (out.size() + line.size() <= size) out += line;
    return out + QByteArray(size - out.size(), 'x');
  };
  // Four meetings each miss by one condition: exactly 600 bytes is not long enough, one names its
  // speakers, one has failed before, and one already has its shaped file. Only the 601 bytes
  // further down qualify.
  transcriber.transcript("рівно 600", sized(plain, 600), 100);
  transcriber.transcript("з іменами", sized(named, 5000), 90);
  transcriber.transcript("не вдалася", sized(plain, 5000), 80);
  transcriber.transcript("оформлена", sized(plain, 5000), 70);
  put(g().folder + "/оформлена · оформлено.md", "## Тема");
  transcriber.transcript("601", sized(plain, 601), 200);
  m->shapeFailed.set({t("не вдалася")});
  m->titles.set({{"рівно 600.txt", "1"},
                 {"з іменами.txt", "2"},
                 {"не вдалася.txt", "3"},
                 {"оформлена.txt", "4"},
                 {"601.txt", "5"}});

  m->reload();
  m->reload();  // the first job still holds `shaping`
  EXPECT_EQ(jobs->of("shape"), QStringList{"601.txt"});

  // Frees the slot and supplies the shaped file, so the next pass is able to start a job but finds
  // none to start.
  m->shaping.set({});
  put(g().folder + "/601 · оформлено.md", "## Тема");
  m->reload();
  EXPECT_EQ(jobs->of("shape"), QStringList{"601.txt"});
}

TEST_F(Reload, NoticesWhenATranscriptGainsOrLosesItsSpeakers) {
  jobs->holdShaping = false;
  // A line takes 32 bytes and 40 of them make 1280, well above the 600 limit, so only the speakers
  // keep this transcript from being shaped.
  const QByteArray named = QByteArray("[00:01] Оля: з іменем\n").repeated(40);
  const QString path = transcriber.transcript("нарада", named);
  m->titles.set({{"нарада.txt", "Н"}});
  m->reload();
  EXPECT_TRUE(jobs->of("shape").isEmpty());

  // Same size, other content: the kept answer must not be used again.
  QByteArray plain = named;
  // Colon and space take one byte each, so the size stays at 1280 while the lines lose their
  // speaker.
  plain.replace("Оля:", "Оля ");
  put(path, plain);
  m->reload();
  EXPECT_EQ(jobs->of("shape"), QStringList{"нарада.txt"});
}

TEST_F(Reload, FormsTasksAndSectionsOncePerMeetingWhileTheirFilesAreMissing) {
  transcriber.transcript("з мітками", "a", 100);
  transcriber.transcript("з розділами", "a", 200);
  transcriber.transcript("розділи є", "a", 300);
  put(g().marksDir + "/з мітками.json", kTaskMark);
  put(g().marksDir + "/з розділами.json", kSectionMark);
  put(g().marksDir + "/розділи є.json", kSectionMark);
  // An empty list still counts as a sections file; what matters is that the file exists.
  put(g().sectionsDir + "/розділи є.json", "[]");
  for (int i = 0; i < 3; ++i) m->reload();
  EXPECT_EQ(jobs->of("form"), QStringList{"з мітками.txt"});
  EXPECT_EQ(jobs->of("sections"), QStringList{"з розділами.txt"});
}

TEST_F(Reload, FormsTasksForMarksAddedAfterAnEarlierPass) {
  transcriber.transcript("нарада");
  // This pass finds no marks, and it must not settle the meeting for good, or the mark added below
  // would go unnoticed.
  m->reload();
  EXPECT_TRUE(jobs->of("form").isEmpty());
  put(g().marksDir + "/нарада.json", kTaskMark);
  m->reload();
  EXPECT_EQ(jobs->of("form"), QStringList{"нарада.txt"});
}

TEST_F(Reload, RunsSuggestionJobsOneAfterAnother) {
  transcriber.transcript("стара", "a", 300);
  transcriber.transcript("нова", "a", 100);
  transcriber.transcript("з порадами", "a", 50);
  // The newest meeting already has its suggestions file, so the first job goes to the next newest.
  put(g().suggestDir + "/з порадами.json", "{}");
  m->reload();
  m->reload();
  EXPECT_EQ(jobs->of("suggest"), QStringList{"нова.txt"});
  ASSERT_EQ(jobs->suggestDone.size(), 1);
  // Reports the first job as finished. Until then the second pass started nothing; afterwards the
  // older meeting gets its turn and "нова" is not started again.
  jobs->suggestDone[0]();
  m->reload();
  m->reload();
  EXPECT_EQ(jobs->of("suggest"), (QStringList{"нова.txt", "стара.txt"}));
}

TEST_F(Reload, PurgesExpiredBoxesAndPublishesTheQuarantine) {
  // A box's age is read from the stamp in its at.txt. The one from 2020 has expired and is deleted
  // with its contents, while the one stamped now stays.
  put(g().trashDir + "/давня/at.txt", "2020-01-01T00:00:00Z");
  put(g().trashDir + "/давня/doc/давня.txt", "a");
  put(g().trashDir + "/свіжа/at.txt", nork::isoStamp(QDateTime::currentDateTimeUtc()).toUtf8());
  m->reload();
  EXPECT_FALSE(QFileInfo::exists(g().trashDir + "/давня"));
  ASSERT_EQ(m->trash().size(), 1);
  EXPECT_EQ(m->trash()[0].name, "свіжа");
}

TEST_F(Reload, StartsNothingWithoutTheJobsAndStillListsTheFolder) {
  m->autoJobs = nullptr;
  transcriber.transcript("нарада");
  m->reload();
  EXPECT_EQ(m->items(), QStringList{t("нарада")});
  // Without jobs the pass must not record a meeting as started either, or it would be skipped once
  // jobs are there.
  EXPECT_TRUE(m->formed.isEmpty() && m->suggesting.isEmpty());
}

// The views redraw on what the pass announces: nothing when the disk is as it
// was, and each field that did change.
TEST_F(Reload, AnnouncesOnlyWhatChangedOnDisk) {
  transcriber.transcript("перша", "a", 300);
  transcriber.transcript("друга", "a", 100);
  transcriber.working("друга\n");
  put(g().trashDir + "/свіжа/at.txt", nork::isoStamp(QDateTime::currentDateTimeUtc()).toUtf8());
  m->titles.set({{"перша.txt", "П"}, {"друга.txt", "Д"}});
  m->reload();
  // Connected after the first pass, so only what later passes announce is recorded.
  QList<nork::ModelField> told;
  QObject::connect(m.get(), &nork::Model::changed, [&](nork::ModelField f) { told << f; });
  const auto has = [&](nork::ModelField f) { return told.contains(f); };

  m->reload();
  EXPECT_FALSE(has(nork::ModelField::items) || has(nork::ModelField::trash) ||
               has(nork::ModelField::working) || has(nork::ModelField::selected));

  // The changes run in order on the same folder, and each builds on the one before. Rewriting
  // "друга" with age 1 moves it ahead of "третя" at 10, and that change of order alone has to be
  // announced.
  struct Case {
    const char* what;
    std::function<void()> change;
    nork::ModelField field;
  } cases[] = {
      {"a meeting comes", [&] { transcriber.transcript("третя", "a", 10); }, nork::ModelField::items},
      {"a meeting is removed", [&] { QFile::remove(t("перша")); }, nork::ModelField::items},
      {"the order changes", [&] { transcriber.transcript("друга", "b", 1); }, nork::ModelField::items},
      {"the work moves on", [&] { transcriber.working("третя"); }, nork::ModelField::working},
      {"a box is restored", [&] { QDir(g().trashDir + "/свіжа").removeRecursively(); },
       nork::ModelField::trash},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    // Cleared after the change and before the pass, so a field seen below was announced by this
    // pass.
    told.clear();
    m->reload();
    EXPECT_TRUE(has(c.field));
  }
  EXPECT_EQ(m->items(), (QStringList{t("друга"), t("третя")}));
  EXPECT_TRUE(m->trash().isEmpty());
  EXPECT_EQ(m->working(), "третя");
}

}  // namespace
