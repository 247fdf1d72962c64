// The real save dialog behind the dialogs seam.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>

#include "file_fixture.h"
#include "temp_home.h"
#include "ui/kit/qt_dialogs.h"

namespace nork::test {
namespace {

TEST(SavePanel, ProposesTheNameUnderTheAcceptTextAndReturnsThePathOrNothing) {
  TempHome home;
  QDir().mkpath(home.file("копії"));
  QString accept, proposed;
  bool saving = false;
  // saveAs blocks until the dialog closes, so the check is queued first and runs inside the
  // dialog's event loop.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    accept = dialog->labelText(QFileDialog::Accept);
    saving = dialog->acceptMode() == QFileDialog::AcceptSave;
    // Read before selectFile below, which puts another name into the field.
    if (auto* field = dialog->findChild<QLineEdit*>("fileNameEdit")) proposed = field->text();
    dialog->setDirectory(home.file("копії"));
    dialog->selectFile(home.file("копії/Нарада.wav"));
    // accept is protected in QFileDialog but public in QDialog; the cast makes it callable, and
    // the virtual call still runs the file dialog's version.
    static_cast<QDialog*>(dialog)->accept();
  });
  const std::optional<QString> chosen = QtDialogs().saveAs("План 1 2.wav", "Зберегти");
  EXPECT_EQ(accept, "Зберегти");
  EXPECT_TRUE(saving);
  EXPECT_EQ(proposed, "План 1 2.wav");
  EXPECT_EQ(chosen, std::optional<QString>(home.file("копії/Нарада.wav")));

  // Closing the dialog without accepting must give no path.
  QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
  EXPECT_FALSE(QtDialogs().saveAs("План.wav", "Зберегти"));
}

}  // namespace
}  // namespace nork::test
