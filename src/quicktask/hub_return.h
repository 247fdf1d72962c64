#pragma once

// Waits for the hub to answer again while the quick task panel shows that it
// cannot be reached: the hub's page address is asked for its headers every
// few seconds, and the first answer of any status is told once.

#include <QNetworkAccessManager>
#include <QObject>
#include <QUrl>

QT_BEGIN_NAMESPACE
class QNetworkReply;
class QTimer;
QT_END_NAMESPACE

namespace nork {

class HubReturn : public QObject {
  Q_OBJECT

 public:
  explicit HubReturn(QObject* parent = nullptr);

  // Starts asking `page` (at once, then every few seconds) until it answers
  // or stop(); a watch already running asks the new address from now on.
  void watch(const QUrl& page);
  void stop();
  bool watching() const { return watching_; }

 Q_SIGNALS:
  // The hub answered; the watch has stopped.
  void back();

 private:
  void ask();

  QNetworkAccessManager network_;
  QTimer* next_;
  QNetworkReply* asking_ = nullptr;
  QUrl page_;
  bool watching_ = false;
};

}  // namespace nork
