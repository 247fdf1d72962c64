#pragma once

// A meeting in a temporary home with the files its notes and sections views
// read: section marks, timed notes, items, section descriptions.

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QWidget>

#include "core/globals.h"
#include "core/meeting_id.h"
#include "library/marks.h"
#include "library/sections.h"
#include "library/timed_notes.h"
#include "model_fixture.h"

namespace nork::test {

class NotesFixture : public ModelFixture {
 protected:
  static inline const QString kStem = "2025-03-07 14-30 — Нарада";

  void SetUp() override {
    ModelFixture::SetUp();
    txt = transcriber.transcript(kStem, transcript);
  }

  static void put(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
  }
  static QByteArray bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }

  // Section marks opening sections at these seconds (0 is always a section).
  void sectionsAt(const QList<double>& starts, const QString& stem = kStem) {
    QList<Mark> marks;
    for (double t : starts) marks << Mark{.kind = "section", .t = t, .text = std::nullopt};
    put(globals().marksDir + "/" + stem + ".json", encodeMarks(marks));
  }
  void notes(const QList<NoteLine>& list, const QString& stem = kStem) {
    QStringList texts;
    for (const NoteLine& n : list) texts << n.text;
    put(globals().manualDir + "/" + stem + ".txt", texts.join('\n').toUtf8());
    put(globals().manualDir + "/" + stem + ".json", encodeNoteLines(list));
  }
  QString notesText() const { return globals().manualDir + "/" + kStem + ".txt"; }
  QString notesTimes() const { return globals().manualDir + "/" + kStem + ".json"; }

  // Every visible label's text under w, in layout order.
  static QStringList texts(const QWidget* w) {
    QStringList out;
    for (const QLabel* l : w->findChildren<QLabel*>()) {
      if (l->isVisibleTo(w->window()) && !l->text().isEmpty()) out << l->text();
    }
    return out;
  }

  QByteArray transcript = "[00:01] текст\n";
  QString txt;
};

}  // namespace nork::test
