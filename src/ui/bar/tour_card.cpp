#include "ui/bar/tour_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "ui/bar/bar_palette.h"
#include "ui/kit/look.h"

namespace nork {

namespace {

// A plain filled shape of a fixed size: the icon's tile and the progress marks.
class Swatch final : public QWidget {
 public:
  Swatch(QSize size, QColor fill, double radius, QString symbol = {})
      : fill_(fill), radius_(radius), symbol_(std::move(symbol)) {
    setFixedSize(size);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fill_);
    p.drawRoundedRect(QRectF(rect()), radius_, radius_);
    if (symbol_.isEmpty()) return;
    const double dpr = devicePixelRatioF();
    const QRectF at(width() / 2.0 - 8, height() / 2.0 - 8, 16, 16);
    p.drawPixmap(at, symbolPixmap(symbol_, 16, Qt::white, dpr), QRectF(0, 0, 16 * dpr, 16 * dpr));
  }

 private:
  QColor fill_;
  double radius_;
  QString symbol_;
};

}  // namespace

TourCard::TourCard(const TourStep& step, int n, int count, QWidget* parent)
    : BarCard(BP::cardGround(), BP::accent(0.55), 1.2, 16, parent) {
  const bool last = n >= count - 1;
  setObjectName(QStringLiteral("tourView"));
  setFixedWidth(330);
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(16, 16, 16, 16);
  v->setSpacing(10);

  auto* head = new QHBoxLayout;
  head->setSpacing(10);
  head->addWidget(new Swatch(QSize(34, 34), BP::accent(), 10, step.icon));
  auto* titles = new QVBoxLayout;
  titles->setSpacing(1);
  titles->addWidget(plainLabel(QStringLiteral("Навчання · %1 з %2").arg(n + 1).arg(count),
                               kitFont(10.5, QFont::DemiBold), BP::white(0.55), this));
  QLabel* title = plainLabel(step.title, kitFont(15, QFont::Bold), Qt::white, this);
  title->setObjectName(QStringLiteral("tourTitle"));
  titles->addWidget(title);
  head->addLayout(titles, 1);
  v->addLayout(head);

  QLabel* text = plainLabel(step.text, kitFont(13), BP::white(0.9), this);
  text->setWordWrap(true);
  v->addWidget(text);

  if (!step.keys.isEmpty()) {
    auto* keys = new QHBoxLayout;
    keys->setSpacing(6);
    keys->addStretch(1);
    for (const QString& k : step.keys) {
      auto* cap = new BarChip(k, kitFont(12, QFont::Bold), Qt::white);
      cap->setObjectName(QStringLiteral("tourKey"));
      cap->setPadding(QMargins(9, 4, 9, 4));
      cap->setFill(BP::chipGround(), 7);
      cap->setBorder(BP::accent(0.7), 1);
      cap->setEnabled(false);
      keys->addWidget(cap);
    }
    keys->addStretch(1);
    v->addLayout(keys);
  }

  v->addSpacing(2);
  auto* progress = new QHBoxLayout;
  progress->setSpacing(4);
  progress->addStretch(1);
  for (int i = 0; i < count; ++i)
    progress->addWidget(i == n ? new Swatch(QSize(16, 6), BP::accent(), 3)
                               : new Swatch(QSize(6, 6), BP::white(0.18), 3));
  progress->addStretch(1);
  v->addLayout(progress);

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(8);
  auto* skip = new BarChip(last ? QString() : QStringLiteral("Пропустити"), kitFont(12, QFont::DemiBold),
                           BP::white(0.6));
  skip->setObjectName(QStringLiteral("tourSkip"));
  if (last) {
    skip->setEnabled(false);
    skip->setVisible(false);
  }
  connect(skip, &QAbstractButton::clicked, this, &TourCard::skipped);
  buttons->addWidget(skip);
  buttons->addSpacing(12);
  buttons->addStretch(1);
  if (n >= 1) {
    auto* backButton = new BarChip(QStringLiteral("Назад"), kitFont(12.5, QFont::Bold), Qt::white);
    backButton->setObjectName(QStringLiteral("tourBack"));
    backButton->setPadding(QMargins(14, 7, 14, 7));
    backButton->setFill(BP::white(0.1), 8);
    connect(backButton, &QAbstractButton::clicked, this, &TourCard::back);
    buttons->addWidget(backButton);
  }
  auto* nextButton = new BarChip(last ? QStringLiteral("Готово") : QStringLiteral("Далі"),
                                 kitFont(12.5, QFont::Bold), Qt::white);
  nextButton->setObjectName(QStringLiteral("tourNext"));
  nextButton->setPadding(QMargins(18, 7, 18, 7));
  nextButton->setFill(BP::accent(), 8);
  connect(nextButton, &QAbstractButton::clicked, this, &TourCard::next);
  buttons->addWidget(nextButton);
  v->addLayout(buttons);
  adjustSize();
}

}  // namespace nork
