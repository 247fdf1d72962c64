#pragma once

// A model on a fresh home with a few listed meetings, the dialogs scripted,
// and the library on disk read back for comparison.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QWidget>
#include <memory>

#include "core/globals.h"
#include "core/meeting_id.h"
#include "library/library_file.h"
#include "model/model.h"
#include "qt_printers.h"
#include "scripted_dialogs.h"
#include "temp_home.h"
#include "ui/kit/look.h"

namespace nork::test {

class Placing : public ::testing::Test {
 protected:
  void SetUp() override {
    home.installGlobals("kalyn");
    setLook(*qApp);  // the application's font, palette and icons, as the pictures show them
    m = std::make_unique<Model>();
    m->issueCounter = [this](const TranscriptPath& t) { return problems.value(t); };
  }

  static TranscriptPath meeting(const QString& stem) { return transcriptFor(stem); }
  void list(const QList<MeetingStem>& stems) {
    QStringList items;
    for (const auto& s : stems) items << meeting(s);
    m->items.set(items);
  }
  Library stored() const {
    QFile f(globals().libraryFile);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return decodeLibrary(f.readAll()).value_or(Library{});
  }
  void expectSaved() const { EXPECT_EQ(stored(), m->lib()); }

  // The widget as it is drawn, laid out at its own size, and, when
  // NORK_TEST_SHOTS names a folder, saved there to look at.
  static QImage shot(QWidget& w, const QString& name, int width = 250) {
    w.resize(width, w.sizeHint().height());
    w.ensurePolished();
    w.adjustSize();
    w.resize(width, w.height());
    const QImage image = w.grab().toImage();
    const QString dir = qEnvironmentVariable("NORK_TEST_SHOTS");
    if (!dir.isEmpty()) image.save(QDir(dir).filePath(name + ".png"));
    return image;
  }

  TempHome home;
  ScriptedDialogs dialogs;
  std::unique_ptr<Model> m;
  QMap<TranscriptPath, int> problems;
};

}  // namespace nork::test
