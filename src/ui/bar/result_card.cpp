/*
 * Runs an editable card for one AI result: its state and actions sit in an object that outlives
 * the window, and a view built on the first show draws them. State flows one way through published
 * fields: an action sets a field, the observer calls refresh, and refresh copies the fields into
 * the widgets. Typing goes the other way, from the editor into the text field, and equality checks
 * at both ends stop the loop. Revisions run off the main thread and come back through a callback,
 * which compares a show counter to drop answers meant for an earlier result.
 */
#include "ui/bar/result_card.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>
#include <QWindow>

#include "core/async.h"
#include "flow/edit_styles.h"
#include "flow/flow_cfg.h"
#include "ui/bar/bar_palette.h"
#include "ui/bar/flow_panel.h"
#include "ui/kit/look.h"
#include "ui/kit/plain_edit.h"
#include "ui/kit/small_spinner.h"
#include "ui/kit/text_button.h"
#include "ui/kit/tip.h"

namespace nork {

namespace {

constexpr int cardWidth = 468;
constexpr int cardInset = 14;
constexpr double pasteDelay = 0.3;

// The half-pixel inset centres the 1-wide pen inside the edge pixels. For a 468-wide rectangle the
// line's centre runs from 0.5 to 467.5, so the stroke fills 0 to 468 and is not cut off.
void strokeRounded(QPainter& p, const QRectF& r, double radius, const QColor& fill, const QColor& line) {
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(fill);
  p.setPen(QPen(line, 1));
  p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

// The editor's rounded ground with the editor inside, dimmed as a whole while
// a revision runs.
class EditorBox final : public QWidget {
 public:
  // 440 is the card's width less both insets: 468 - 2 * 14. A change to either constant has to be
  // carried over here by hand.
  explicit EditorBox(QWidget* parent) : QWidget(parent) { setFixedSize(440, 170); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    strokeRounded(p, rect(), 10, BP::editorGround(), BP::white(0.12));
  }
};

}  // namespace

// A labelled button on a rounded ground of its own colour, or a cross in a
// circle.
class AICardButton final : public QAbstractButton {
 public:
  AICardButton(const QString& text, const QFont& font, const QColor& ground, const QMargins& padding,
               double radius, QWidget* parent)
      : QAbstractButton(parent), ground_(ground), padding_(padding), radius_(radius) {
    setText(text);
    setFont(font);
    setCursor(Qt::PointingHandCursor);
    // Without focus on click the keyboard stays in the editor, so the user can go on typing after
    // pressing a button.
    setFocusPolicy(Qt::NoFocus);
  }

  // A cross `pixels` wide in place of the label, on a ground of `size`.
  void setCross(int pixels, const QSize& size) {
    cross_ = pixels;
    fixed_ = size;
    updateGeometry();
  }

  // A default QSize is invalid, so a button without a cross is measured from its label: padding
  // {9, 5, 9, 5} adds 18 to the text's width and 10 to the font's height.
  QSize sizeHint() const override {
    if (fixed_.isValid()) return fixed_;
    const QFontMetrics m(font());
    return QSize(m.horizontalAdvance(text()) + padding_.left() + padding_.right(),
                 m.height() + padding_.top() + padding_.bottom());
  }
  // The same as the hint, so a tight row does not squeeze the button below its label.
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A disabled parent disables its children too, so disabling the quick row fades its buttons
    // through this line.
    if (!isEnabled()) p.setOpacity(0.5);
    p.setPen(Qt::NoPen);
    p.setBrush(isDown() ? ground_.lighter(125) : ground_);
    p.drawRoundedRect(QRectF(rect()), radius_, radius_);
    if (cross_) {
      // A bold cross, as the close symbol is drawn at this size.
      const QPointF c = QRectF(rect()).center();
      // The round caps of the 2-wide pen reach 1 past the line ends, so that 1 is taken off here:
      // for 11 pixels h is 4.5, and 4.5 + 1 on both sides makes 11 again.
      const double h = cross_ / 2.0 - 1;
      p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(c + QPointF(-h, -h), c + QPointF(h, h));
      p.drawLine(c + QPointF(-h, h), c + QPointF(h, -h));
      return;
    }
    p.setPen(Qt::white);
    p.drawText(rect(), Qt::AlignCenter, text());
  }

 private:
  QColor ground_;
  QMargins padding_;
  double radius_;
  int cross_ = 0;
  QSize fixed_;
};

// Built on the first call and kept for the whole run, so the returned reference stays valid. The
// order here is the order of the buttons.
const QList<AICardRevision>& aiCardRevisions() {
  static const QList<AICardRevision> list{
      {QStringLiteral("Коротше"), QStringLiteral("Зроби коротше, лише суть")},
      {QStringLiteral("Чіткіше"), QStringLiteral("Зроби чіткіше й структурованіше")},
      {QStringLiteral("Ширше"), QStringLiteral("Розгорни детальніше, але без води")},
      {QStringLiteral("Дружніше"), QStringLiteral("Зроби тон дружнішим і теплішим")},
      {QStringLiteral("Професійніше"), PRO_PROMPT},
  };
  return list;
}

AICard::AICard(PasteDesk& desk, FlowAfter after, QObject* parent)
    : QObject(parent), desk_(desk), after_(std::move(after)) {}

AICard::~AICard() {
  // The panel has no parent, so the card owns it. It goes in the destructor's body, while the
  // fields are still alive, because the view inside holds a reference to this card. A card that
  // was never shown deletes null, which does nothing.
  delete panel;
}

void AICard::announce(AICardField field) {
  Q_EMIT changed(field);
}

bool AICard::open() const {
  return panel && panel->isVisible();
}

bool AICard::focused() const {
  // A widget has no window handle until its native window exists, hence the check before asking
  // whether it is active.
  return open() && panel->windowHandle() && panel->windowHandle()->isActive();
}

void AICard::show(const QString& text_, const QString& title_, bool enter_,
                  std::optional<PasteWindow> target_) {
  // A revision asked for the text shown before no longer belongs here.
  ++shown_;
  // Plain members, which announce nothing. They are set ahead of the published fields so that a
  // refresh set off by those already reads the new values.
  enter = enter_;
  target = std::move(target_);
  prev.set({});
  // A revision still running for the earlier text returns from its callback before it clears this
  // flag, so it has to be cleared here or the card would stay busy.
  busy.set(false);
  title.set(title_);
  text.set(text_);

  if (!panel) {
    panel = new KeyPanel(QStringLiteral("Nork AI"));
    panel->setObjectName(QStringLiteral("flowCard"));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    // Ties the panel's size to its content, so it grows and shrinks with the view, for example
    // when the undo button appears.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(new AICardView(*this, panel));
  }
  // Sized before it is placed, so that the placing function can work with the final measurements.
  panel->adjustSize();
  if (place) place(panel);
  panel->showFront();
  panel->activateWindow();
  if (auto* view = panel->findChild<AICardView*>()) view->editor()->setFocus();
}

// A running revision is not cancelled. The show counter stays as it is, so the answer still lands
// in the hidden card.
void AICard::close() {
  if (panel) panel->hide();
}

void AICard::insert() {
  // Copied now, so the delayed paste gets the text as it was at the click, even if the card is
  // shown again with another one meanwhile.
  const QString taken = text();
  if (panel) panel->hide();
  // With no target nothing is activated, and the paste goes to whatever window has the focus once
  // the card is hidden.
  if (target) desk_.activate(*target);
  // The window manager needs a moment to hand the focus over.
  after_(pasteDelay, this, [this, taken] {
    if (paste) paste(taken);
  });
}

void AICard::copy() {
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->clear();
  clipboard->setText(text());
  if (flash) flash(QStringLiteral("Скопійовано"), 1.5);
}

// Takes the newest version off the list and shows it: with prev [A, B] and text C, the result is
// prev [A] and text B. C is not kept, so there is no redo. The empty check is needed because
// takeLast requires an element.
void AICard::undo() {
  if (prev().isEmpty()) return;
  QString last;
  prev.update([&last](QStringList& list) { last = list.takeLast(); });
  text.set(last);
}

void AICard::revise(const QString& instruction) {
  // One revision at a time: a second request while one runs is dropped, not queued.
  if (busy() || instruction.isEmpty()) return;
  busy.set(true);
  // The worker gets copies and touches no field, since those belong to the main thread. The
  // counter's value is kept to tell later whether the card has been shown again.
  const QString taken = text();
  const int shown = shown_;
  auto request = asyncRun([instruction, taken] {
    return flowAI(flowRevise, flowReviseInput(instruction, taken), QStringLiteral("haiku"));
  });
  revising_ = onResultReady(request, this, [this, taken, shown](const std::optional<QString>& answer) {
    if (shown != shown_) return;
    busy.set(false);
    // No answer and an empty one count alike as failure: the text stays and no version is added,
    // so undo does not gain a step that changes nothing.
    if (!answer || answer->isEmpty()) {
      if (flash) flash(QStringLiteral("Nork AI не відповів"), 2);
      return;
    }
    // The text that was sent is stored, not the one in the editor now, so undo returns to what the
    // revision started from.
    prev.update([&taken](QStringList& list) { list.append(taken); });
    text.set(*answer);
  });
}

AICardView::AICardView(AICard& card, QWidget* parent) : QWidget(parent), c_(card) {
  setFixedWidth(cardWidth);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(cardInset, cardInset, cardInset, cardInset);
  column->setSpacing(10);

  auto* header = new QHBoxLayout;
  header->setSpacing(8);
  title_ = plainLabel(QString(), kitFont(14, QFont::Bold), Qt::white, this);
  header->addWidget(title_);
  thinking_ = busyLine(QStringLiteral("думаю…"), kitFont(12), BP::white(0.7), 4, this, Qt::white);
  header->addWidget(thinking_);
  header->addStretch(1);
  auto* closeButton = new AICardButton(QString(), font(), BP::chipGround(), {}, 12, this);
  closeButton->setCross(11, QSize(24, 24));
  setTip(closeButton, QStringLiteral("Закрити (Esc)"));
  closeButton->setObjectName(QStringLiteral("cardClose"));
  connect(closeButton, &QAbstractButton::clicked, &c_, &AICard::close);
  header->addWidget(closeButton);
  column->addLayout(header);

  auto* box = new EditorBox(this);
  auto* boxLayout = new QVBoxLayout(box);
  // Keeps the editor off the box's 1-wide outline.
  boxLayout->setContentsMargins(1, 1, 1, 1);
  editor_ = new PlainEdit(box);
  editor_->setAccessibleName(QStringLiteral("Текст результату"));
  editor_->setFrameShape(QFrame::NoFrame);
  editor_->setFont(kitFont(13.5));
  editor_->document()->setDocumentMargin(7);
  QPalette palette = editor_->palette();
  // The base colour and the viewport's fill are both switched off so that the box's rounded ground
  // shows through.
  palette.setColor(QPalette::Base, Qt::transparent);
  palette.setColor(QPalette::Text, Qt::white);
  palette.setColor(QPalette::Highlight, BP::actionGround());
  palette.setColor(QPalette::HighlightedText, Qt::white);
  editor_->setPalette(palette);
  editor_->viewport()->setAutoFillBackground(false);
  editor_->verticalScrollBar()->setStyleSheet(
      QStringLiteral("QScrollBar:vertical { background: transparent; width: 6px; margin: 4px 2px 4px 0; }"
                     "QScrollBar::handle:vertical { background: rgba(255,255,255,60); border-radius: 2px; "
                     "min-height: 20px; }"
                     "QScrollBar::add-line, QScrollBar::sub-line, QScrollBar::add-page, QScrollBar::sub-page "
                     "{ background: none; height: 0; }"));
  boxLayout->addWidget(editor_);
  // The effect sits on the box so that ground and text fade together. refresh finds it through the
  // editor's direct parent, so a widget put between the two would quietly end the dimming.
  auto* dim = new QGraphicsOpacityEffect(box);
  dim->setOpacity(1);
  box->setGraphicsEffect(dim);
  column->addWidget(box);
  // Carries typing into the card. When refresh itself set the text, both sides are equal and
  // nothing is sent back.
  connect(editor_, &QPlainTextEdit::textChanged, this, [this] {
    const QString typed = editor_->toPlainText();
    if (typed != c_.text()) c_.text.set(typed);
  });

  quick_ = new QWidget(this);
  auto* quickRow = new QHBoxLayout(quick_);
  quickRow->setContentsMargins(0, 0, 0, 0);
  quickRow->setSpacing(6);
  for (const AICardRevision& r : aiCardRevisions()) {
    auto* b =
        new AICardButton(r.label, kitFont(12, QFont::DemiBold), BP::chipGround(), {9, 5, 9, 5}, 7, quick_);
    connect(b, &QAbstractButton::clicked, &c_,
            [this, instruction = r.instruction] { c_.revise(instruction); });
    quickRow->addWidget(b);
  }
  quickRow->addStretch(1);
  column->addWidget(quick_);

  // Control and Alt are where the trigger poll reads the Mac's Control and Option.
  QLabel* hint = plainLabel(QStringLiteral("Ctrl — вставити · затисніть Alt і скажіть, що змінити"),
                            kitFont(11), BP::white(0.6), this);
  column->addWidget(hint);

  auto* actions = new QHBoxLayout;
  actions->setSpacing(8);
  auto* undo = new TextButton(QStringLiteral("↶ Назад"), kitFont(12), BP::white(0.8), this);
  undo->setCursor(Qt::PointingHandCursor);
  undo->setFocusPolicy(Qt::NoFocus);
  connect(undo, &QAbstractButton::clicked, &c_, &AICard::undo);
  undo_ = undo;
  actions->addWidget(undo_);
  actions->addStretch(1);
  auto* copy = new AICardButton(QStringLiteral("Копіювати"), kitFont(12, QFont::DemiBold), BP::chipGround(),
                                {12, 6, 12, 6}, 7, this);
  connect(copy, &QAbstractButton::clicked, &c_, &AICard::copy);
  actions->addWidget(copy);
  insert_ = new AICardButton(QStringLiteral("Вставити"), kitFont(12, QFont::Bold), BP::actionGround(),
                             {14, 6, 14, 6}, 7, this);
  insert_->setToolTip(QStringLiteral("Ctrl+Enter"));
  connect(insert_, &QAbstractButton::clicked, &c_, &AICard::insert);
  actions->addWidget(insert_);
  column->addLayout(actions);

  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(escape, &QShortcut::activated, &c_, &AICard::close);
  // Return is the main key and Enter the one on the keypad; Qt treats them as different keys.
  for (const QKeySequence& keys :
       {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
    auto* shortcut = new QShortcut(keys, this);
    connect(shortcut, &QShortcut::activated, &c_, &AICard::insert);
  }

  observeAll(&c_, this, [this] { refresh(); });
  // The first fill is done by hand: show sets the fields before it builds the view, so the
  // observer has missed those changes.
  refresh();
}

void AICardView::refresh() {
  title_->setText(c_.title());
  thinking_->setVisible(c_.busy());
  // Replacing the text resets the caret and the editor's own undo history, so it is skipped when
  // the change came from typing.
  if (editor_->toPlainText() != c_.text()) editor_->setPlainText(c_.text());
  if (auto* dim = qobject_cast<QGraphicsOpacityEffect*>(editor_->parentWidget()->graphicsEffect()))
    dim->setOpacity(c_.busy() ? 0.5 : 1);
  quick_->setEnabled(!c_.busy());
  undo_->setVisible(!c_.prev().isEmpty());
  // enter is not a published field, so a change to it shows up with the next refresh, not at once.
  insert_->setText(c_.enter ? QStringLiteral("Вставити й надіслати") : QStringLiteral("Вставити"));
  insert_->updateGeometry();
}

void AICardView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  strokeRounded(p, rect(), 16, BP::cardGround(), BP::white(0.14));
}

// Gives the panel the card's rounded outline in the panel's own coordinates. The radius of 16 must
// match the one in paintEvent, or the corners and the drawn line part. In a window that is not a
// KeyPanel the step is skipped.
void AICardView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (auto* panel = qobject_cast<KeyPanel*>(window())) {
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 16, 16);
    panel->keepShape(QRegion(shape.toFillPolygon().toPolygon()).translated(mapTo(panel, QPoint(0, 0))));
  }
}

}  // namespace nork
