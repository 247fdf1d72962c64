/*
 * Paints the two-line keys of the live panel and the row of buttons that picks its mode. A key
 * draws everything from one PanelKeyLook and runs one stored action on a click. The mode switch
 * keeps no state of its own: a click writes the mode to the recorder, and an observer on that
 * field recolours the buttons.
 */
#include "ui/live/panel_key.h"

#include <QHBoxLayout>
#include <QPainter>

#include "core/constants.h"
#include "core/published.h"
#include "recorder/recorder.h"
#include "ui/kit/colors.h"
#include "ui/kit/look.h"
#include "ui/kit/shapes.h"
#include "ui/live/glyphs.h"
#include "ui/live/live_button.h"

namespace nork {

namespace {

// A colour left unset is invalid in Qt and stands for the default, so callers can pass {} for it.
PanelKeyLook withDefaults(PanelKeyLook look) {
  if (!look.fill.isValid()) look.fill = faded(navy, 0.09);
  if (!look.fg.isValid()) look.fg = navy;
  return look;
}

struct ModeRow {
  const char* id;
  const char* title;
  const char* help;
};
// The order is the order on screen, and refresh pairs these entries with buttons_ by index.
constexpr ModeRow kModes[] = {
    {"dock", "З нотатками", "Праворуч на всю висоту екрана"},
    {"compact", "Без нотаток", "Лише кнопки й таймер"},
    {"free", "Вільний", "Рухайте й тягніть вікно як завгодно"},
};

}  // namespace

PanelKey::PanelKey(QWidget* parent) : QAbstractButton(parent) {
  setCursor(Qt::PointingHandCursor);
  // Clicking a key leaves the keyboard focus where it was, for instance in the notes.
  setFocusPolicy(Qt::NoFocus);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFixedHeight(height);
  connect(this, &QAbstractButton::clicked, this, [this] {
    // Calling an empty std::function would throw, and a key may exist before setAction.
    if (action_) action_();
  });
  // The other constructor runs this one first, so setLook always has a complete look to compare
  // with.
  look_ = withDefaults({});
}

PanelKey::PanelKey(const PanelKeyLook& look, std::function<void()> action, QWidget* parent)
    : PanelKey(parent) {
  setLook(look);
  setAction(std::move(action));
}

void PanelKey::setLook(const PanelKeyLook& look) {
  // Defaults are filled in before comparing; otherwise an unset colour would differ from the
  // stored one every time.
  const PanelKeyLook next = withDefaults(look);
  if (next.title == look_.title && next.sub == look_.sub && next.fill == look_.fill && next.fg == look_.fg &&
      next.help == look_.help)
    return;
  look_ = next;
  setText(look_.title);
  setToolTip(look_.help);
  update();
}

void PanelKey::setAction(std::function<void()> action) {
  action_ = std::move(action);
}

QSize PanelKey::sizeHint() const {
  const QFontMetrics fm(kitFont(13, QFont::DemiBold));
  // A long title asks for at most 160 plus 12 for the side margins; painting elides the rest.
  return QSize(std::min(fm.horizontalAdvance(look_.title), 160) + 12, height);
}

QSize PanelKey::minimumSizeHint() const {
  return QSize(10, height);
}

void PanelKey::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QColor fill = look_.fill;
  if (!isEnabled()) fill.setAlphaF(fill.alphaF() * 0.5f);
  p.fillPath(continuousRect(QRectF(rect()), corner), fill);

  const QFont titleFont = kitFont(13, QFont::DemiBold);
  const QFont subFont = kitFont(10);
  const QFontMetrics tm(titleFont), sm(subFont);
  const QRect inner = rect().adjusted(6, 0, -6, 0);
  const int gap = 1;
  const int total = tm.height() + gap + sm.height();
  // Centres both lines as one block: a key 44 high with lines of 17 and 13 and the gap of 1 starts
  // at 6. The second line counts even when empty, so titles in a row of keys stay level.
  const int top = (height - total) / 2;
  QColor fg = look_.fg;
  if (!isEnabled()) fg.setAlphaF(fg.alphaF() * 0.5f);

  p.setPen(fg);
  p.setFont(titleFont);
  p.drawText(QRect(inner.left(), top, inner.width(), tm.height()), Qt::AlignCenter | Qt::TextSingleLine,
             tm.elidedText(drawable(look_.title), Qt::ElideRight, inner.width()));
  QColor subColor = fg;
  // Multiplies the alpha already set: with an opaque colour, a disabled key's second line ends at
  // 0.5 * 0.65 = 0.325.
  subColor.setAlphaF(subColor.alphaF() * 0.65f);
  p.setPen(subColor);
  p.setFont(subFont);
  const QString sub = look_.sub.isEmpty() ? QStringLiteral(" ") : look_.sub;
  p.drawText(QRect(inner.left(), top + tm.height() + gap, inner.width(), sm.height()),
             Qt::AlignCenter | Qt::TextSingleLine, sm.elidedText(sub, Qt::ElideRight, inner.width()));
}

PanelModeSwitch::PanelModeSwitch(Recorder& r, QWidget* parent) : QWidget(parent), r_(r) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(2);
  for (const ModeRow& mode : kModes) {
    auto* b = new LiveButton(this);
    b->setObjectName(QString::fromLatin1(mode.id));
    b->setToolTip(QString::fromUtf8(mode.help));
    b->setFixedHeight(24);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    const QString id = QString::fromLatin1(mode.id);
    connect(b, &QAbstractButton::clicked, this, [this, id] { r_.panelMode.set(id); });
    row->addWidget(b);
    buttons_.append({id, b});
  }
  // Also covers a mode changed elsewhere than by these buttons.
  observe(&r_, {RecorderField::panelMode}, this, [this] { refresh(); });
  refresh();
}

void PanelModeSwitch::refresh() {
  for (qsizetype i = 0; i < buttons_.size(); ++i) {
    const bool on = r_.panelMode() == buttons_[i].first;
    buttons_[i].second->setLook(QString::fromUtf8(kModes[i].title), kitFont(11, QFont::DemiBold),
                                on ? QColor(Qt::white) : navy, on ? navy : faded(navy, 0.06));
  }
}

// An id that is not among the modes gives null.
LiveButton* PanelModeSwitch::button(const QString& mode) const {
  for (const auto& [id, b] : buttons_)
    if (id == mode) return b;
  return nullptr;
}

}  // namespace nork
