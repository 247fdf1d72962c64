/*
 * Works out how a calendar entry looks and what a click on it does, and paints it as a button.
 * calendarLineLook and actOnEntry both go through the four kinds of entry, so a new kind needs a
 * branch in each. CalendarLine computes its look once, in the constructor, and paints from that
 * copy. A later change in the model therefore shows only in a newly built line.
 */
#include "ui/calendar/entry_line.h"

#include <QFontMetricsF>
#include <QPainter>

#include "core/kinds.h"
#include "model/model.h"
#include "ui/kit/colors.h"
#include "ui/kit/look.h"
#include "ui/kit/shapes.h"

namespace nork {

namespace {

constexpr double corner = 6;
constexpr int iconPixels = 9;
constexpr int spacing = 4;
constexpr int padX = 5;
constexpr int padY = 2;

// Shared by sizeHint and paintEvent, so the measured width belongs to the font that is drawn.
QFont textFont() {
  return kitFont(11, QFont::DemiBold);
}

}  // namespace

// The kinds are tested in turn and the last branch takes the task without a test, so an entry must
// be one of the four.
CalendarLineLook calendarLineLook(const Model& m, const calendar::Entry& entry, bool past) {
  CalendarLineLook look;
  if (const calendar::MeetAt* meet = entry.meet()) {
    const QString name = m.name(meet->t);
    look = {QStringLiteral("waveform"), {}, meet->time + u' ' + name, navy, colorHex(0xDBE7F3), false, name};
  } else if (const PlanMeet* plan = entry.plan()) {
    look = {QStringLiteral("calendar.badge.clock"),
            {},
            plan->time + u' ' + plan->title,
            navy,
            std::nullopt,
            false,
            plan->note.isEmpty() ? plan->title : plan->note};
  } else if (const Discuss* talk = entry.talk()) {
    QString tip = QStringLiteral("На нараду: ") + talk->name;
    if (talk->who && !talk->who->isEmpty()) tip += QStringLiteral(" — ") + *talk->who;
    if (talk->proof_need && !talk->proof_need->isEmpty()) tip += QStringLiteral(" · чекає здачі");
    look = {{}, QStringLiteral("🗣"), talk->name, colorHex(0x5B21B6), colorHex(0xEDE9FE), false, tip};
  } else {
    const MeetItem& item = entry.task()->item;
    // Empty parts are left out before joining, so no stray separator appears: title "A" with
    // assignee "B" gives "A · B", and without a title just "B".
    QStringList parts;
    if (!item.title.isEmpty()) parts << item.title;
    if (!item.who.isEmpty()) parts << item.who;
    const QString tip = parts.join(QStringLiteral(" · "));
    // Done is tested before past, so a finished task on an earlier day stays muted and struck
    // through instead of turning to the alarm colour.
    if (item.state() == state::done)
      look = {QStringLiteral("checkmark.circle.fill"), {}, item.title, muted, colorHex(0xE2E8F0), true, tip};
    else if (past)
      look = {QStringLiteral("exclamationmark.circle.fill"), {}, item.title, Qt::white, alarm, false, tip};
    else
      look = {QStringLiteral("circle"), {}, item.title, Qt::white, navy, false, tip};
  }
  return look;
}

void actOnEntry(Model& m, const calendar::Entry& entry, const std::function<void(const PlanMeet&)>& pick) {
  if (const calendar::MeetAt* meet = entry.meet()) {
    m.open(meet->t);
  } else if (const PlanMeet* plan = entry.plan()) {
    // Calling an empty std::function throws, so a plan without a handler is ignored here.
    if (pick) pick(*plan);
  } else if (const Discuss* talk = entry.talk()) {
    if (const std::optional<QUrl> url = m.hubTaskURL(talk->row)) m.viewer.set(Viewer({}, 0, false, *url));
  } else if (const ItemAt* task = entry.task()) {
    m.card.set(CardRef{task->t, task->item.id});
  }
}

// entry_ is declared before look_ and so is initialised first; look_ must read entry_, because the
// parameter has been moved from by then. The click handler keeps a reference to the model, which
// has to outlive the line.
CalendarLine::CalendarLine(Model& m, calendar::Entry entry, bool past,
                           std::function<void(const PlanMeet&)> pick, QWidget* parent)
    : QAbstractButton(parent), entry_(std::move(entry)), look_(calendarLineLook(m, entry_, past)) {
  setObjectName(entry_.id());
  setText(look_.text);
  setToolTip(look_.tip);
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  connect(this, &QAbstractButton::clicked, this,
          [this, &m, pick = std::move(pick)] { actOnEntry(m, entry_, pick); });
}

// The text adds to 23 fixed pixels: 5 + 5 padding, 9 icon and 4 spacing. A text 60 wide gives 83.
QSize CalendarLine::sizeHint() const {
  const QFontMetricsF metrics(textFont());
  return {qRound(2 * padX + iconPixels + spacing + metrics.horizontalAdvance(text())),
          qRound(std::max<double>(metrics.height(), iconPixels) + 2 * padY)};
}

// Room for the icon and padding alone, 19 pixels, so a narrow column can squeeze the line and
// paintEvent elides the text.
QSize CalendarLine::minimumSizeHint() const {
  return {2 * padX + iconPixels, sizeHint().height()};
}

void CalendarLine::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF frame(rect());
  if (look_.fill) {
    p.fillPath(continuousRect(frame, corner), *look_.fill);
  } else {
    QPen dash(navy, 1);
    dash.setDashPattern({3, 2});
    p.setPen(dash);
    p.setBrush(Qt::NoBrush);
    // The half-pixel inset keeps the one-pixel stroke wholly inside the widget.
    p.drawPath(continuousRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), corner));
  }
  const QRectF icon(padX, (height() - iconPixels) / 2.0, iconPixels, iconPixels);
  if (!look_.symbol.isEmpty()) {
    p.drawPixmap(icon.topLeft(), symbolPixmap(look_.symbol, iconPixels, look_.color, devicePixelRatioF()));
  } else {
    p.setPen(look_.color);
    p.setFont(kitFont(iconPixels));
    // The box grows from 9 to 13 pixels a side around the same centre, giving the glyph more room
    // than a symbol has.
    p.drawText(icon.adjusted(-2, -2, 2, 2), Qt::AlignCenter, look_.glyph);
  }
  QFont font = textFont();
  font.setStrikeOut(look_.struck);
  p.setFont(font);
  p.setPen(look_.color);
  // At a width of 100 the icon ends at 14, the text starts at 18 and gets 77 pixels, leaving 5 of
  // padding on the right.
  const QRectF textRect(icon.right() + spacing, 0, width() - icon.right() - spacing - padX, height());
  p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
             QFontMetricsF(font).elidedText(look_.text, Qt::ElideRight, textRect.width()));
}

}  // namespace nork
