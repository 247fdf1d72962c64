/*
 * Shows short messages in a single frameless window that takes neither input nor focus.
 * showToast() reuses the window while it exists, and a timer closes it, which also deletes it; the
 * QPointer then turns null and the next call makes a new one.
 */
#include "ui/kit/toast.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>

namespace nork {

namespace {

class ToastWindow final : public QWidget {
 public:
  ToastWindow()
      : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                             Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus) {
    setObjectName(QStringLiteral("toast"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose);
    text_ = new QLabel(this);
    text_->setTextFormat(Qt::PlainText);
    text_->setStyleSheet(
        QStringLiteral("QLabel { background: rgba(30, 30, 32, 230); color: white; border-radius: 12px; "
                       "padding: 10px 16px; }"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(text_);
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, this, &QWidget::close);
  }

  void display(const QString& text, double seconds) {
    text_->setText(text);
    // The size must follow the new text before the position is worked out from it.
    adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      const QRect area = screen->availableGeometry();
      move(area.center().x() - width() / 2, area.bottom() - height() - 48);
    }
    QWidget::show();
    // Starting a running timer restarts it, so a replacing text gets its full time. Negative
    // seconds become 0.
    timer_.start(std::max(0, int(seconds * 1000)));
  }

 private:
  QLabel* text_;
  QTimer timer_;
};

QPointer<ToastWindow> current;

}  // namespace

void showToast(const QString& text, double seconds) {
  if (!current) current = new ToastWindow;
  current->display(text, seconds);
}

QWidget* shownToast() {
  // A closed window may live on until its deferred deletion, so existence alone is not enough.
  return current && current->isVisible() ? current.data() : nullptr;
}

}  // namespace nork
