#include "recorder/recorder_seams.h"

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QWidget>

#include "platform/app_badge.h"
#include "platform/free_disk.h"
#include "platform/power.h"
#include "platform/sounds.h"
#include "platform/window_hints.h"

namespace nork {

RecorderSeams realRecorderSeams() {
  RecorderSeams s;
  s.now = [] { return QDateTime::currentDateTime(); };
  s.newWriter = &makeMicChunkWriter;
  s.newSystemAudio = &makeSystemAudio;
  s.askMic = &askMicAccess;
  s.freeBytes = &freeBytes;
  s.play = &playSound;
  s.badge = [](const QString& text) { AppBadge::instance().set(text); };
  s.keepAwake = &keepAwake;
  s.watchWake = &watchWake;
  s.toFront = [] {
    // The main window, whether or not this program has the focus now: the stop
    // question often follows a hot key pressed in another program.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (auto* window = qobject_cast<QMainWindow*>(widget)) {
        if (window->isHidden()) window->show();
        bringToFront(window->windowHandle());
        return;
      }
    }
  };
  s.confirmStop = &askStopBox;
  return s;
}

bool askStopBox() {
  QMessageBox box;
  box.setIcon(QMessageBox::Question);
  box.setText(QStringLiteral("Точно зупинити запис?"));
  box.setInformativeText(QStringLiteral(
      "Після зупинки запис зведеться в один файл і піде на розшифровку. Для перерви є «Пауза»."));
  QPushButton* keep = box.addButton(QStringLiteral("Продовжити запис"), QMessageBox::RejectRole);
  QPushButton* stop = box.addButton(QStringLiteral("Зупинити"), QMessageBox::AcceptRole);
  box.setDefaultButton(keep);
  box.setWindowFlag(Qt::WindowStaysOnTopHint);
  // The question itself takes the focus once shown, wherever the focus was.
  QTimer::singleShot(0, &box, [&box] { bringToFront(box.windowHandle()); });
  box.exec();
  return box.clickedButton() == stop;
}

}  // namespace nork
