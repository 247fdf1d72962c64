/*
 * Shows the conversation about one meeting, with a header above it and an input row below. The
 * model holds the chat: sending, clearing and closing go to it, and the view redraws from refresh
 * when an observed field changes. Refresh syncs the bubbles by line id, switches the hint, the
 * busy line and the dimming of the send button, and schedules a scroll when the number of lines
 * has changed. Text from the field or from an answer can also be turned into a task or an
 * important item through lineAction.
 */
#include "ui/meeting/chat_view.h"

#include <QAbstractButton>
#include <QCoro/QCoroTask>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBoundaryFinder>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "core/constants.h"
#include "core/kinds.h"
#include "model/model.h"
#include "model/model_chat.h"
#include "model/model_forming.h"
#include "ui/kit/chips.h"
#include "ui/kit/colors.h"
#include "ui/kit/look.h"
#include "ui/kit/shapes.h"
#include "ui/kit/small_spinner.h"
#include "ui/kit/surfaces.h"
#include "ui/kit/text_button.h"
#include "ui/meeting/prose.h"

namespace nork {

namespace {

// The plain text button of the line actions: navy, 12-point semibold.
TextButton* lineButton(const QString& text, QWidget* parent) {
  auto* b = new TextButton(text, kitFont(12, QFont::DemiBold), navy, parent);
  b->setDownColor(navy2);
  b->setPadding({2, 2, 1, 2});
  b->setAlignment(Qt::AlignHCenter);
  // A click must not take the keyboard focus away from the input field.
  b->setFocusPolicy(Qt::NoFocus);
  b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  return b;
}

// A rounded surface of one colour under its content.
class Surface : public QWidget {
 public:
  Surface(const QColor& fill, QWidget* parent) : QWidget(parent), fill_(fill) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(continuousRect(QRectF(rect()), corner), fill_);
  }

 private:
  QColor fill_;
};

// A word wider than the column would widen the chat past its panel and clip
// every line: such a word may break between any two of its characters (a
// zero-width space between them); other words wrap only between words.
QString breakableWords(const QString& text, const QFont& font, int width) {
  const QFontMetrics fm(font);
  static const QRegularExpression word(QStringLiteral("\\S+"));
  QString out;
  // Marks the end of the source text already copied to out. Words that fit are skipped here and
  // copied later with the gap before the next long word, or with the tail.
  qsizetype done = 0;
  for (auto it = word.globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch match = it.next();
    if (fm.horizontalAdvance(match.captured()) <= width) continue;
    out += QStringView(text).mid(done, match.capturedStart() - done);
    const QString longWord = match.captured();
    // Cutting at grapheme boundaries keeps a letter with its combining marks, or a compound emoji,
    // in one piece.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, longWord);
    qsizetype from = 0;
    for (qsizetype at = graphemes.toNextBoundary(); at != -1; at = graphemes.toNextBoundary()) {
      // Nothing goes before the first piece, so a too wide "abc" gets two zero-width spaces, after
      // a and after b.
      if (from > 0) out += QChar(0x200B);
      out += QStringView(longWord).mid(from, at - from);
      from = at;
    }
    done = match.capturedEnd();
  }
  // A match ends at 1 or later, so 0 means that no word was too wide and the text can be returned
  // untouched.
  if (done == 0) return text;
  out += QStringView(text).mid(done);
  return out;
}

// A wrapping label as wide as its text, up to `widest`.
class HugLabel : public QLabel {
 public:
  HugLabel(const QString& text, int widest, QWidget* parent) : QLabel(parent), widest_(widest) {
    setTextFormat(Qt::PlainText);
    setText(text);
    setWordWrap(true);
  }
  // Measures the longest line between explicit line breaks, caps it at widest_, and asks for the
  // height the wrapped text needs at that width. With widest_ at 300, a line of 120 pixels gives a
  // width of 122, and one of 500 gives 300 and wraps.
  QSize sizeHint() const override {
    const QFontMetrics fm(font());
    int natural = 0;
    for (const QString& line : text().split('\n'))
      natural = std::max(natural, fm.horizontalAdvance(line) + 2);
    const int w = std::min(natural, widest_);
    return {w, heightForWidth(w)};
  }
  // The same size as the minimum keeps a layout from squeezing the label and cutting off its last
  // lines.
  QSize minimumSizeHint() const override { return sizeHint(); }

 private:
  int widest_;
};

}  // namespace

ChatView::ChatView(Model& m, TranscriptPath txt, const QString& draft, QWidget* parent)
    : QWidget(parent), m_(m), txt_(std::move(txt)) {
  setObjectName(QStringLiteral("chatView"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  // Header: the title and the meeting's name, "Очистити" and "✕".
  auto* header = new QWidget(this);
  auto* head = new QHBoxLayout(header);
  head->setContentsMargins(14, 38, 14, 10);
  auto* titles = new QVBoxLayout;
  titles->setSpacing(1);
  titles->addWidget(
      plainLabel(QStringLiteral("Чат по зустрічі"), kitFont(15, QFont::DemiBold), navy, header));
  name_ = plainLabel(QString(), kitFont(12), muted, header);
  name_->setObjectName(QStringLiteral("chatMeeting"));
  // The name's own width is ignored, so a long meeting name cannot widen the chat.
  name_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  titles->addWidget(name_);
  head->addLayout(titles, 1);
  clear_ = new Action(
      QStringLiteral("Очистити"), false, [this] { saveChat(m_, txt_, {}); }, header);
  close_ = new Action(
      QStringLiteral("✕"), false, [this] { m_.chatOpen.set(false); }, header);
  head->addWidget(clear_);
  head->addWidget(close_);
  column->addWidget(header);
  column->addWidget(hairline(Qt::Horizontal, this));

  // The conversation.
  scroll_ = new QScrollArea(this);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  // Nothing can be scrolled sideways, so the content has to fit the width; breakableWords and the
  // widest values in bubble see to that.
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->viewport()->setAutoFillBackground(false);
  list_ = new QWidget;
  list_->setAutoFillBackground(false);
  lines_ = new QVBoxLayout(list_);
  lines_->setContentsMargins(18, 18, 18, 18);
  lines_->setSpacing(12);
  auto* hint = plainLabel(
      QStringLiteral(
          "Запитайте що завгодно по цій зустрічі: порахувати, знайти, хто що сказав, скласти задачі."),
      kitFont(14), muted, list_);
  hint->setWordWrap(true);
  hint->setObjectName(QStringLiteral("chatHint"));
  hint_ = hint;
  lines_->addWidget(hint_);
  // The hint already takes index 0 of the layout, hence the 1 for where the bubbles begin.
  bubbles_ = KeyedRows<QUuid, QWidget>(lines_, 1);
  thinking_ = busyLine(QStringLiteral("Nork AI думає…"), kitFont(13), ink2, 8, list_, ink2);
  thinking_->setObjectName(QStringLiteral("busy"));
  static_cast<QHBoxLayout*>(thinking_->layout())->addStretch(1);
  lines_->addWidget(thinking_);
  // Takes up the spare height, so a short conversation stays at the top.
  lines_->addStretch(1);
  scroll_->setWidget(list_);
  // QScrollArea::setWidget turns the background fill on again, so it has to be switched off after
  // that call.
  scroll_->widget()->setAutoFillBackground(false);
  column->addWidget(scroll_, 1);
  column->addWidget(hairline(Qt::Horizontal, this));

  // The input row.
  auto* input = new QWidget(this);
  auto* row = new QHBoxLayout(input);
  row->setContentsMargins(12, 12, 12, 12);
  row->setSpacing(8);
  field_ = new QLineEdit(input);
  field_->setPlaceholderText(QStringLiteral("Напишіть питання по зустрічі…"));
  field_->setAccessibleName(field_->placeholderText());
  field_->setFont(kitFont(14));
  field_->setMinimumHeight(30);
  field_->setStyleSheet(
      QStringLiteral("QLineEdit { background: white; border: 1px solid %1; border-radius: 6px; "
                     "padding: 3px 8px; color: %2; }")
          .arg(cssColor(faded(ink, 0.22)), ink.name()));
  // The draft is set before textChanged is connected, so the direct showActions call below is what
  // shows the buttons for a restored draft.
  field_->setText(draft);
  row->addWidget(field_, 1);
  task_ = lineButton(QStringLiteral("Задача"), input);
  important_ = lineButton(QStringLiteral("Важливо"), input);
  connect(task_, &QAbstractButton::clicked, this,
          [this] { lineAction(QString(kind::task), field_->text()); });
  connect(important_, &QAbstractButton::clicked, this,
          [this] { lineAction(QString(kind::important), field_->text()); });
  row->addWidget(task_);
  row->addWidget(important_);
  send_ = new Action(
      QStringLiteral("Надіслати"), true, [this] { send(); }, input);
  // Refresh and sendOpacity cast the button's effect to this type without a check, so it must stay
  // a QGraphicsOpacityEffect.
  send_->setGraphicsEffect(new QGraphicsOpacityEffect(send_));
  row->addWidget(send_);
  column->addWidget(input);

  const auto showActions = [this] {
    // Any character counts, spaces too.
    const bool typed = !field_->text().isEmpty();
    task_->setVisible(typed);
    important_->setVisible(typed);
  };
  connect(field_, &QLineEdit::textChanged, this, showActions);
  connect(field_, &QLineEdit::returnPressed, this, [this] { send(); });
  showActions();

  scrolling_ = new QVariantAnimation(this);
  scrolling_->setDuration(250);
  scrolling_->setEasingCurve(QEasingCurve::InOutCubic);
  connect(scrolling_, &QVariantAnimation::valueChanged, this,
          [this](const QVariant& v) { scroll_->verticalScrollBar()->setValue(v.toInt()); });

  // Chats bring new lines, asking the busy state, and titles the meeting's name in the header.
  observe(&m_, {ModelField::chats, ModelField::asking, ModelField::titles, ModelField::tick}, this,
          [this] { refresh(); });
  refresh();
}

// Asked per meeting, so a question under way in another meeting does not block this one.
bool ChatView::busy() const {
  return m_.asking().contains(txt_);
}

void ChatView::send() {
  // The send button is dimmed while busy but not disabled, and Return comes here too. Leaving
  // before the field is cleared keeps what was typed.
  if (busy()) return;
  const QString text = field_->text();
  field_->clear();
  ask(m_, txt_, text);
}

// Shared by the two buttons beside the field and the two under each answer; the item is marked as
// coming from the chat.
void ChatView::lineAction(const QString& kind, const QString& text) {
  form(m_, txt_, kind, std::nullopt, text, QString(source::chat), std::nullopt);
}

double ChatView::sendOpacity() const {
  const auto* effect = static_cast<QGraphicsOpacityEffect*>(send_->graphicsEffect());
  return effect ? effect->opacity() : 1.0;
}

QList<QWidget*> ChatView::bubbles() const {
  return bubbles_.rows();
}

// Builds one line of the conversation: the person's own text on navy at the right, or an answer
// with its two action buttons below. The id becomes the object name.
QWidget* ChatView::bubble(const QUuid& id, bool mine, const QString& text) {
  auto* line = new QWidget(list_);
  line->setObjectName(id.toString(QUuid::WithoutBraces));
  if (mine) {
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->addSpacing(40);
    row->addStretch(1);
    auto* back = new Surface(navy, line);
    auto* pad = new QVBoxLayout(back);
    pad->setContentsMargins(12, 8, 12, 8);
    // Taken off are the list's side margins (18 + 18), the gap at the left, the bubble's padding
    // (12 + 12) and room for the scroll bar, 116 in all.
    const int widest = int(chatWidth) - 36 - 40 - 24 - 16;
    auto* label = new HugLabel(breakableWords(text, kitFont(14), widest), widest, back);
    // Must be the same font the words were measured with above, or the breaks would not match the
    // drawn width.
    label->setFont(kitFont(14));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    pad->addWidget(label);
    row->addWidget(back);
    return line;
  }
  auto* stack = new QVBoxLayout(line);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(4);
  auto* back = new Surface(page, line);
  auto* pad = new QVBoxLayout(back);
  pad->setContentsMargins(12, 10, 12, 10);
  // The margins, the scroll bar and a bullet's mark beside the text.
  const int widest = int(chatWidth) - 36 - 24 - 16 - 16;
  pad->addWidget(proseLines(breakableWords(text, kitFont(14, QFont::DemiBold), widest), {}, back));
  stack->addWidget(back);
  auto* actions = new QHBoxLayout;
  actions->setSpacing(10);
  auto* toTask = lineButton(QStringLiteral("→ Задача"), line);
  auto* toImportant = lineButton(QStringLiteral("→ Важливо"), line);
  // Captures the original text by value: it outlives this call, and the zero-width spaces added
  // for display do not end up in the new item.
  connect(toTask, &QAbstractButton::clicked, this, [this, text] { lineAction(QString(kind::task), text); });
  connect(toImportant, &QAbstractButton::clicked, this,
          [this, text] { lineAction(QString(kind::important), text); });
  actions->addWidget(toTask);
  actions->addWidget(toImportant);
  actions->addStretch(1);
  stack->addLayout(actions);
  return line;
}

void ChatView::refresh() {
  name_->setText(m_.name(txt_));
  const QList<ChatLine> lines = chat(m_, txt_);
  clear_->setVisible(!lines.isEmpty());
  hint_->setVisible(lines.isEmpty());
  thinking_->setVisible(busy());
  if (auto* effect = static_cast<QGraphicsOpacityEffect*>(send_->graphicsEffect()))
    effect->setOpacity(busy() ? 0.5 : 1.0);

  // Bubbles are kept by the line's id; a line's text never changes.
  QList<QUuid> order;
  // The pointers lead into lines, which must therefore stay alive and unchanged until the sync is
  // done.
  QHash<QUuid, const ChatLine*> byId;
  for (const ChatLine& line : lines) {
    order << line.id;
    byId.insert(line.id, &line);
  }
  bubbles_.sync(order, [&](const QUuid& id) {
    const ChatLine& line = *byId.value(id);
    return bubble(line.id, line.mine, line.text);
  });

  const int count = int(lines.size());
  // Comparing counts keeps a tick or a new title from pulling the person back down while they read
  // earlier lines.
  if (count != shownCount_) {
    // A negative count marks the first fill, which jumps straight to its place, as does any change
    // made while the view is hidden.
    const bool animated = shownCount_ >= 0 && isVisible();
    shownCount_ = count;
    // Waits for the event loop, so the new bubble is in the layout before its position is read.
    if (count > 0) QTimer::singleShot(0, this, [this, animated] { scrollToLast(animated); });
  }
}

void ChatView::showEvent(QShowEvent*) {
  // Scrolls made while hidden may have used an outdated layout, so the position is set again on
  // showing.
  if (!bubbles_.keys().isEmpty()) QTimer::singleShot(0, this, [this] { scrollToLast(false); });
}

void ChatView::scrollToLast(bool animated) {
  if (bubbles_.keys().isEmpty()) return;
  QWidget* last = bubbles_.row(bubbles_.keys().last());
  if (!last) return;
  // Forces pending layout work now; otherwise y() could be the bubble's old position.
  lines_->activate();
  // The target is the top of the last bubble, so a long answer is read from its beginning.
  const int target = last->y();
  QScrollBar* bar = scroll_->verticalScrollBar();
  // A scroll still running would go on overwriting the new position.
  scrolling_->stop();
  if (!animated) {
    bar->setValue(target);
    return;
  }
  scrolling_->setStartValue(bar->value());
  // The bar cannot pass its maximum: for a target of 900 and a maximum of 700 the animation ends
  // at 700. Aiming at 900 would reach the bottom early and lose the slow finish.
  scrolling_->setEndValue(std::min(target, bar->maximum()));
  scrolling_->start();
}

}  // namespace nork
