// The attachments block: which rows a meeting's and a task's block list, the
// task titles, drops with refusals, the photo preview, and names from the
// index that would lead outside the meeting's folder.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QTest>
#include <QThreadPool>
#include <QVBoxLayout>

#include <sys/stat.h>
#include <unistd.h>

#include "library/attachments.h"
#include "library/meeting_files.h"
#include "model_fixture.h"
#include "result_checks.h"
#include "ui/kit/look.h"
#include "ui/meeting/attach_block.h"

namespace nork::test {
namespace {

// Gives each test one transcript, its attachments folder and one saved task, "T1". The tests write
// the attachment index themselves, mostly through stored(), and then read the block back through
// names() and taskTexts().
class AttachBlockTest : public ModelFixture {
 protected:
  void SetUp() override {
    ModelFixture::SetUp();
    txt = transcriber.transcript("2025-03-07 14-30 — Нарада з постачальником");
    box = attachBox(txt);
    QDir().mkpath(box);
    MeetItem report("task", true, "Звіт — до п'ятниці", "");
    // The id is set by hand so that attachments can name the task as "T1".
    report.id = "T1";
    ASSERT_OK(m->saveItems(txt, {report}));
  }

  // A file in the meeting's folder and its entry.
  Attachment stored(const QString& name, std::optional<QString> task = std::nullopt,
                    const QByteArray& bytes = "data") {
    // home.write takes a path under the home folder, so the box's path is made relative first.
    // Only the file is written here: the entry returned reaches the index when the test saves it.
    home.write(QDir(home.path()).relativeFilePath(box + "/" + name), bytes);
    return Attachment(name, std::nullopt, std::move(task));
  }
  // Writes a real one-colour PNG of the given size, so that a preview can load it, and returns its
  // full path.
  QString photo(const QString& relative, QSize size) const {
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor("#17456a"));
    const QString path = home.file(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    EXPECT_TRUE(image.save(path, "PNG"));
    return path;
  }
  static QStringList names(const AttachBlock& block) {
    QStringList out;
    for (AttachRow* row : block.rows()) out << row->name()->text();
    return out;
  }
  // A hidden task label reads as "", the same as an empty one. isVisibleTo(row) asks about the
  // label within its row, so the answer does not depend on the block being on the screen.
  static QStringList taskTexts(const AttachBlock& block) {
    QStringList out;
    for (AttachRow* row : block.rows()) out << (row->task()->isVisibleTo(row) ? row->task()->text() : "");
    return out;
  }
  // Sends the block the two events of a drag by hand. The enter must be accepted and turn over()
  // on whatever the URLs are, even when each will be refused; the drop must turn it off again.
  // sendEvent returns after the handling, so the data may live on the stack.
  void drop(AttachBlock& block, const QList<QUrl>& urls) {
    QMimeData data;
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&block, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_TRUE(block.over());
    QDropEvent dropped(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&block, &dropped);
    EXPECT_TRUE(dropped.isAccepted());
    EXPECT_FALSE(block.over());
  }

  QString txt;
  QString box;
};

TEST(AttachPhotos, SevenExtensionsInAnyCaseAndNeverALink) {
  struct Case {
    const char* name;
    std::optional<QString> url;
    bool photo;
  };
  // No file stands behind these entries: the name and the link decide. "png" has no dot and so no
  // extension, and in the last row the photo's ending is in the URL, which makes it a link and not
  // a photo.
  const Case cases[] = {
      {"Фото з наради.JPG", std::nullopt, true},
      {"схема.heic", std::nullopt, true},
      {"a.TIFF", std::nullopt, true},
      {"a.webp", std::nullopt, true},
      {"звіт.pdf", std::nullopt, false},
      {"png", std::nullopt, false},
      {"example.com", QString("https://example.com/a.png"), false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(isPhoto(Attachment(QString::fromUtf8(k.name), k.url)), k.photo);
  }
}

TEST_F(AttachBlockTest, MeetingBlockListsAllWithTaskTitlesTaskBlockOnlyItsOwn) {
  // "DELETED" is the id of no saved task. Its file must still be listed in the meeting's block,
  // only without a task title.
  ASSERT_OK(saveAttachments(
      txt, {stored("План — квітень.pdf"), stored("Звіт.docx", "T1"), stored("Старе.txt", "DELETED"),
            Attachment("example.com", QString("https://example.com/x"), "T1")}));
  AttachBlock meeting(*m, txt, std::nullopt, false);
  meeting.resize(600, 300);
  meeting.show();
  EXPECT_EQ(names(meeting), (QStringList{"План — квітень.pdf", "Звіт.docx", "Старе.txt", "example.com"}));
  EXPECT_EQ(taskTexts(meeting), (QStringList{"", "· Звіт — до п'ятниці", "", "· Звіт — до п'ятниці"}));
  EXPECT_FALSE(meeting.hint()->isVisibleTo(&meeting));
  EXPECT_EQ(meeting.rows()[3]->name()->toolTip(), "https://example.com/x");
  EXPECT_EQ(meeting.rows()[0]->name()->toolTip(), "Відкрити файл");

  // Given a task's id, the block lists that task's entries alone and leaves out the title, which
  // would be the same on each row.
  AttachBlock task(*m, txt, QString("T1"), false);
  task.show();
  EXPECT_EQ(names(task), (QStringList{"Звіт.docx", "example.com"}));
  EXPECT_EQ(taskTexts(task), (QStringList{"", ""}));

  // No entry has this id, so the list is empty and the hint about dropping files shows.
  AttachBlock empty(*m, txt, QString("NONE"), false);
  empty.show();
  EXPECT_TRUE(empty.rows().isEmpty());
  EXPECT_EQ(empty.fileButton()->text(), "＋ Файл");
  EXPECT_EQ(empty.linkButton()->text(), "＋ Посилання");
  EXPECT_TRUE(empty.hint()->isVisibleTo(&empty));
  EXPECT_EQ(empty.hint()->text(), "або перетягніть сюди");

  // A task renamed elsewhere shows its new title once the tick moves.
  m->updateItem(txt, "T1", std::nullopt, [](MeetItem& i) { i.title = "Звіт за квартал"; });
  // This is the block made at the start, so its row has followed the change without being built
  // again by the test.
  EXPECT_EQ(taskTexts(meeting)[1], "· Звіт за квартал");
}

TEST_F(AttachBlockTest, DropAttachesInOrderAndReportsTheRefusedAudio) {
  AttachBlock block(*m, txt, QString("T1"), false);
  block.show();
  const QUrl picture = QUrl::fromLocalFile(photo("Документи/Дошка — після наради.png", {40, 30}));
  const QUrl pdf = QUrl::fromLocalFile(home.write("Документи/Кошторис.pdf", "pdf"));
  const QUrl audio = QUrl::fromLocalFile(home.write("Документи/Запис наради.m4a", "aac"));
  drop(block, {picture, pdf, audio});
  // The files arrive some time after the drop, hence the wait. Two rows are expected from three
  // URLs, because the audio is refused without stopping the other two.
  ASSERT_TRUE(QTest::qWaitFor([&] { return block.rows().size() == 2; }, 10000));
  EXPECT_EQ(names(block), (QStringList{"Дошка — після наради.png", "Кошторис.pdf"}));
  EXPECT_EQ(m->importError(),
            "Запис наради.m4a: аудіо й відео до картки не додаються, вони лишаються лише на "
            "компʼютері");
  // The block was opened for T1, so what is dropped on it is filed under that task.
  EXPECT_EQ(m->attachments(txt)[0].task, "T1");
  // A photo's row has a chevron that unfolds the preview; another file's row has a plain mark.
  EXPECT_EQ(block.rows()[0]->icon()->objectName(), "attachChevron");
  EXPECT_EQ(block.rows()[1]->icon()->objectName(), "attachMark");

  // A drop of nothing but refusals keeps the list and the index as they were.
  const QByteArray index = *bytesOf(attachIndex(txt));
  drop(block, {QUrl("ftp://files.example.com/звіт"), audio});
  EXPECT_EQ(bytesOf(attachIndex(txt)), index);
  EXPECT_EQ(m->importError(),
            "Запис наради.m4a: аудіо й відео до картки не додаються, вони лишаються лише на "
            "компʼютері");
}

TEST_F(AttachBlockTest, PhotoPreviewOpensFittedAndOpensTheViewerAmongItsGroup) {
  const QString big = photo("tmp/big.png", {1200, 900});
  // The picture goes in under the ending ".PNG", so the preview must also work for a name in
  // capitals.
  home.write(QDir(home.path()).relativeFilePath(box + "/Дошка.PNG"), *bytesOf(big));
  ASSERT_OK(
      saveAttachments(txt, {stored("Кошторис.pdf"), Attachment("Дошка.PNG"), stored("Інше.pdf", "T1")}));
  AttachBlock block(*m, txt, std::nullopt, false);
  block.resize(500, 600);
  block.show();
  AttachRow* row = block.rows()[1];
  auto* chevron = row->icon();
  EXPECT_EQ(chevron->toolTip(), "Показати фото тут");
  QTest::mouseClick(chevron, Qt::LeftButton);
  EXPECT_TRUE(row->open());
  EXPECT_EQ(row->icon()->toolTip(), "Згорнути фото");
  ASSERT_TRUE(QTest::qWaitFor([&] { return row->preview()->isVisible(); }, 10000));
  // The height is what limits this photo: 1200 by 900 at a width of 500 would be 375 high, above
  // the 280 allowed. The lower bound catches a preview shrunk much further than needed.
  EXPECT_LE(row->preview()->height(), 280);
  EXPECT_GT(row->preview()->height(), 200);
  EXPECT_EQ(row->preview()->toolTip(), "Відкрити повністю");

  QTest::mouseClick(row->preview(), Qt::LeftButton, {}, QPoint(10, 10));
  ASSERT_TRUE(m->viewer().has_value());
  // The viewer gets the files of the clicked row's group, here those without a task, in list order
  // and with the PDF among them. T1's file is left out, so the photo is at index 1.
  EXPECT_EQ(m->viewer()->files, (QStringList{box + "/Кошторис.pdf", box + "/Дошка.PNG"}));
  EXPECT_EQ(m->viewer()->index, 1);
  EXPECT_FALSE(m->viewer()->live);

  QTest::mouseClick(row->icon(), Qt::LeftButton);
  EXPECT_FALSE(row->open());
  EXPECT_FALSE(row->preview()->isVisible());
}

TEST_F(AttachBlockTest, PhotoThatDoesNotLoadShowsNothingAndTheChevronStaysOpen) {
  // Two ways to fail: a file whose bytes are no image, and an entry with no file at all.
  ASSERT_OK(saveAttachments(
      txt, {stored("Зламане фото.jpg", std::nullopt, "not an image"), Attachment("Зникле.png")}));
  AttachBlock block(*m, txt, std::nullopt, false);
  block.show();
  for (AttachRow* row : block.rows()) {
    QTest::mouseClick(row->icon(), Qt::LeftButton);
    // The row opens on the click itself and does not wait for the picture, so a failed load leaves
    // it open.
    EXPECT_TRUE(row->open());
  }
  // Something that loads, opened last, shows that the loads have ended.
  const QString fine = photo("tmp/fine.png", {20, 20});
  home.write(QDir(home.path()).relativeFilePath(box + "/Добре.png"), *bytesOf(fine));
  QList<Attachment> list = m->attachments(txt);
  list << Attachment("Добре.png");
  // Saved through the model and not with the free function, so that the block already on the
  // screen takes in the third row at once.
  m->saveAttachments(txt, list);
  ASSERT_EQ(block.rows().size(), 3);
  QTest::mouseClick(block.rows()[2]->icon(), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return block.rows()[2]->preview()->isVisible(); }, 10000));
  for (int i = 0; i < 2; ++i) {
    EXPECT_FALSE(block.rows()[i]->preview()->isVisible());
    // The tooltip still offers to fold the photo: the first two rows have also stayed open through
    // the change of the list.
    EXPECT_EQ(block.rows()[i]->icon()->toolTip(), "Згорнути фото");
  }
}

// A photo's name on a FIFO or a device: nothing shows, and no pool thread is
// left waiting for a writer or reading for ever.
TEST_F(AttachBlockTest, PhotoOnAFifoOrADeviceHoldsNoThread) {
  ::alarm(120);  // a thread left waiting would hold the process at its exit
  // Opening a FIFO to read waits until somebody writes to it, and /dev/zero never comes to an end,
  // so a load that simply opened and read either one would not return.
  ASSERT_EQ(::mkfifo(QFile::encodeName(box + "/Фото — з каналу.jpg").constData(), 0600), 0);
  ASSERT_TRUE(QFile::link("/dev/zero", box + "/Нуль — без кінця.png"));
  ASSERT_OK(saveAttachments(txt, {Attachment("Фото — з каналу.jpg"), Attachment("Нуль — без кінця.png")}));
  AttachBlock block(*m, txt, std::nullopt, false);
  block.show();
  for (AttachRow* row : block.rows()) QTest::mouseClick(row->icon(), Qt::LeftButton);
  // True means that the pool has no work left within 20 seconds. The events are then run, so that
  // anything the loads posted to this thread has happened before the previews are checked.
  EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(20000));
  QCoreApplication::processEvents();
  for (AttachRow* row : block.rows()) EXPECT_FALSE(row->preview()->isVisible());
  ::alarm(0);
}

TEST_F(AttachBlockTest, NamesLeadingOutsideTheFolderReachNeitherViewerNorTrash) {
  // These two files stand exactly where the bad names lead from the meeting's folder: one step up
  // to the photo, two steps up to the text. A name followed by mistake would therefore find a real
  // file.
  const QString outside = photo("whisper/Вкладення/секрет.png", {30, 30});
  const QString secret = home.write("whisper/secret.txt", "secret");
  ASSERT_OK(saveAttachments(txt, {Attachment("../секрет.png"), Attachment("../../secret.txt"),
                                  Attachment(".."), stored("Звіт.pdf")}));
  QDir().mkpath(home.file(".local/share/Trash/files"));
  QDir().mkpath(home.file(".local/share/Trash/info"));
  AttachBlock block(*m, txt, std::nullopt, false);
  block.show();
  ASSERT_EQ(block.rows().size(), 4);

  AttachRow* picture = block.rows()[0];
  // The picture behind this name can be loaded, so a preview that stays hidden is due to the name
  // and not to a failed load.
  QTest::mouseClick(picture->icon(), Qt::LeftButton);
  QTest::mouseClick(block.rows()[3]->name(), Qt::LeftButton);  // a good one, to know the loop has run
  ASSERT_TRUE(m->viewer().has_value());
  // The three bad names are left out of the viewer's group as well, not only refused when clicked.
  EXPECT_EQ(m->viewer()->files, QStringList{box + "/Звіт.pdf"});
  // Emptied, so that a viewer found open after the clicks below could only come from them.
  m->viewer.set(std::nullopt);
  QCoreApplication::processEvents();
  EXPECT_FALSE(picture->preview()->isVisible());

  for (int i = 0; i < 3; ++i) QTest::mouseClick(block.rows()[i]->name(), Qt::LeftButton);
  EXPECT_FALSE(m->viewer().has_value());

  while (block.rows().size() > 1) QTest::mouseClick(block.rows()[0]->remove(), Qt::LeftButton);
  // The loop above removes the first row until one is left. Entries with bad names do leave the
  // list; the checks that follow show that the files they point at stay where they are.
  EXPECT_EQ(names(block), QStringList{"Звіт.pdf"});
  EXPECT_TRUE(QFile::exists(outside));
  EXPECT_EQ(bytesOf(secret), QByteArray("secret"));
  EXPECT_TRUE(QDir(home.file(".local/share/Trash/files")).isEmpty());

  // The counterpart: a file inside the folder does go to the trash when its row is removed, with
  // its bytes unchanged.
  QTest::mouseClick(block.rows()[0]->remove(), Qt::LeftButton);
  EXPECT_TRUE(block.rows().isEmpty());
  EXPECT_EQ(bytesOf(home.file(".local/share/Trash/files/Звіт.pdf")), QByteArray("data"));
  EXPECT_TRUE(block.hint()->isVisibleTo(&block));
}

// A wide photo fills the row's width; the rendering is saved to be looked at.
TEST_F(AttachBlockTest, WidePhotoTakesTheRowWidth) {
  setLook(*qApp);  // the application's font and icons, as the pictures show them
  const QString pic = photo("tmp/p.png", {800, 500});
  home.write(QDir(home.path()).relativeFilePath(box + "/Дошка після наради.png"), *bytesOf(pic));
  ASSERT_OK(
      saveAttachments(txt, {stored("Кошторис на квітень — остаточний варіант для погодження.pdf"),
                            Attachment("Дошка після наради.png", std::nullopt, "T1"),
                            Attachment("docs.example.com", QString("https://docs.example.com/a"), "T1")}));
  QWidget frame;
  frame.setStyleSheet("background: white");
  auto* layout = new QVBoxLayout(&frame);
  auto* block = new AttachBlock(*m, txt, std::nullopt, false, &frame);
  layout->addWidget(block);
  // The stretch takes the spare height, so the block is not pulled taller than it needs.
  layout->addStretch(1);
  frame.resize(520, 420);
  frame.show();
  QTest::mouseClick(block->rows()[1]->icon(), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return block->rows()[1]->preview()->isVisible(); }, 10000));
  QCoreApplication::processEvents();
  const QSize shown = block->rows()[1]->preview()->size();
  // The height follows from the row's width and the photo's 800 by 500 shape, up to 280. A row 400
  // wide gives 250; one 480 wide would give 300 and is held at 280. One pixel is left for
  // rounding.
  EXPECT_NEAR(shown.height(), std::min(280.0, block->rows()[1]->width() * 500.0 / 800), 1);
  AttachBlock empty(*m, txt, QString("NONE"), false);
  empty.resize(400, 40);
  empty.show();
  // The pictures are written only when the variable names a folder; the empty block above is made
  // just for the second one.
  if (const QString dir = qEnvironmentVariable("NORK_TEST_SNAPSHOTS"); !dir.isEmpty()) {
    frame.grab().save(dir + "/attach_block.png");
    empty.grab().save(dir + "/attach_block_empty.png");
  }
}

}  // namespace
}  // namespace nork::test
