// The real file chooser and save dialog: Qt's own texts in Ukrainian once the
// translations are installed, and the user's home as the folder they open in,
// whatever folder the program was started from.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "ui/kit/look.h"
#include "ui/kit/qt_dialogs.h"

using namespace nork;

namespace {

struct Seen {
  QString directory;
  QString lookIn;
  QString cancel;
  QString accept;
  QString fileName;
};

// Looks at the dialog once it is up, then closes it.
Seen whenUp(const std::function<void()>& open) {
  Seen seen;
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    poll.stop();
    seen.directory = dialog->directory().absolutePath();
    if (auto* label = dialog->findChild<QLabel*>(QStringLiteral("lookInLabel"))) seen.lookIn = label->text();
    if (auto* box = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))) {
      if (QPushButton* b = box->button(QDialogButtonBox::Cancel)) seen.cancel = b->text();
      if (QPushButton* b = box->button(QDialogButtonBox::Open)) seen.accept = b->text();
      if (QPushButton* b = box->button(QDialogButtonBox::Save)) seen.accept = b->text();
    }
    if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
      seen.fileName = name->text();
    dialog->reject();
  });
  poll.start();
  open();
  return seen;
}

class QtDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(installQtTranslations(*qApp))
        << "Qt's Ukrainian translations are missing (qt6-translations-l10n)";
    // Started from a folder that is not the home.
    QDir::setCurrent(QDir::tempPath());
  }
  QtDialogs dialogs;
};

TEST_F(QtDialogsTest, TheFileChooserSpeaksUkrainianAndOpensInTheHome) {
  QList<QUrl> chosen{QUrl("file:///x")};
  const Seen seen = whenUp([&] { chosen = dialogs.files("Оберіть файли", "Завантажити"); });
  EXPECT_TRUE(chosen.isEmpty());
  EXPECT_EQ(seen.directory, QDir(QDir::homePath()).absolutePath());
  EXPECT_EQ(seen.lookIn, QCoreApplication::translate("QFileDialog", "Look in:"));
  EXPECT_NE(seen.lookIn, "Look in:");
  EXPECT_FALSE(seen.cancel.isEmpty());
  EXPECT_NE(QString(seen.cancel).remove('&'), "Cancel");
  EXPECT_EQ(seen.accept, "Завантажити");
}

TEST_F(QtDialogsTest, TheSaveDialogSpeaksUkrainianOpensInTheHomeWithTheNameProposed) {
  std::optional<QString> where = QString("x");
  const Seen seen = whenUp([&] { where = dialogs.saveAs("Нарада — план.m4a", "Зберегти"); });
  EXPECT_FALSE(where);
  EXPECT_EQ(seen.directory, QDir(QDir::homePath()).absolutePath());
  EXPECT_EQ(seen.fileName, "Нарада — план.m4a");
  EXPECT_NE(seen.lookIn, "Look in:");
  EXPECT_NE(QString(seen.cancel).remove('&'), "Cancel");
  EXPECT_EQ(seen.accept, "Зберегти");
}

}  // namespace
