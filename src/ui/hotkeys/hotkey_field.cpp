/*
 * Records a new key for a named hot-key slot and shows the slot's present one. A click on the cap
 * runs start(), which gives up the slot's grab and puts an event filter on the whole application;
 * the first non-modifier key press then goes to keyPressed(), which either stores it or keeps the
 * old key, and ends recording through stop(). State lives in rec_, cur_ and warn_, and refresh()
 * turns it into what the widgets show, so a change to these fields needs a refresh() after it.
 * HotKeySettings stacks one such field per slot.
 */
#include "ui/hotkeys/hotkey_field.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "hotkeys/hotkey_registry.h"
#include "platform/global_hotkeys.h"
#include "ui/kit/colors.h"
#include "ui/kit/look.h"

namespace nork {

namespace {

// Compared with HotKey::code, so it is in that numbering and not a Qt::Key value.
constexpr int escapeCode = 53;

QFont capFont() {
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setPixelSize(12);
  font.setWeight(QFont::DemiBold);
  return font;
}

QColor accent() {
  return QApplication::palette().color(QPalette::Highlight);
}

// One letter or digit that types by itself: grabbing it alone takes it from typing.
bool plainCharacter(const QString& text) {
  // A single listed character matches, such as "5" or "я"; "F5" has two and fails, and ґ lies
  // outside the listed letters, so it draws no warning.
  static const QRegularExpression pattern(QStringLiteral("^[A-Za-zА-Яа-яІіЇїЄє0-9]$"));
  return pattern.match(text).hasMatch();
}

}  // namespace

// The key cap: a rounded frame with the key's label, tinted while recording.
class KeyCap : public QAbstractButton {
 public:
  explicit KeyCap(QWidget* parent) : QAbstractButton(parent) {
    setFont(capFont());
    setCursor(Qt::PointingHandCursor);
    setToolTip(QString::fromUtf8(hotKeyTexts::capTip));
  }

  void setRecording(bool on) {
    recording_ = on;
    update();
  }

  QSize sizeHint() const override {
    const QFontMetricsF metrics(font());
    // The extra 16 and 8 pixels are the margins paintEvent leaves around the text. A text 100 wide
    // asks for 116 and gets the minimum of 140; one 150 wide gets 166.
    return {std::max(140, int(std::ceil(metrics.horizontalAdvance(text()))) + 16),
            int(std::ceil(metrics.height())) + 8};
  }
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards, so the one-pixel outline falls on whole pixels and is not clipped at
    // the edge.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(frame, 6, 6);
    p.fillPath(shape, recording_ ? faded(accent(), 0.18) : faded(ink, 0.06));
    p.setPen(QPen(recording_ ? accent() : faded(ink, 0.15), 1));
    p.drawPath(shape);
    p.setPen(ink2);
    p.drawText(rect().adjusted(8, 4, -8, -4), Qt::AlignCenter, text());
  }

 private:
  bool recording_ = false;
};

HotKeyField::HotKeyField(const QString& name, QWidget* parent) : QWidget(parent), name_(name) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(3);

  // Null for an unknown name: the name then serves as the title, and refresh() hides the reset
  // button.
  const HotKeys::Slot* slot = HotKeys::slot(name);
  auto* title = plainLabel(slot ? slot->title : name, kitFont(12, QFont::DemiBold), ink2, this);
  title->setFixedWidth(150);
  cap_ = new KeyCap(this);
  reset_ = new QPushButton(QString::fromUtf8(hotKeyTexts::reset), this);
  reset_->setFont(kitFont(11));
  reset_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  auto* line = new QHBoxLayout;
  line->setSpacing(8);
  line->addWidget(title, 0, Qt::AlignVCenter);
  line->addWidget(cap_, 0, Qt::AlignVCenter);
  line->addWidget(reset_, 0, Qt::AlignVCenter);
  line->addStretch(1);
  column->addLayout(line);

  warnLabel_ = plainLabel(QString(), kitFont(11), orange, this);
  warnLabel_->setWordWrap(true);
  column->addWidget(warnLabel_);

  connect(cap_, &QAbstractButton::clicked, this, [this] {
    if (rec_)
      stop(true);
    else
      start();
  });
  connect(reset_, &QPushButton::clicked, this, [this] { resetToDefault(); });
  cur_ = HotKeys::label(name_);
  refresh();
}

HotKeyField::~HotKeyField() {
  if (monitoring_) qApp->removeEventFilter(this);
}

QString HotKeyField::capText() const {
  return cap_->text();
}

QAbstractButton* HotKeyField::cap() const {
  return cap_;
}

void HotKeyField::start() {
  rec_ = true;
  warn_.clear();
  HotKeys::unregister(name_);
  if (!monitoring_) {
    qApp->installEventFilter(this);
    monitoring_ = true;
  }
  refresh();
}

void HotKeyField::stop(bool reRegister) {
  if (monitoring_) {
    qApp->removeEventFilter(this);
    monitoring_ = false;
  }
  // hideEvent() calls stop(true) on every hide, so rec_ limits the new registration to a recording
  // that was really under way.
  if (rec_ && reRegister) HotKeys::registerSlot(name_);
  rec_ = false;
  refresh();
}

void HotKeyField::showEvent(QShowEvent* event) {
  cur_ = HotKeys::label(name_);
  refresh();
  QWidget::showEvent(event);
}

void HotKeyField::hideEvent(QHideEvent* event) {
  stop(true);
  QWidget::hideEvent(event);
}

bool HotKeyField::eventFilter(QObject* watched, QEvent* event) {
  if (!monitoring_) return QWidget::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::ShortcutOverride:
      // No shortcut of the program fires while a key is being recorded.
      event->accept();
      return true;
    case QEvent::KeyPress: {
      const auto& key = static_cast<const QKeyEvent&>(*event);
      // Modifiers alone are the start of a combination, not a key.
      if (!HotKeys::isModifierKey(key.key())) keyPressed(key);
      return true;
    }
    case QEvent::KeyRelease:
      return true;
    default:
      return QWidget::eventFilter(watched, event);
  }
}

void HotKeyField::keyPressed(const QKeyEvent& event) {
  const HotKey key = HotKeys::from(event);
  // Keypad and other flags are masked out. Escape with Ctrl held is not a cancel and goes on to
  // the check below.
  const Qt::KeyboardModifiers held =
      event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  if (key.code == escapeCode && held == Qt::NoModifier) {
    stop(true);
    return;
  }
  if (!HotKeys::storable(key)) {
    // Not "taken by another program": this key has no place among the
    // stored ones. The slot keeps its key.
    warn_ = QString::fromUtf8(hotKeyTexts::notAKey) + cur_;
    stop(true);
    return;
  }
  HotKeys::set(name_, key);
  cur_ = key.label;
  // Shift alone still counts as plain, as Shift+A types a letter: masking it out leaves 0, while
  // Ctrl leaves a bit set.
  const bool plain = (key.mods & ~hotKeyShift) == 0 && plainCharacter(HotKeys::baseText(event));
  warn_ = plain ? QString::fromUtf8(hotKeyTexts::plainWarning) : QString();
  // Comes last since its refresh() shows cur_ and warn_; false adds no registration after
  // HotKeys::set.
  stop(false);
}

void HotKeyField::resetToDefault() {
  HotKeys::set(name_, std::nullopt);
  cur_ = HotKeys::label(name_);
  warn_.clear();
  refresh();
}

void HotKeyField::refresh() {
  cap_->setText(rec_ ? QString::fromUtf8(hotKeyTexts::recording) : cur_);
  cap_->setRecording(rec_);
  cap_->updateGeometry();
  const HotKeys::Slot* slot = HotKeys::slot(name_);
  reset_->setVisible(slot && !(HotKeys::get(name_) == slot->def));
  // Taken before setText, because it compares with the old warning; a refresh with the same
  // warning does not resize the window again.
  const bool grows = !warn_.isEmpty() && warnLabel_->text() != warn_;
  warnLabel_->setText(warn_);
  warnLabel_->setVisible(!warn_.isEmpty());
  // A window sized once to its content does not follow the wrapped lines of
  // a new warning by itself: the lines below would cover it.
  if (grows) QTimer::singleShot(0, this, [this] { growWindowToFit(); });
}

void HotKeyField::growWindowToFit() {
  QWidget* top = window();
  if (!top || top == this || !top->layout()) return;
  // Settles pending layout changes first, or the height could be measured without the new warning.
  top->layout()->activate();
  const int needs = top->hasHeightForWidth() ? top->heightForWidth(top->width()) : top->sizeHint().height();
  // Grows only: a need of 320 in a window 300 tall resizes it to 320, one of 280 changes nothing.
  if (needs > top->height()) top->resize(top->width(), needs);
}

HotKeySettings::HotKeySettings(QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  for (const QString& name : HotKeys::slotNames()) column->addWidget(new HotKeyField(name, this));
  auto* hint = plainLabel(QString::fromUtf8(hotKeyTexts::instruction), kitFont(11), muted, this);
  hint->setWordWrap(true);
  column->addWidget(hint);
}

}  // namespace nork
