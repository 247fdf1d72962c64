#include "quicktask/hub_return.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include "core/log.h"

namespace nork {

namespace {

// Often enough that the page comes soon after the hub, seldom enough to cost
// nothing while the hub stays away.
constexpr int pauseMs = 3000;
// A hub that takes this long to send headers is not back yet.
constexpr int askLimitMs = 5000;

}  // namespace

HubReturn::HubReturn(QObject* parent) : QObject(parent), next_(new QTimer(this)) {
  next_->setSingleShot(true);
  next_->setInterval(pauseMs);
  connect(next_, &QTimer::timeout, this, &HubReturn::ask);
}

void HubReturn::watch(const QUrl& page) {
  page_ = page;
  if (watching_) return;
  watching_ = true;
  ask();
}

void HubReturn::stop() {
  watching_ = false;
  next_->stop();
  if (QNetworkReply* reply = std::exchange(asking_, nullptr)) {
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
  }
}

void HubReturn::ask() {
  if (!watching_ || asking_) return;
  QNetworkRequest request(page_);
  request.setTransferTimeout(askLimitMs);
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
  request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
  asking_ = network_.head(request);
  connect(asking_, &QNetworkReply::finished, this, [this, reply = asking_] {
    asking_ = nullptr;
    reply->deleteLater();
    // Any status is an answer: the hub is there, the page will say the rest.
    if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) {
      watching_ = false;
      Q_EMIT back();
      return;
    }
    qCDebug(lcHub) << "quick task: the hub is still away:" << reply->errorString();
    if (watching_) next_->start();
  });
}

}  // namespace nork
