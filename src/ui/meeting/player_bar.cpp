/*
 * Turns clicks and slider moves into calls on Player and shows whatever the player then reports.
 * The controls keep no playback state of their own: a handler calls toggle, seek or nextSpeed, and
 * the bar catches up when Player::changed runs refresh. The constructor builds the widgets before
 * its closing refresh, which uses them without null checks. GlyphButton draws the buttons from a
 * Look, so play turns into pause by a change of look, not of widget. The player is held by
 * reference and must outlive the bar.
 */
#include "ui/meeting/player_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "core/constants.h"
#include "core/globals.h"
#include "core/timecode.h"
#include "meeting/player.h"
#include "ui/kit/colors.h"
#include "ui/kit/hover.h"
#include "ui/kit/look.h"
#include "ui/kit/shapes.h"
#include "ui/kit/tip.h"

namespace nork {

// The action must hold a callable, since calling an empty std::function throws. The connection
// owns it and ends with the button.
GlyphButton::GlyphButton(const Look& look, std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent), look_(look) {
  setFixedSize(look_.frame);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::NoFocus);
  connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
}

// The frame is part of the look, so a look with another frame also resizes the button.
void GlyphButton::setLook(const Look& look) {
  look_ = look;
  setFixedSize(look_.frame);
  update();
}

// Paints the fill first, then either the text or the symbol over it. The default fill is fully
// transparent and is skipped.
void GlyphButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r(rect());
  if (look_.fill.alpha() > 0) p.fillPath(continuousRect(r, corner), look_.fill);
  if (look_.symbol.isEmpty()) {
    p.setFont(font());
    p.setPen(look_.color);
    p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, text());
    return;
  }
  // Half pixels are kept when centring: a 13 px symbol in a 28 px frame starts at 7.5.
  const int s = look_.symbolSize;
  const QPixmap glyph = symbolPixmap(look_.symbol, s, look_.color, devicePixelRatioF());
  p.drawPixmap(QPointF((width() - s) / 2.0, (height() - s) / 2.0), glyph);
}

namespace {

GlyphButton::Look playLook(bool playing) {
  return {
      playing ? QStringLiteral("pause.fill") : QStringLiteral("play.fill"), 13, Qt::white, navy, {32, 32}};
}

GlyphButton* iconButton(const QString& symbol, const QString& help, std::function<void()> action,
                        QWidget* parent) {
  auto* b = new GlyphButton({symbol, 13, navy}, std::move(action), parent);
  setTip(b, help);
  hoverFill(b);
  return b;
}

QLabel* clockText(QFont::Weight weight, const QColor& color, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setFont(kitFont(12, weight));
  label->setTextFormat(Qt::PlainText);
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, color);
  label->setPalette(pal);
  return label;
}

// The font's digits differ in width, so the label is as wide as the text
// written in zeros: the row does not shift as the time runs.
void setClock(QLabel* label, const QString& text) {
  // Player changes may come far more often than the shown text changes, so an equal text costs no
  // new layout.
  if (label->text() == text) return;
  QString widest = text;
  // "12:47" is measured as "00:00", so the width depends on the number of digits and not on which
  // digits they are.
  for (QChar& c : widest)
    if (c.isDigit()) c = '0';
  label->setMinimumWidth(label->fontMetrics().horizontalAdvance(widest) + 1);
  label->setText(text);
}

}  // namespace

// The exact comparisons work because 1.0 and 1.5 have exact binary forms. Any other speed is
// labelled "2×".
QString PlayerBar::speedLabel(double speed) {
  if (speed == 1.0) return QStringLiteral("1×");
  if (speed == 1.5) return QStringLiteral("1,5×");
  return QStringLiteral("2×");
}

PlayerBar::PlayerBar(Player& player, QWidget* parent) : QWidget(parent), p_(player) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 8, 16, 8);
  column->setSpacing(4);
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  column->addLayout(row);

  play_ = new GlyphButton(
      playLook(false), [this] { p_.toggle(); }, this);
  play_->setObjectName(QStringLiteral("play"));
  hoverGlow(play_);
  row->addWidget(play_);

  // The position is read from the player at the moment of the click, not from the slider or the
  // label.
  auto* back = iconButton(
      QStringLiteral("gobackward.15"), QStringLiteral("Назад на 15 секунд"),
      [this] { p_.seek(p_.time() - 15); }, this);
  back->setObjectName(QStringLiteral("back"));
  row->addWidget(back);
  auto* ahead = iconButton(
      QStringLiteral("goforward.15"), QStringLiteral("Вперед на 15 секунд"),
      [this] { p_.seek(p_.time() + 15); }, this);
  ahead->setObjectName(QStringLiteral("ahead"));
  row->addWidget(ahead);

  position_ = clockText(QFont::DemiBold, ink2, this);
  position_->setObjectName(QStringLiteral("position"));
  row->addWidget(position_);

  slider_ = new QSlider(Qt::Horizontal, this);
  slider_->setObjectName(QStringLiteral("slider"));
  slider_->setFocusPolicy(Qt::NoFocus);
  // Milliseconds: a whole-second slider would jump in visible steps.
  connect(slider_, &QSlider::valueChanged, this, [this](int ms) { p_.seek(ms / 1000.0); });
  row->addWidget(slider_, 1);

  length_ = clockText(QFont::Normal, muted, this);
  length_->setObjectName(QStringLiteral("length"));
  row->addWidget(length_);

  failure_ = clockText(QFont::Normal, alarm, this);
  failure_->setObjectName(QStringLiteral("failure"));
  // Replaces the 12 pt font that clockText has just set; only its colour and plain text format are
  // wanted here.
  failure_->setFont(kitFont(11));
  failure_->setWordWrap(true);
  failure_->hide();

  // An empty symbol makes paintEvent draw the text, which refresh fills in from the player's
  // speed.
  speed_ = new GlyphButton(
      {QString(), 12, navy, faded(navy, 0.08), {40, 26}}, [this] { p_.nextSpeed(); }, this);
  speed_->setObjectName(QStringLiteral("speed"));
  speed_->setFont(kitFont(12, QFont::DemiBold));
  speed_->setToolTip(QStringLiteral("Швидкість"));
  row->addWidget(speed_);

  // name_ is read when the button is clicked, so a name given later through setName is the one
  // offered.
  auto* save = iconButton(
      QStringLiteral("arrow.down.to.line"), QStringLiteral("Скачати запис"), [this] { p_.saveCopy(name_); },
      this);
  save->setObjectName(QStringLiteral("download"));
  row->addWidget(save);

  // With isKalyn set the button is not built and removeButton() returns null, so callers must
  // check it.
  if (!globals().isKalyn) {
    remove_button_ = iconButton(
        QStringLiteral("trash"),
        QStringLiteral("Видалити запис: лише аудіо, годину лежить у карантині, текст лишається"),
        [this] {
          // The bar may be shown before setRemove is called; until then a click does nothing.
          if (remove_) remove_();
        },
        this);
    remove_button_->setObjectName(QStringLiteral("remove"));
    row->addWidget(remove_button_);
  }

  // Under the controls at their full width: squeezed between the slider and
  // the speed it wrapped into a column of single words.
  column->addWidget(failure_);

  connect(&p_, &Player::changed, this, &PlayerBar::refresh);
  refresh();
}

void PlayerBar::refresh() {
  const bool playing = p_.playing();
  play_->setLook(playLook(playing));
  setTip(play_, playing ? QStringLiteral("Пауза") : QStringLiteral("Слухати запис"));
  setClock(position_, timecode(p_.time()));
  setClock(length_, timecode(p_.length()));
  failure_->setText(p_.failure());
  failure_->setHidden(p_.failure().isEmpty());
  speed_->setText(speedLabel(p_.speed()));
  speed_->update();
  // The player's own position must not come back to it as a seek.
  const QSignalBlocker quiet(slider_);
  // The lower bound of one second keeps the range from collapsing: a length of 0 gives 0 to 1000.
  // A shorter range can also clamp the current value, which would emit valueChanged, so the
  // blocker has to stand before this line.
  slider_->setRange(0, int(std::lround(std::max(p_.length(), 1.0) * 1000)));
  // While the person holds the handle it stays where they put it; playback moves it again after
  // release.
  if (!slider_->isSliderDown()) slider_->setValue(int(std::lround(p_.time() * 1000)));
}

}  // namespace nork
