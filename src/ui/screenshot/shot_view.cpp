/*
 * Shows one screen's frozen picture and lets the user select an area, mark it and send it off.
 * Mouse events run through change(), which opens a drag by way of begin() and then applies each
 * position to the model; end() closes the drag and settles what a click, a text press or a tiny
 * area means. The model's changed signal leads to refresh(), which places the bars and the text
 * field, and paintEvent draws the rest from the model. Selection, marks and widgets share one
 * coordinate system, the view's own, and drag_ is set only while a drag runs.
 */
#include "ui/screenshot/shot_view.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScopeGuard>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "core/settings.h"
#include "screenshot/shot_log.h"
#include "screenshot/shot_model.h"
#include "ui/bar/bar_palette.h"
#include "ui/kit/look.h"
#include "ui/screenshot/shot_button.h"

namespace nork {

namespace {

// Sizes assumed when placing the bars: the thickness of either bar, the height reserved for the
// tools, and the width of the frame in which the actions are right-aligned. If a bar outgrows
// them, it can run off the screen.
constexpr qreal kBarSide = 44;
constexpr qreal kToolsBudget = 330;
constexpr qreal kActionsFrame = 400;

// The minimum edges belong to the rectangle, the maximum edges do not.
bool inside(const QRectF& r, QPointF p) {
  // For two windows side by side, a point on the shared edge therefore belongs to just one of
  // them.
  return p.x() >= r.left() && p.x() < r.right() && p.y() >= r.top() && p.y() < r.bottom();
}

QString describe(const std::optional<QRectF>& r) {
  if (!r) return QStringLiteral("none");
  return QStringLiteral("(%1, %2, %3, %4)").arg(r->x()).arg(r->y()).arg(r->width()).arg(r->height());
}

void addShadow(QWidget* bar) {
  auto* shadow = new QGraphicsDropShadowEffect(bar);
  shadow->setColor(BP::black(0.35));
  shadow->setBlurRadius(10);
  shadow->setOffset(0, 3);
  bar->setGraphicsEffect(shadow);
}

// A bar: its rounded dark background behind its buttons.
class Bar : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    paintShotPanel(p, QRectF(rect()));
  }
};

class Separator : public QWidget {
 public:
  explicit Separator(QWidget* parent) : QWidget(parent) { setFixedSize(24, 5); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(QRectF(0, 2, 24, 1), BP::white(0.15));
  }
};

class ColorButton : public QAbstractButton {
 public:
  // Keeps a reference to the model and reads the colour when painting, so the model must outlive
  // the button and a new colour shows only after an update(), which refresh() requests.
  ColorButton(ShotModel& m, QWidget* parent) : QAbstractButton(parent), m_(m) {
    setFixedSize(32, 32);
    setToolTip(QStringLiteral("Колір — клік або 1–5"));
    setAccessibleName(toolTip());
    setFocusPolicy(Qt::NoFocus);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF disc(7, 7, 18, 18);
    p.setBrush(m_.color);
    p.setPen(Qt::NoPen);
    p.drawEllipse(disc);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(BP::white(0.8), 1.5));
    p.drawEllipse(disc.adjusted(0.75, 0.75, -0.75, -0.75));
  }

 private:
  ShotModel& m_;
};

struct ToolEntry {
  ShotTool tool;
  const char* sym;
  const char* tip;
};

// refresh() matches toolButtons_[i] with kTools[i], so the buttons must be created in exactly this
// order.
const ToolEntry kTools[] = {
    {ShotTool::pen, "pencil.tip", "Олівець — P"},       {ShotTool::line, "line.diagonal", "Лінія — L"},
    {ShotTool::arrow, "arrow.up.right", "Стрілка — A"}, {ShotTool::rect, "rectangle", "Прямокутник — R"},
    {ShotTool::marker, "highlighter", "Маркер — M"},    {ShotTool::text, "textformat", "Текст — T"},
};

struct ActionEntry {
  const char* action;
  const char* sym;
  const char* label;
  const char* tip;
};

// The action string is what finish receives and what refresh() compares with the stored
// destination. An entry with a null label becomes a symbol-only button.
const ActionEntry kActions[] = {
    {"link", "link", "Посилання", "Завантажити й скопіювати посилання — Ctrl+L"},
    {"folder", "folder", "Папка", "Зберегти в папку — Ctrl+S"},
    {"clip", "doc.on.doc", "Буфер", "Скопіювати в буфер — Ctrl+C"},
    {"cancel", "xmark", nullptr, "Закрити — Esc"},
};

}  // namespace

// Takes two opposite corners in either order: (50, 80) and (20, 30) give x 20, y 30, width 30,
// height 50.
QRectF norm(QPointF a, QPointF b) {
  return QRectF(std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::abs(b.x() - a.x()),
                std::abs(b.y() - a.y()));
}

// The name says which edges meet there, and change() reads its two letters to find the opposite
// corner. On a selection so small that several corners are within 10, the first in the list wins.
std::optional<QString> corner(QPointF p, const QRectF& r) {
  const std::pair<const char*, QPointF> corners[] = {
      {"tl", r.topLeft()}, {"tr", r.topRight()}, {"bl", r.bottomLeft()}, {"br", r.bottomRight()}};
  for (const auto& [name, at] : corners)
    if (std::hypot(p.x() - at.x(), p.y() - at.y()) < 10) return QString::fromLatin1(name);
  return std::nullopt;
}

// Prefers the right of the selection, then the left, then the inside of its right edge. On a
// screen 1920 wide, a selection from 300 to 1900 has no room at the right (1900 + 8 + 44 = 1952),
// so x is 300 - 8 - 44 = 248.
QPointF toolsOrigin(const QRectF& r, QSizeF size) {
  qreal x = r.right() - kBarSide - 6;
  if (r.right() + 8 + kBarSide <= size.width())
    x = r.right() + 8;
  else if (r.left() - 8 - kBarSide >= 0)
    x = r.left() - 8 - kBarSide;
  // Moves the bar up when its reserved height would not fit below: on a screen 1080 high, a top of
  // 900 becomes 1080 - 330 - 6 = 744. The outer max keeps 6 from the top even on a very low
  // screen.
  const qreal y = std::max(std::min(r.top(), size.height() - kToolsBudget - 6), 6.0);
  return {x, y};
}

// Tries below the selection, then above, then inside its lower edge. With a height of 1080, a top
// of 200 and a bottom of 1060, below would need 1112, so y is 200 - 8 - 44 = 148.
QPointF actionsOrigin(const QRectF& r, QSizeF size) {
  const qreal x = std::max(std::min(r.right() - kActionsFrame, size.width() - kActionsFrame - 6), 6.0);
  qreal y = r.bottom() - kBarSide - 6;
  if (r.bottom() + 8 + kBarSide <= size.height())
    y = r.bottom() + 8;
  else if (r.top() - 8 - kBarSide >= 0)
    y = r.top() - 8 - kBarSide;
  return {x, y};
}

ShotView::ShotView(ShotModel& m, QWidget* parent) : QWidget(parent), m_(m) {
  // The view is as large as the model's screen, so mouse positions can be used as model
  // coordinates without conversion.
  setFixedSize(m.size.toSize());
  setFocusPolicy(Qt::NoFocus);

  field_ = new QLineEdit(this);
  field_->setFrame(false);
  field_->setPlaceholderText(QStringLiteral("Текст"));
  field_->setFont(kitFont(18, QFont::DemiBold));
  field_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  field_->setAttribute(Qt::WA_TranslucentBackground);
  field_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0; }"));
  field_->hide();
  // textEdited reports typing only, so the setText in refresh() does not come back here as a new
  // draft.
  connect(field_, &QLineEdit::textEdited, this, [this](const QString& text) { m_.draft = text; });
  connect(field_, &QLineEdit::returnPressed, this, [this] { m_.commitText(); });

  noticeTimer_ = new QTimer(this);
  noticeTimer_->setSingleShot(true);
  connect(noticeTimer_, &QTimer::timeout, this, [this] {
    notice_.clear();
    update();
  });

  buildTools();
  buildActions();
  connect(&m_, &ShotModel::changed, this, &ShotView::refresh);
  // Needs the field, both bars and the colour button, so it comes after they are built.
  refresh();
}

void ShotView::buildTools() {
  tools_ = new Bar(this);
  auto* column = new QVBoxLayout(tools_);
  column->setContentsMargins(6, 6, 6, 6);
  column->setSpacing(4);
  for (const ToolEntry& entry : kTools) {
    auto* button =
        new ShotBtn(QString::fromLatin1(entry.sym), QString::fromUtf8(entry.tip), std::nullopt, tools_);
    button->setFixedSize(32, 32);
    const ShotTool tool = entry.tool;
    connect(button, &QAbstractButton::clicked, this, [this, tool] { m_.pick(tool); });
    column->addWidget(button, 0, Qt::AlignHCenter);
    toolButtons_ << button;
  }
  column->addWidget(new Separator(tools_), 0, Qt::AlignHCenter);
  colorButton_ = new ColorButton(m_, tools_);
  connect(colorButton_, &QAbstractButton::clicked, this, [this] {
    const QList<QColor>& colors = shotColors();
    // A colour that is not in the list counts as the first, so the click moves on to the second;
    // from the last one the remainder wraps to the start, with five colours (4 + 1) % 5 = 0.
    const qsizetype at = std::max<qsizetype>(colors.indexOf(m_.color), 0);
    m_.color = colors.at((at + 1) % colors.size());
    m_.publish();
  });
  column->addWidget(colorButton_, 0, Qt::AlignHCenter);
  auto* undo = new ShotBtn(QStringLiteral("arrow.uturn.backward"), QStringLiteral("Скасувати — Ctrl+Z"),
                           std::nullopt, tools_);
  undo->setFixedSize(32, 32);
  connect(undo, &QAbstractButton::clicked, this, [this] { m_.undo(); });
  column->addWidget(undo, 0, Qt::AlignHCenter);
  // Measured once all buttons are in. A 32 wide button with margins of 6 makes 44, the thickness
  // toolsOrigin reckons with.
  tools_->setFixedSize(tools_->sizeHint().expandedTo(QSize(int(kBarSide), 0)));
  addShadow(tools_);
  tools_->hide();
}

void ShotView::buildActions() {
  actions_ = new Bar(this);
  auto* row = new QHBoxLayout(actions_);
  row->setContentsMargins(6, 6, 6, 6);
  row->setSpacing(4);
  for (const ActionEntry& entry : kActions) {
    std::optional<QString> label;
    if (entry.label) label = QString::fromUtf8(entry.label);
    auto* button = new ShotBtn(QString::fromLatin1(entry.sym), QString::fromUtf8(entry.tip), label, actions_);
    button->setFixedSize(button->sizeHint());
    const QString action = QString::fromLatin1(entry.action);
    connect(button, &QAbstractButton::clicked, this, [this, action] {
      // Checked at the click, so the callback may be set after the view is built, and without one
      // the button does nothing.
      if (m_.finish) m_.finish(action);
    });
    row->addWidget(button, 0, Qt::AlignVCenter);
    actionButtons_.append({action, button});
  }
  actions_->setFixedSize(actions_->sizeHint());
  addShadow(actions_);
  actions_->hide();
}

ShotBtn* ShotView::toolButton(int index) const {
  // value() gives null for an index out of range.
  return toolButtons_.value(index);
}

ShotBtn* ShotView::actionButton(const QString& action) const {
  for (const auto& [name, button] : actionButtons_)
    if (name == action) return button;
  return nullptr;
}

// A drag that leaves the screen stops at its edge: on a width of 1920, x 1935 becomes 1920. The
// far edge itself is allowed, so a selection can reach the full size.
QPointF ShotView::clampPt(QPointF p) const {
  return {std::clamp(p.x(), 0.0, m_.size.width()), std::clamp(p.y(), 0.0, m_.size.height())};
}

void ShotView::refresh() {
  const std::optional<QRectF> r = m_.sel();
  // The bars stay hidden during a drag, so they neither chase the selection nor cover it, and an
  // empty selection gets none.
  const bool bars = r && r->width() > 0 && r->height() > 0 && !drag_;
  if (bars) {
    // Read again each time, so a changed preference shows at once.
    const QString dest = settings::shotDest.value();
    for (const auto& [action, button] : actionButtons_) button->setMain(action == dest);
    for (int i = 0; i < toolButtons_.size(); ++i) toolButtons_[i]->setOn(m_.tool == kTools[i].tool);
    colorButton_->update();
    tools_->move(toolsOrigin(*r, m_.size).toPoint());
    const QPointF frame = actionsOrigin(*r, m_.size);
    // actionsOrigin places a frame 400 wide, and the bar sits at its right end: with the frame at
    // 600 the right edge is 1000, so a bar 360 wide starts at 640.
    actions_->move(QPoint(qRound(frame.x() + kActionsFrame) - actions_->width(), qRound(frame.y())));
  }
  tools_->setVisible(bars);
  actions_->setVisible(bars);

  const bool typing = r && m_.typing;
  if (typing) {
    const QPointF p = *m_.typing;
    // Setting the text moves the cursor to its end, so it is skipped when the field already holds
    // the draft; otherwise typing in the middle would jump.
    if (field_->text() != m_.draft) field_->setText(m_.draft);
    QPalette palette = field_->palette();
    palette.setColor(QPalette::Text, m_.color);
    field_->setPalette(palette);
    // Reaches to 4 short of the selection's right edge but is at least 120 wide: with the edge at
    // 500 and the text at 450, 46 becomes 120.
    const int width = qRound(std::max(r->right() - p.x() - 4, 120.0));
    field_->setGeometry(qRound(p.x()), qRound(p.y() - 2), width, field_->sizeHint().height());
    field_->show();
  } else {
    field_->hide();
    field_->clear();
  }
  // Focus moves only when typing starts or stops. refresh() runs often, and taking the focus each
  // time would disturb the field.
  if (typing != wasTyping_) {
    wasTyping_ = typing;
    if (typing)
      field_->setFocus(Qt::OtherFocusReason);
    else
      field_->clearFocus();
  }
  update();
}

void ShotView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRectF whole(QPointF(0, 0), m_.size);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawImage(whole, m_.image);

  const std::optional<QRectF> r = m_.sel();
  QPainterPath dim;
  // With the odd-even rule the selection, lying inside the full rectangle, counts as a hole and
  // stays undimmed.
  dim.setFillRule(Qt::OddEvenFill);
  dim.addRect(whole);
  if (r) dim.addRect(*r);
  p.fillPath(dim, BP::black(0.45));

  // Over everything else of the overlay, which no window of the program
  // shows through.
  const auto notice = qScopeGuard([&] {
    // Runs at either exit, the early return after the hint included. The guard is declared after
    // the painter and so is destroyed before it, while painting is still possible. The extra 48
    // puts the notice lower than the hint: on a height of 1000, 168 against 120.
    if (!notice_.isEmpty()) paintCapsule(p, notice_, m_.size.height() * 0.12 + 48);
  });
  if (!r) {
    paintHint(p);
    return;
  }
  p.save();
  // Marks may run past the selection, for instance after it was resized; only the part inside is
  // shown.
  p.setClipRect(*r);
  drawShotMarks(p, m_.marks, QPointF(0, 0));
  p.restore();
  paintSelectionDecor(p, *r);
}

void ShotView::paintSelectionDecor(QPainter& p, const QRectF& r) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(BP::white(0.9), 1));
  p.setBrush(Qt::NoBrush);
  // Half a pixel inwards, so the 1 wide line fills the selection's outermost pixels instead of
  // straddling its edge.
  p.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));

  for (const QPointF& at : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()}) {
    const QRectF handle(at - QPointF(4, 4), QSizeF(8, 8));
    QPainterPath shape;
    shape.addRoundedRect(handle, 2, 2);
    p.fillPath(shape, BP::white());
    QPainterPath border;
    border.addRoundedRect(handle.adjusted(0.25, 0.25, -0.25, -0.25), 1.75, 1.75);
    p.strokePath(border, QPen(BP::black(0.35), 0.5));
  }

  // The label gives picture pixels, not view units, with fractions cut off: 100.5 at scale 1.5 is
  // 150.75 and reads 150.
  const QString size = QStringLiteral("%1 × %2")
                           .arg(qint64(std::trunc(r.width() * m_.scale)))
                           .arg(qint64(std::trunc(r.height() * m_.scale)));
  const QFont font = kitFont(11, QFont::DemiBold);
  const QFontMetricsF metrics(font);
  // Sits 26 above the selection, but with a top of 10 it stops at 0 and overlaps the area instead
  // of leaving the screen.
  const QRectF label(QPointF(r.left(), std::max(0.0, r.top() - 26)),
                     QSizeF(metrics.horizontalAdvance(size) + 14, metrics.height() + 6));
  QPainterPath back;
  back.addRoundedRect(label, 5, 5);
  p.fillPath(back, BP::black(0.7));
  p.setFont(font);
  p.setPen(BP::white());
  p.drawText(label, Qt::AlignCenter, size);
  p.restore();
}

void ShotView::paintHint(QPainter& p) {
  const QString text =
      m_.quick ? QStringLiteral("Виділіть область — одразу в буфер · клік — вікно · Esc — скасувати")
               : QStringLiteral("Виділіть область · клік — вікно під курсором · Esc — скасувати");
  paintCapsule(p, text, m_.size.height() * 0.12);
}

void ShotView::showNotice(const QString& text, double seconds) {
  notice_ = text;
  // Starting a running timer restarts it, so a second notice gets its full time and is not wiped
  // by the first one's timeout.
  noticeTimer_->start(int(seconds * 1000));
  update();
}

void ShotView::paintCapsule(QPainter& p, const QString& text, qreal top) {
  const QFont font = kitFont(13, QFont::DemiBold);
  const QFontMetricsF metrics(font);
  const QSizeF box(metrics.horizontalAdvance(text) + 28, metrics.height() + 16);
  const QRectF capsule(QPointF((m_.size.width() - box.width()) / 2, top), box);
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  shape.addRoundedRect(capsule, box.height() / 2, box.height() / 2);
  p.fillPath(shape, BP::black(0.65));
  p.setFont(font);
  p.setPen(BP::white());
  p.drawText(capsule, Qt::AlignCenter, text);
  p.restore();
}

void ShotView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // The press position is kept unclamped for the click test in end(). Calling change() right away
  // opens the drag at the press, before any movement.
  pressed_ = true;
  pressAt_ = event->position();
  change(event->position());
}

void ShotView::mouseMoveEvent(QMouseEvent* event) {
  if (pressed_) change(event->position());
}

void ShotView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !pressed_) return;
  pressed_ = false;
  // The release point is applied first, while the drag still exists; end() then clears it.
  change(event->position());
  end(event->position());
}

// Picks the drag's mode from the press point; the order of the cases matters. A drawing tool wins
// over the corners inside the selection, so there a press near a corner draws, while just outside
// it still resizes. `base` keeps the selection as it was at the press.
void ShotView::begin(QPointF s) {
  const std::optional<QRectF> r = m_.sel();
  const bool within = r && inside(*r, s);
  if (!r) {
    drag_ = Drag{s, QStringLiteral("new"), std::nullopt};
  } else if (m_.tool != ShotTool::none && m_.tool != ShotTool::text && within) {
    m_.commitText();
    // The new mark must be the last in the list, because change() takes the last one to extend it;
    // that is why commitText() goes first.
    m_.marks.append(ShotMark(m_.tool, m_.color, {s}));
    m_.redo.clear();
    drag_ = Drag{s, QStringLiteral("draw"), r};
  } else if (m_.tool == ShotTool::text && within) {
    // Nothing changes yet; end() opens the text field on release.
    drag_ = Drag{s, QStringLiteral("text"), r};
  } else if (const auto c = corner(s, *r)) {
    drag_ = Drag{s, *c, r};
  } else if (within) {
    drag_ = Drag{s, QStringLiteral("move"), r};
  } else {
    // A press away from the selection starts over.
    m_.commitText();
    m_.marks.clear();
    m_.redo.clear();
    m_.setSel(std::nullopt);
    drag_ = Drag{s, QStringLiteral("new"), std::nullopt};
  }
}

void ShotView::change(QPointF location) {
  const QPointF p = clampPt(location);
  if (!drag_) {
    begin(clampPt(pressAt_));
    // Now that drag_ is set, this hides the bars.
    refresh();
  }
  const Drag& d = *drag_;
  const QString& mode = d.mode;
  if (mode == QLatin1String("new")) {
    m_.setSel(norm(d.start, p));
  } else if (mode == QLatin1String("draw")) {
    if (m_.marks.isEmpty()) return;
    // Pen and marker collect every point, while the other shapes keep just the start and the
    // current end.
    ShotMark mark = m_.marks.takeLast();
    if (mark.tool == ShotTool::pen || mark.tool == ShotTool::marker)
      mark.pts.append(p);
    else
      mark.pts = {d.start, p};
    m_.marks.append(mark);
    m_.publish();
  } else if (mode == QLatin1String("move")) {
    if (!d.base) return;
    // Counted from the selection at the press and not from the last step, so being held at a
    // screen edge adds up no error. With a width of 1920, a selection 100 wide at 1800 moved by 50
    // stops at 1820.
    const QRectF q = d.base->translated(p - d.start);
    const qreal x = std::max(0.0, std::min(q.left(), m_.size.width() - q.width()));
    const qreal y = std::max(0.0, std::min(q.top(), m_.size.height() - q.height()));
    m_.setSel(QRectF(x, y, q.width(), q.height()));
  } else if (mode.size() == 2 && d.base) {
    // Two-letter modes are the corners. The opposite corner stays fixed: "bl" holds the right and
    // top edges. Dragging past it flips the rectangle, which norm() puts in order.
    const QRectF& b = *d.base;
    const QPointF fixed(mode.endsWith(u'l') ? b.right() : b.left(),
                        mode.startsWith(u't') ? b.bottom() : b.top());
    m_.setSel(norm(fixed, p));
  }
}

void ShotView::end(QPointF location) {
  if (!drag_) return;
  // Copied before the reset, as the mode is still needed, and drag_ must be empty for refresh() to
  // show the bars again.
  const Drag d = *drag_;
  drag_.reset();
  shotLog(QStringLiteral("drag end ") + d.mode + QStringLiteral(" sel=") + describe(m_.sel()));
  const qreal dist = std::hypot(location.x() - pressAt_.x(), location.y() - pressAt_.y());
  // A new selection that ends within 4 of its press is a click: it takes the first listed window
  // under the point, cut to the screen, or the whole screen when none is hit. This replaces the
  // tiny area change() had set.
  if (d.mode == QLatin1String("new") && dist <= 4) {
    const QPointF s = clampPt(pressAt_);
    const QRectF screen(QPointF(0, 0), m_.size);
    std::optional<QRectF> picked;
    for (const QRectF& window : m_.windows) {
      if (inside(window, s)) {
        picked = window.intersected(screen);
        break;
      }
    }
    m_.setSel(picked.value_or(screen));
  } else if (d.mode == QLatin1String("text")) {
    m_.commitText();
    m_.typing = clampPt(pressAt_);
    m_.publish();
  } else if (const auto r = m_.sel(); r && (r->width() < 3 || r->height() < 3)) {
    // Under 3 in either direction the selection is dropped, also when a resize made it that small.
    m_.setSel(std::nullopt);
  }
  // Read again, since the branches above may have replaced or dropped it.
  const std::optional<QRectF> r = m_.sel();
  // In quick mode a fresh selection goes out without the bars ever showing; moving or resizing
  // does not trigger this.
  if (d.mode == QLatin1String("new") && m_.quick && r && r->width() >= 3 && r->height() >= 3 && m_.finish) {
    m_.finish(QStringLiteral("clip"));
    return;
  }
  refresh();
}

}  // namespace nork
