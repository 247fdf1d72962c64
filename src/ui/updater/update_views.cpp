/*
 * Shows the state of one Updater in two widgets, a settings row and a pill. Each keeps a reference
 * to it, so the Updater must outlive them, and each runs refresh() on Updater::changed, deriving
 * texts and visibility from busy(), available() and latest(). Clicks call update(), check() or
 * cancel() and leave the look to refresh(). The only progress state held here is the row's
 * checking_, which covers a check started by its own button.
 */
#include "ui/updater/update_views.h"

#include <QCoro/QCoroTask>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/dialogs.h"
#include "ui/kit/colors.h"
#include "ui/kit/look.h"
#include "ui/kit/small_spinner.h"
#include "updater/updater.h"
#include "updater/version.h"

namespace nork {

namespace {

// The offer's blue, on the pill and the row's update button.
const QColor offerBlue = QColor::fromRgbF(0.16f, 0.47f, 0.96f);

constexpr int pillSymbol = 14;
constexpr int pillGap = 6;
constexpr int pillPadding = 7;
constexpr int pillSide = 10;
constexpr double pillRadius = 8;

QPushButton* smallButton(const QString& text, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setFont(kitFont(11));
  button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  return button;
}

}  // namespace

UpdateRow::UpdateRow(std::function<bool()> recording, Updater& u, QWidget* parent)
    : QWidget(parent), u_(u), recording_(std::move(recording)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  version_ = plainLabel(QStringLiteral("Версія ") + norkVersion, kitFont(12, QFont::DemiBold), ink2, this);
  row->addWidget(version_, 0, Qt::AlignVCenter);
  // Takes the spare width: the version stays at the left, and the progress line or the visible
  // button at the right.
  row->addSpacerItem(new QSpacerItem(6, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));

  progress_ = busyLine(QString(), kitFont(11), muted, 8, this, QColor(), &step_);
  row->addWidget(progress_, 0, Qt::AlignVCenter);

  update_ = smallButton(QString(), this);
  update_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; "
                                        "border-radius: 5px; padding: 3px 10px; }")
                             .arg(cssColor(offerBlue)));
  // Recording is asked about at the click, so the answer is current; an empty function counts as
  // no recording.
  connect(update_, &QPushButton::clicked, this, [this] { u_.update(recording_ && recording_()); });
  row->addWidget(update_, 0, Qt::AlignVCenter);

  check_ = smallButton(QString(), this);
  connect(check_, &QPushButton::clicked, this, [this] { runCheck(); });
  row->addWidget(check_, 0, Qt::AlignVCenter);

  connect(&u_, &Updater::changed, this, [this] { refresh(); });
  refresh();
}

// Shows exactly one of three: the progress line while busy() has a step, else the update button if
// a version is available, else the check button.
void UpdateRow::refresh() {
  const bool installing = !u_.busy().isEmpty();
  const bool offer = !installing && u_.available();
  progress_->setVisible(installing);
  step_->setText(u_.busy());
  update_->setVisible(offer);
  update_->setText(QStringLiteral("⬆ Оновити до ") + u_.latest());
  check_->setVisible(!installing && !offer);
  check_->setText(checking_ ? QStringLiteral("Перевіряю…") : QStringLiteral("Перевірити оновлення"));
  check_->setEnabled(!checking_);
}

// checking_ is set and shown before the check starts, so the disabled button can't start a second
// one. The callback is bound to this and is dropped if the row is destroyed first.
void UpdateRow::runCheck() {
  checking_ = true;
  refresh();
  QCoro::connect(u_.check(), this, [this](bool ok) {
    checking_ = false;
    refresh();
    // Read after this check ended: a periodic one may have finished meanwhile.
    if (!ok)
      flash(QStringLiteral("Хаб не відповів"), 3);
    else if (u_.available())
      flash(QStringLiteral("Є нова версія ") + u_.latest(), 3);
    else
      flash(QStringLiteral("У вас остання версія"), 3);
  });
}

UpdatePillButton::UpdatePillButton(QWidget* parent) : QAbstractButton(parent) {
  setFont(kitFont(12, QFont::DemiBold));
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// With text 100 wide and a font 15 high: 10 * 2 + 14 + 6 + 100 = 140 wide, and 15 + 7 * 2 = 29
// high.
QSize UpdatePillButton::sizeHint() const {
  const QFontMetrics metrics(font());
  const int line = std::max(metrics.height(), pillSymbol);
  return {pillSide * 2 + pillSymbol + pillGap + metrics.horizontalAdvance(text()), line + pillPadding * 2};
}

// Room for the symbol and the side margins only, 34 wide, so a narrow layout may shrink the pill
// and paintEvent elides the text.
QSize UpdatePillButton::minimumSizeHint() const {
  return {pillSide * 2 + pillSymbol, sizeHint().height()};
}

void UpdatePillButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()), pillRadius, pillRadius);
  p.fillPath(shape, offerBlue);

  // Symbol and text as one group, centred in the full width.
  const QFontMetrics metrics(font());
  // What is left for text: 160 at a width of 200, but -6 at the minimum of 34, hence the max with
  // 0 below.
  const int room = width() - pillSide * 2 - pillSymbol - pillGap;
  const QString line = metrics.elidedText(text(), Qt::ElideRight, std::max(0, room));
  const int group = pillSymbol + pillGap + metrics.horizontalAdvance(line);
  // At a width of 200, text 80 wide makes a group of 100 that starts at 50; the start never falls
  // below pillSide.
  const int left = std::max(pillSide, (width() - group) / 2);
  const QPixmap icon =
      symbolPixmap(QStringLiteral("arrow.down.circle.fill"), pillSymbol, Qt::white, devicePixelRatioF());
  p.drawPixmap(QRect(left, (height() - pillSymbol) / 2, pillSymbol, pillSymbol), icon);
  p.setPen(Qt::white);
  p.setFont(font());
  p.drawText(QRect(left + pillSymbol + pillGap, 0, width() - left - pillSymbol - pillGap, height()),
             Qt::AlignLeft | Qt::AlignVCenter, line);
}

UpdatePill::UpdatePill(std::function<bool()> recording, Updater& u, QWidget* parent)
    : QWidget(parent), u_(u), recording_(std::move(recording)) {
  auto* box = new QVBoxLayout(this);
  box->setContentsMargins(0, 4, 0, 4);
  box->setSpacing(0);
  button_ = new UpdatePillButton(this);
  box->addWidget(button_);
  // While the package comes, a click calls the download off.
  connect(button_, &QAbstractButton::clicked, this, [this] {
    if (u_.downloading())
      u_.cancel();
    else
      u_.update(recording_ && recording_());
  });
  connect(&u_, &Updater::changed, this, [this] { refresh(); });
  refresh();
}

void UpdatePill::refresh() {
  // Absent, taking no room, until a newer version is known; the pill itself
  // stays in its place so no window of its own ever shows.
  const bool offer = u_.available();
  layout()->setContentsMargins(0, offer ? 4 : 0, 0, offer ? 4 : 0);
  button_->setVisible(offer);
  const QString step = u_.busy();
  button_->setText(step.isEmpty() ? QStringLiteral("Оновити Nork до ") + u_.latest() : step);
  // During a step the button works only while downloading, when a click means cancel; in the other
  // steps it shows the step's text and takes no clicks.
  button_->setEnabled(step.isEmpty() || u_.downloading());
  button_->setToolTip(u_.downloading() ? QStringLiteral("Натисніть, щоб скасувати завантаження") : QString());
  button_->updateGeometry();
  button_->update();
}

}  // namespace nork
