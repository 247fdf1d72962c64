#include "recorder/recorder_seams.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QWidget>

#include "platform/app_badge.h"
#include "platform/free_disk.h"
#include "platform/power.h"
#include "platform/sounds.h"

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
    if (QWidget* window = QApplication::activeWindow()) {
      window->raise();
      window->activateWindow();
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
  box.exec();
  return box.clickedButton() == stop;
}

}  // namespace nork
