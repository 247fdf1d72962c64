/*
 * Splits the button into a face that only draws what it is given and a RecordButton that reads the
 * recorder. Recorder changes and timer ticks all lead to refresh, which sets the face, starts or
 * stops the ticking and shows the error. A press only calls the recorder's toggle; the look
 * follows when the recorder reports a change.
 */
#include "ui/window/record_button.h"

#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include "recorder/recorder.h"
#include "ui/kit/colors.h"
#include "ui/kit/hover.h"
#include "ui/kit/look.h"
#include "ui/kit/shapes.h"
#include "ui/kit/surfaces.h"

namespace nork {

namespace {

QFont faceFont() {
  return kitFont(14, QFont::DemiBold);
}

// Draws `text` from `at` with every digit in a cell of the widest digit, so the
// running time does not jitter.
void drawFigures(QPainter& p, QPointF at, const QString& text) {
  const QFontMetricsF fm(p.font());
  double cell = 0;
  for (QChar d = u'0'; d <= u'9'; d = QChar(d.unicode() + 1)) cell = std::max(cell, fm.horizontalAdvance(d));
  for (const QChar c : text) {
    const double w = fm.horizontalAdvance(c);
    if (c.isDigit()) {
      // A narrower digit is centred in its cell: 5 wide in a cell of 9, it starts 2 further right.
      // Other characters keep their own width.
      p.drawText(QPointF(at.x() + (cell - w) / 2, at.y()), QString(c));
      at.rx() += cell;
    } else {
      p.drawText(at, QString(c));
      at.rx() += w;
    }
  }
}

}  // namespace

QString recordTime(double elapsed, bool paused) {
  // The fraction is cut off, and a negative time, as after a clock set back, shows as zero.
  const qint64 s = std::max<qint64>(0, qint64(elapsed));
  const qint64 h = s / 3600;
  // For 3725 seconds h is 1, m is 62 - 60 = 2 and the rest is 5, giving "1:02:05".
  const qint64 m = s / 60 - 60 * h;
  return QString::asprintf(paused ? "Пауза  %lld:%02lld:%02lld" : "Стоп  %lld:%02lld:%02lld", h, m, s % 60);
}

QString recordKeyHint() {
  return QStringLiteral("Alt+Super+.");
}

RecordFace::RecordFace(QWidget* parent) : QAbstractButton(parent) {
  setText(QStringLiteral("Записати"));
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  lift(this, 1, 6);
  hoverGlow(this);
}

void RecordFace::set(bool recording, const QString& text) {
  // A refresh that changes neither state nor text causes no repaint.
  if (recording == recording_ && text == this->text()) return;
  recording_ = recording;
  setText(text);
  // setText does nothing for an equal text, so a change of state alone needs this repaint.
  update();
}

QSize RecordFace::sizeHint() const {
  const QFontMetrics fm(faceFont());
  // Left margin, mark, gap, text, gap, hint and right margin: the same distances paintEvent uses,
  // so the two must change together.
  return {12 + 11 + 8 + fm.horizontalAdvance(text()) + 8 + fm.horizontalAdvance(recordKeyHint()) + 12,
          10 + fm.height() + 10};
}

QSize RecordFace::minimumSizeHint() const {
  // The hint may shrink or go; the dot and the word stay.
  return {12 + 11 + 8 + QFontMetrics(faceFont()).horizontalAdvance(text()) + 12, sizeHint().height()};
}

void RecordFace::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box(rect());
  const QPainterPath shape = continuousRect(box, 6);
  p.fillPath(shape, recording_ ? alarm : faded(Qt::white, 0.7));
  innerStroke(p, box, 6, faded(navy, 0.08), 1);

  const double mid = box.center().y();
  const QRectF mark(12, mid - 5.5, 11, 11);
  p.setPen(Qt::NoPen);
  if (recording_) {
    p.setBrush(Qt::white);
    p.drawPath(continuousRect(mark, 2));
  } else {
    p.setBrush(alarm);
    p.drawEllipse(mark);
  }
  p.setFont(faceFont());
  const QFontMetricsF fm(p.font());
  // Centres the text's full height on the middle: with ascent 14 and descent 4 the baseline lies 5
  // below it, and the text reaches 9 to either side.
  const double baseline = mid + (fm.ascent() - fm.descent()) / 2;
  p.setPen(recording_ ? QColor(Qt::white) : ink);
  drawFigures(p, QPointF(mark.right() + 8, baseline), text());
  if (!recording_) {
    // The Linux key names are longer than the symbols they stand for: the
    // hint steps down in size to fit the face, and gives way when even 10 does not.
    const double room = box.width() - 12 - (mark.right() + 8 + fm.horizontalAdvance(text()) + 8);
    // On a face 200 wide with a word 60 wide, the room is 200 - 12 - (23 + 8 + 60 + 8) = 89. The
    // first size whose hint fits is drawn, right-aligned on the word's baseline.
    for (double size = 14; size >= 10; size -= 1) {
      const QFont font = kitFont(size, QFont::DemiBold);
      const double w = QFontMetricsF(font).horizontalAdvance(recordKeyHint());
      if (w > room) continue;
      p.setFont(font);
      p.setPen(faded(ink, 0.55));
      p.drawText(QPointF(box.right() - 12 - w, baseline), recordKeyHint());
      break;
    }
  }
}

RecordButton::RecordButton(Recorder& r, QWidget* parent) : QWidget(parent), r_(r) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  face_ = new RecordFace(this);
  connect(face_, &QAbstractButton::clicked, this, [this] { r_.toggle(); });
  column->addWidget(face_);
  error_ = plainLabel(QString(), kitFont(12), alarm, this);
  error_->setWordWrap(true);
  error_->hide();
  column->addWidget(error_);

  tick_ = new QTimer(this);
  tick_->setInterval(1000);
  connect(tick_, &QTimer::timeout, this, &RecordButton::refresh);
  // The elapsed time is not among the observed fields, so the running seconds come from the timer.
  observe(&r_, {RecorderField::started, RecorderField::paused, RecorderField::error}, this,
          [this] { refresh(); });
  // Shows the recorder's present state at once, since a recording may already be running.
  refresh();
}

QString RecordButton::faceText() const {
  if (!r_.started()) return QStringLiteral("Записати");
  return recordTime(r_.elapsed(clock()), r_.paused().has_value());
}

void RecordButton::refresh() {
  const bool recording = r_.started().has_value();
  face_->set(recording, faceText());
  if (recording && !tick_->isActive()) {
    // The ticks fall on the recording's whole seconds.
    const qint64 into = r_.started()->msecsTo(clock()) % 1000;
    // Started right away so that isActive holds during the wait below; otherwise another refresh
    // in that time would arm a second single shot.
    tick_->start();
    // At 12.3 seconds into the recording the wait is 1000 - 300 = 700 ms, and restarting the
    // interval then puts the next ticks at 14, 15 and so on. The clamp keeps the wait between 1
    // and 1000 ms even if the start lies in the future.
    QTimer::singleShot(int(1000 - std::clamp<qint64>(into, 0, 999)), tick_, [this] {
      // A recording that ended during the wait has stopped the timer, and it must stay stopped.
      if (tick_->isActive()) tick_->start();
      refresh();
    });
  }
  if (!recording) tick_->stop();
  // The error is shown whether or not a recording runs, and an empty one hides the label so that
  // it takes no space.
  error_->setText(r_.error());
  error_->setVisible(!r_.error().isEmpty());
}

}  // namespace nork
