// The paste suite's program on a real X display: the application as a user
// starts it, its multi-line fields reached through its own wiring. Arguments:
// a meeting's transcript and the id of a task of it. Prints "launched", then
// for each line read from its input:
// "open <field>": brings the field up, gives it the keyboard, puts the cursor
// at its end and prints "open <field> <focused 1|0> <text>";
// "paste <field> keys|insert|middle": pastes into it by Ctrl+V, Shift+Insert
// or the middle button and prints "text <field> <text>".
// Texts are one line between two "|": a line break is written "\n".
// Fields: notes (the meeting page's), live (the live panel's notes during a
// recording), title, detail and comment (the task card's), bar (the AI
// result card's editor), and one single-line field for comparison:
// live-title (the live panel's title).
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QSocketNotifier>
#include <QTest>
#include <cstdio>

#include "app/app.h"
#include "app/desk_tools.h"
#include "app/live_panel_window.h"
#include "core/globals.h"
#include "model/model.h"
#include "ui/bar/flow.h"
#include "ui/bar/result_card.h"
#include "ui/board/task_card.h"
#include "ui/kit/growing_edit.h"
#include "ui/meeting/notes_box.h"
#include "ui/window/root.h"

namespace {

void say(const QString& line) {
  std::fputs((line + '\n').toUtf8().constData(), stdout);
  std::fflush(stdout);
}

QString oneLine(const QString& text) {
  return '|' + QString(text).replace('\\', QLatin1String("\\\\")).replace('\n', QLatin1String("\\n")) + '|';
}

QString textOf(QWidget* field) {
  if (auto* line = qobject_cast<QLineEdit*>(field)) return line->text();
  return static_cast<QPlainTextEdit*>(field)->toPlainText();
}

void toEnd(QWidget* field) {
  if (auto* line = qobject_cast<QLineEdit*>(field))
    line->end(false);
  else
    static_cast<QPlainTextEdit*>(field)->moveCursor(QTextCursor::End);
}

QWidget* surface(QWidget* field) {
  auto* edit = qobject_cast<QPlainTextEdit*>(field);
  return edit ? edit->viewport() : field;
}

// Waits for the field the wiring makes; null when it did not come.
QWidget* reach(nork::App& app, const QString& field, const QString& t, const QString& task) {
  QWidget* found = nullptr;
  std::function<QWidget*()> find;
  if (field == "notes") {
    app.show(t, nork::MeetingTab::notes);
    find = [&]() -> QWidget* {
      // The view has no meta-object of its own: findChildren would take any widget for it.
      for (auto* w : app.window()->findChildren<QWidget*>())
        if (auto* view = dynamic_cast<nork::NotesView*>(w); view && view->isVisible()) return view->editor();
      return nullptr;
    };
  } else if (field == "live" || field == "live-title") {
    nork::Recorder& r = *app.model().recorder;
    if (!app.panel() || !app.panel()->isVisible()) {
      r.stem = QStringLiteral("2026-03-07 10-15 — Запис Nork 101500");
      r.started.set(QDateTime::currentDateTime());
      r.onState(true);
    }
    find = [&]() -> QWidget* {
      if (!app.panel()) return nullptr;
      if (field == "live-title") return app.panel()->findChild<QLineEdit*>(QStringLiteral("title"));
      return app.panel()->findChild<QPlainTextEdit*>(QStringLiteral("notes"));
    };
  } else if (field == "title" || field == "detail" || field == "comment") {
    app.show(t, nork::MeetingTab::tasks);
    app.model().card.set(nork::CardRef{t, task});
    find = [&]() -> QWidget* {
      auto* card = dynamic_cast<nork::TaskCardPanel*>(app.root()->paneContent());
      if (!card) return nullptr;
      return field == "title"    ? card->titleField()
             : field == "detail" ? card->detailField()
                                 : card->commentField();
    };
  } else if (field == "bar") {
    nork::Flow& flow = app.tools().flow();
    if (!flow.cardShown())
      flow.cardShow(QStringLiteral("Зустріч о 10:00 у «Переговорній №2»."),
                    QStringLiteral("Nork AI · Команда"), false, std::nullopt);
    find = [&]() -> QWidget* {
      auto* view = flow.card().panel ? flow.card().panel->findChild<nork::AICardView*>() : nullptr;
      return view ? view->editor() : nullptr;
    };
  } else {
    return nullptr;
  }
  return QTest::qWaitFor([&] { return (found = find()) && found->isVisible(); }, 20000) ? found : nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  nork::installGlobals(nork::computeGlobals(nork::startInputFromSystem()));
  QApplication application(argc, argv);
  const QStringList args = QApplication::arguments();
  if (args.size() < 3) {
    say("usage: nork-fields-paste-probe <transcript> <task id>");
    return 2;
  }
  nork::App app;
  app.launch();
  app.window()->move(0, 0);
  if (!QTest::qWaitForWindowExposed(app.window(), 20000)) {
    say("no window");
    return 1;
  }
  say("launched");

  QHash<QString, QWidget*> fields;
  QFile input;
  input.open(stdin, QIODevice::ReadOnly | QIODevice::Unbuffered);
  QSocketNotifier lines(0, QSocketNotifier::Read);
  QObject::connect(&lines, &QSocketNotifier::activated, [&] {
    // One line at a time: the test waits for each answer before the next.
    {
      const QByteArray line = input.readLine();
      if (line.isEmpty() && input.atEnd()) QApplication::quit();
      const QStringList words = QString::fromUtf8(line).trimmed().split(' ');
      if (words.size() < 2) return;
      const QString& field = words[1];
      if (words[0] == "open") {
        QWidget* edit = reach(app, field, args[1], args[2]);
        if (!edit) {
          for (auto* w : app.window()->findChildren<QWidget*>())
            if (QByteArray(w->metaObject()->className()).contains("Notes") || w->inherits("QPlainTextEdit"))
              std::fprintf(stderr, "%s %s visible %d\n", w->metaObject()->className(),
                           qPrintable(w->objectName()), int(w->isVisible()));
          say("no field " + field);
          return;
        }
        fields[field] = edit;
        // As a user's click into it does: the live panel takes the keyboard only then.
        QTest::mouseClick(surface(edit), Qt::LeftButton, {}, QPoint(4, 4));
        edit->window()->activateWindow();
        edit->setFocus(Qt::MouseFocusReason);
        const bool focused = QTest::qWaitFor([&] { return QApplication::focusWidget() == edit; }, 5000);
        toEnd(edit);
        say("open " + field + (focused ? " 1 " : " 0 ") + oneLine(textOf(edit)));
      } else if (words[0] == "paste" && words.size() == 3) {
        QWidget* edit = fields.value(field);
        if (!edit) {
          say("not open " + field);
          return;
        }
        toEnd(edit);
        QWidget* to = QApplication::focusWidget() == edit ? QApplication::focusWidget() : edit;
        if (words[2] == "keys")
          QTest::keyClick(to, Qt::Key_V, Qt::ControlModifier);
        else if (words[2] == "insert")
          QTest::keyClick(to, Qt::Key_Insert, Qt::ShiftModifier);
        else
          QTest::mouseClick(surface(edit), Qt::MiddleButton, {},
                            surface(edit)->rect().bottomRight() - QPoint(2, 2));
        say("text " + field + " " + oneLine(textOf(edit)));
      }
    }
  });
  return QApplication::exec();
}
