/*
 * Builds a tour step's card entirely in the constructor: it reads the step, creates the labels,
 * key caps, progress marks and buttons, and lays them out at the end. No pointer to them is kept,
 * so another step needs a new card. Clicks are passed on as signals, and the card itself neither
 * moves the tour nor closes.
 */
#include "ui/bar/tour_card.h"

#include <QLabel>
#include <QPainter>

#include "ui/bar/bar_palette.h"
#include "ui/kit/boxes.h"
#include "ui/kit/look.h"

namespace nork {

namespace {

// A plain filled shape of a fixed size: the icon's tile and the progress marks.
class Swatch final : public QWidget {
 public:
  // Takes no parent; the layout it is added to gives it one. With an empty symbol just the shape
  // is drawn.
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
    // The source rectangle is in the pixmap's own pixels, the target in logical ones: at a ratio
    // of 2, 32 by 32 pixels are drawn into 16 by 16, which keeps the icon sharp.
    p.drawPixmap(at, symbolPixmap(symbol_, 16, Qt::white, dpr), QRectF(0, 0, 16 * dpr, 16 * dpr));
  }

 private:
  QColor fill_;
  double radius_;
  QString symbol_;
};

// One key the step names, as a cap.
BarChip* keyCap(const QString& key) {
  auto* cap = new BarChip(key, kitFont(12, QFont::Bold), Qt::white);
  cap->setObjectName(QStringLiteral("tourKey"));
  cap->setPadding(QMargins(9, 4, 9, 4));
  cap->setFill(BP::chipGround(), 7);
  cap->setBorder(BP::accent(0.7), 1);
  // The cap is there to be read, so it is disabled and takes no clicks.
  cap->setEnabled(false);
  return cap;
}

}  // namespace

TourCard::TourCard(const TourStep& step, int n, int count, QWidget* parent)
    : BarCard(BP::cardGround(), BP::accent(0.55), 1.2, 16, parent) {
  // n counts from 0: of 3 steps the last has n = 2, while the caption says 3.
  const bool last = n >= count - 1;
  setObjectName(QStringLiteral("tourView"));
  setFixedWidth(330);

  QLabel* caption = plainLabel(QStringLiteral("Навчання · %1 з %2").arg(n + 1).arg(count),
                               kitFont(10.5, QFont::DemiBold), BP::white(0.55), this);
  QLabel* title = plainLabel(step.title, kitFont(15, QFont::Bold), Qt::white, this);
  title->setObjectName(QStringLiteral("tourTitle"));
  QLabel* text = plainLabel(step.text, kitFont(13), BP::white(0.9), this);
  text->setWordWrap(true);

  // The caps and the progress marks sit centred between two stretches.
  QHBoxLayout* keys = nullptr;
  // For a step without keys the pointer stays null and goes into the column like that, as
  // backButton does into its row on the first step.
  if (!step.keys.isEmpty()) {
    keys = row({Stretch{}}, 6);
    for (const QString& k : step.keys) keys->addWidget(keyCap(k));
    keys->addStretch(1);
  }
  QHBoxLayout* progress = row({Stretch{}}, 4);
  // The current step is a 16 by 6 pill, the others are dots: a radius of 3 on 6 by 6 makes a full
  // circle.
  for (int i = 0; i < count; ++i)
    progress->addWidget(i == n ? new Swatch(QSize(16, 6), BP::accent(), 3)
                               : new Swatch(QSize(6, 6), BP::white(0.18), 3));
  progress->addStretch(1);

  auto* skip = new BarChip(last ? QString() : QStringLiteral("Пропустити"), kitFont(12, QFont::DemiBold),
                           BP::white(0.6));
  skip->setObjectName(QStringLiteral("tourSkip"));
  // There is nothing left to skip at the last step. The chip is hidden explicitly, so showing the
  // card does not bring it back.
  if (last) {
    skip->setEnabled(false);
    skip->setVisible(false);
  }
  connect(skip, &QAbstractButton::clicked, this, &TourCard::skipped);
  BarChip* backButton = nullptr;
  if (n >= 1) {
    backButton = new BarChip(QStringLiteral("Назад"), kitFont(12.5, QFont::Bold), Qt::white);
    backButton->setObjectName(QStringLiteral("tourBack"));
    backButton->setPadding(QMargins(14, 7, 14, 7));
    backButton->setFill(BP::white(0.1), 8);
    connect(backButton, &QAbstractButton::clicked, this, &TourCard::back);
  }
  auto* nextButton = new BarChip(last ? QStringLiteral("Готово") : QStringLiteral("Далі"),
                                 kitFont(12.5, QFont::Bold), Qt::white);
  nextButton->setObjectName(QStringLiteral("tourNext"));
  nextButton->setPadding(QMargins(18, 7, 18, 7));
  nextButton->setFill(BP::accent(), 8);
  connect(nextButton, &QAbstractButton::clicked, this, &TourCard::next);

  column(this,
         {row({new Swatch(QSize(34, 34), BP::accent(), 10, step.icon), {column({caption, title}, 1), 1}}, 10),
          text, keys, Space{2}, progress, row({skip, Space{12}, Stretch{}, backButton, nextButton}, 8)},
         10, {16, 16, 16, 16});
  // Gives the card its size before it is shown, so the owner can position it straight away.
  adjustSize();
}

}  // namespace nork
