/*
 * Builds the main window's menu bar and binds each entry to a shortcut. The first menu runs the
 * callbacks the caller hands in, while the others find their target only when triggered. An edit
 * entry calls a method by name on the widget focused at that moment, and a window entry takes the
 * active window or else the main one.
 */
#include "app/menus.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMetaObject>

namespace nork {

namespace {

// Edit commands go to whatever has the keyboard focus, if it knows the command.
void toFocus(const char* slot) {
  QWidget* target = QApplication::focusWidget();
  if (!target) return;
  // indexOfMethod wants the full signature, so "undo" becomes "undo()", while invokeMethod takes
  // the bare name. A focused widget without that method is left alone.
  const QByteArray signature = QByteArray(slot) + "()";
  if (target->metaObject()->indexOfMethod(signature.constData()) < 0) return;
  QMetaObject::invokeMethod(target, slot);
}

// Window commands act on the window the user works in.
QWidget* activeWindow(QMainWindow* fallback) {
  QWidget* w = QApplication::activeWindow();
  return w ? w : fallback;
}

// The action keeps its own copy of `act` and calls it unchecked, so `act` must not be empty. The
// default context fires only while the menu's window is active; Qt::ApplicationShortcut also fires
// from the application's other windows.
QAction* item(QMenu* menu, const QString& title, const QKeySequence& keys, std::function<void()> act,
              Qt::ShortcutContext context = Qt::WindowShortcut) {
  QAction* action = menu->addAction(title);
  action->setShortcut(keys);
  action->setShortcutContext(context);
  QObject::connect(action, &QAction::triggered, action, [act = std::move(act)] { act(); });
  return action;
}

}  // namespace

void installMenu(QMainWindow* window, const MenuActions& actions) {
  QMenuBar* bar = window->menuBar();
  bar->clear();

  QMenu* app = bar->addMenu(QStringLiteral("Nork"));
  item(app, QStringLiteral("Сховати Nork"), QKeySequence(Qt::CTRL | Qt::Key_H), actions.hide,
       Qt::ApplicationShortcut);
  app->addSeparator();
  QAction* quit = item(app, QStringLiteral("Вийти з Nork"), QKeySequence(Qt::CTRL | Qt::Key_Q), actions.quit,
                       Qt::ApplicationShortcut);
  // Keeps Qt from choosing a role by the entry's text, which on macOS can move it to another menu.
  quit->setMenuRole(QAction::NoRole);

  QMenu* edit = bar->addMenu(QStringLiteral("Правка"));
  item(edit, QStringLiteral("Скасувати"), QKeySequence(Qt::CTRL | Qt::Key_Z), [] { toFocus("undo"); });
  item(edit, QStringLiteral("Повторити"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z),
       [] { toFocus("redo"); });
  edit->addSeparator();
  item(edit, QStringLiteral("Вирізати"), QKeySequence(Qt::CTRL | Qt::Key_X), [] { toFocus("cut"); });
  item(edit, QStringLiteral("Копіювати"), QKeySequence(Qt::CTRL | Qt::Key_C), [] { toFocus("copy"); });
  item(edit, QStringLiteral("Вставити"), QKeySequence(Qt::CTRL | Qt::Key_V), [] { toFocus("paste"); });
  item(edit, QStringLiteral("Вибрати все"), QKeySequence(Qt::CTRL | Qt::Key_A), [] { toFocus("selectAll"); });

  QMenu* windows = bar->addMenu(QStringLiteral("Вікно"));
  item(
      windows, QStringLiteral("Згорнути"), QKeySequence(Qt::CTRL | Qt::Key_M),
      [window] { activeWindow(window)->showMinimized(); }, Qt::ApplicationShortcut);
  item(
      windows, QStringLiteral("Закрити"), QKeySequence(Qt::CTRL | Qt::Key_W),
      [window] { activeWindow(window)->close(); }, Qt::ApplicationShortcut);
}

}  // namespace nork
