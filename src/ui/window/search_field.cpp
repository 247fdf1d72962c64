/*
 * Shows the two faces of the search and keeps them in step through the model alone: neither widget
 * holds a pointer to the other. The icon, or Ctrl+F, flips searchOpen, while typing in the field
 * writes query. A query changed elsewhere comes back through the field's observer, and the icon
 * repaints when searchOpen changes. Every way of closing here empties the query first and clears
 * searchOpen after it, so whoever reacts to the closing already finds no search to run.
 */
#include "ui/window/search_field.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QShortcut>
#include <QTimer>

#include "core/constants.h"
#include "model/model.h"
#include "ui/kit/colors.h"
#include "ui/kit/hover.h"
#include "ui/kit/look.h"
#include "ui/kit/shapes.h"
#include "ui/kit/tip.h"

namespace nork {

namespace {

// Added to the sidebar's own spacing of 4, the 6 points above the field.
constexpr int above = 2;

// A symbol with no bezel and no hover.
class PlainSymbol : public QAbstractButton {
 public:
  PlainSymbol(const QString& symbol, int side, QColor color, QWidget* parent)
      : QAbstractButton(parent), symbol_(symbol), side_(side), color_(color) {
    // Two points of room on each side widen the area that takes a press: a 14-point symbol gets an
    // 18 by 18 button.
    setFixedSize(side + 4, side + 4);
    setCursor(Qt::PointingHandCursor);
    // A press must not pull the keyboard focus out of the text field.
    setFocusPolicy(Qt::NoFocus);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // The pixmap is made for the screen's pixel ratio, so it can hold more pixels than side_. Its
    // full pixel rectangle is mapped onto a square of side_ widget units, which keeps the size
    // right on dense screens.
    const QPixmap icon = symbolPixmap(symbol_, side_, color_, devicePixelRatioF());
    p.drawPixmap(QRectF((width() - side_) / 2.0, (height() - side_) / 2.0, side_, side_), icon,
                 QRectF(icon.rect()));
  }

 private:
  QString symbol_;
  int side_;
  QColor color_;
};

}  // namespace

// Opening leaves the query as it is; only closing empties it, and that before the flag flips.
void toggleSearch(Model& m) {
  if (m.searchOpen()) m.query.set(QString());
  m.searchOpen.set(!m.searchOpen());
}

// ---- SearchIcon

SearchIcon::SearchIcon(Model& m, QWidget* parent) : QAbstractButton(parent), m_(m) {
  setFixedSize(40, 38);
  setCursor(Qt::PointingHandCursor);
  setTip(this, QStringLiteral("Пошук по всій базі, Ctrl+F"));
  hoverGlow(this);
  connect(this, &QAbstractButton::clicked, this, [this] { toggleSearch(m_); });
  shortcut_ = new QShortcut(QKeySequence(QStringLiteral("Ctrl+F")), this);
  // The window context lets the keys work whichever child of the window has the focus, the text
  // field included, so the same keys close the search while one types.
  shortcut_->setContext(Qt::WindowShortcut);
  connect(shortcut_, &QShortcut::activated, this, [this] { toggleSearch(m_); });
  // The colours are read from searchOpen at paint time, so a change of the flag needs a repaint
  // and nothing more.
  observe(&m_, {ModelField::searchOpen}, this, [this] { update(); });
}

void SearchIcon::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const bool open = m_.searchOpen();
  const QRectF r(rect());
  p.fillPath(continuousRect(r, corner), open ? navy : faded(Qt::white, 0.7));
  innerStroke(p, r, corner, faded(navy, 0.08), 1);
  const int side = 14;
  const QPixmap icon = symbolPixmap(QStringLiteral("magnifyingglass"), side, open ? QColor(Qt::white) : navy,
                                    devicePixelRatioF());
  p.drawPixmap(QRectF((width() - side) / 2.0, (height() - side) / 2.0, side, side), icon,
               QRectF(icon.rect()));
}

// ---- SearchField

SearchField::SearchField(Model& m, QWidget* parent) : QWidget(parent), m_(m) {
  // The widget is 36 high: 2 points of air and a 34-point field. The contents margin keeps both
  // the layout and the painted shape out of the air.
  setFixedHeight(34 + above);
  setContentsMargins(0, above, 0, 0);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(10, 0, 10, 0);
  row->setSpacing(6);

  auto* glass = new QLabel(this);
  glass->setPixmap(symbolPixmap(QStringLiteral("magnifyingglass"), 12, muted, devicePixelRatioF()));
  row->addWidget(glass);

  edit_ = new QLineEdit(this);
  edit_->setFrame(false);
  edit_->setFont(kitFont(13));
  edit_->setPlaceholderText(QStringLiteral("Пошук по всій базі"));
  edit_->setAccessibleName(edit_->placeholderText());
  edit_->setStyleSheet(
      QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0; color: %1; }")
          .arg(ink.name()));
  edit_->installEventFilter(this);
  row->addWidget(edit_, 1);
  // Every keystroke is the query; Return adds nothing to that.
  connect(edit_, &QLineEdit::textEdited, this, [this](const QString& text) { m_.query.set(text); });

  close_ = new PlainSymbol(QStringLiteral("xmark.circle.fill"), 14, muted, this);
  setTip(close_, QStringLiteral("Згорнути пошук"));
  connect(close_, &QAbstractButton::clicked, this, [this] {
    m_.query.set(QString());
    m_.searchOpen.set(false);
  });
  row->addWidget(close_);

  // The observer catches later changes; the direct call after it fills in a query that was set
  // before the field was built.
  observe(&m_, {ModelField::query}, this, [this] { refresh(); });
  refresh();
}

// setText does not raise textEdited, so writing the model's text back cannot start another round
// of query changes.
void SearchField::refresh() {
  // Only a change from elsewhere is written back, so typing keeps its cursor.
  if (edit_->text() != m_.query()) edit_->setText(m_.query());
}

void SearchField::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r(contentsRect());
  p.fillPath(continuousRect(r, corner), faded(Qt::white, 0.7));
  // The focus belongs to the line edit, not to this widget, which is why the event filter has to
  // ask for the repaint that darkens the outline.
  innerStroke(p, r, corner, faded(navy, edit_->hasFocus() ? 0.4 : 0.08), 1);
}

void SearchField::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The field comes up ready for typing, also when the sidebar brings it back.
  QTimer::singleShot(0, edit_, [edit = edit_] {
    // The call runs a turn of the event loop later, when the field may be hidden again; a hidden
    // edit must not ask for the focus. With the edit as the timer's context, the call is dropped
    // if the edit is gone.
    if (edit->isVisible()) edit->setFocus(Qt::OtherFocusReason);
  });
}

bool SearchField::eventFilter(QObject* object, QEvent* event) {
  // The event is only watched: the base class's answer is passed on, so the edit still handles its
  // own focus change.
  if (object == edit_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) update();
  return QWidget::eventFilter(object, event);
}

}  // namespace nork
