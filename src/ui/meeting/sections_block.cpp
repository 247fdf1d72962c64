/*
 * Shows a meeting's sections as foldable cards and keeps them in step with the model. On each
 * observed change SectionsBlock::refresh reads the meeting's data again, has shareOut divide it,
 * and hands every card its SectionShare. Cards are matched by section id and rebuilt only when
 * their share differs, so unfolded details and a half-typed note survive a refresh. A card
 * rebuilds a part by making a fresh column and swapping it in with replace. Renaming, new notes
 * and the AI run go out through renameSec, addNote and makeSections; the card does not edit its
 * own share.
 */
#include "ui/meeting/sections_block.h"

#include <QCoro/QCoroTask>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "ai/sections_job.h"
#include "core/constants.h"
#include "core/dialogs.h"
#include "core/timecode.h"
#include "library/marks.h"
#include "model/model.h"
#include "model/model_ai.h"
#include "ui/kit/chips.h"
#include "ui/kit/colors.h"
#include "ui/kit/look.h"
#include "ui/kit/shapes.h"
#include "ui/kit/small_spinner.h"
#include "ui/kit/tip.h"
#include "ui/meeting/note_writes.h"
#include "ui/meeting/notes_box.h"

namespace nork {

namespace {

// A rounded fill behind its children.
class Tinted : public QWidget {
 public:
  Tinted(const QColor& fill, QWidget* parent) : QWidget(parent), fill_(fill) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(continuousRect(rect(), corner), fill_);
  }

 private:
  QColor fill_;
};

// A rounded square of colour, the mark of a bullet point.
class Dot : public QWidget {
 public:
  // bullet() counts on this height of 5 when it places the dot; change both together.
  Dot(const QColor& color, QWidget* parent) : QWidget(parent), color_(color) { setFixedSize(5, 5); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(continuousRect(rect(), 1), color_);
  }

 private:
  QColor color_;
};

// A text chip that never shrinks: the section number, the item's kind.
class Badge : public QWidget {
 public:
  Badge(const QString& text, const ChipLook& look, QSize fixed, QWidget* parent)
      : QWidget(parent), text_(text), look_(look) {
    // An invalid `fixed`, which QSize() is, asks for the size measured from the text and the look.
    setFixedSize(fixed.isValid() ? fixed : chipSize(text, look));
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  void setText(const QString& text) {
    text_ = text;
    update();
  }
  QString text() const { return text_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintChip(p, rect(), text_, look_);
  }

 private:
  QString text_;
  ChipLook look_;
};

// The transcript slice: as high as its lines at the width it gets, at most 260.
class Slice : public QScrollArea {
 public:
  explicit Slice(QWidget* parent) : QScrollArea(parent) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
  }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int w) const override {
    const int inner = widget() ? widget()->heightForWidth(w - 2 * frameWidth()) : 0;
    return std::min(std::max(inner, 0) + 2 * frameWidth(), 260);
  }
  // The hint uses the current width, because the height of wrapped lines means nothing without
  // one.
  QSize sizeHint() const override { return {QScrollArea::sizeHint().width(), heightForWidth(width())}; }
};

// A button whose label is a row of widgets; the whole row takes the press.
class RowButton : public QAbstractButton {
 public:
  // Callers fill row() and must then make the children transparent for the mouse, or a press on a
  // child would not go straight to the button.
  explicit RowButton(QWidget* parent) : QAbstractButton(parent), row_(new QHBoxLayout(this)) {
    row_->setContentsMargins(0, 0, 0, 0);
    setCursor(Qt::PointingHandCursor);
  }
  QHBoxLayout* row() const { return row_; }
  QSize sizeHint() const override { return row_->sizeHint(); }
  QSize minimumSizeHint() const override { return row_->minimumSize(); }

 protected:
  // QAbstractButton requires a paintEvent; an empty one leaves only the row's widgets to be seen.
  void paintEvent(QPaintEvent*) override {}

 private:
  QHBoxLayout* row_;
};

QLabel* label(const QString& text, double size, QFont::Weight weight, const QColor& color, QWidget* parent) {
  return plainLabel(text, kitFont(size, weight), color, parent);
}

QLabel* head(const QString& text, QWidget* parent) {
  QLabel* l = label(text, 11, QFont::Bold, muted, parent);
  l->setContentsMargins(0, 4, 0, 0);
  return l;
}

QWidget* bullet(const QString& text, const QColor& color, QWidget* parent) {
  auto* row = new QWidget(parent);
  auto* h = new QHBoxLayout(row);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(7);
  auto* dotBox = new QWidget(row);
  auto* v = new QVBoxLayout(dotBox);
  // On the first baseline, then 2 higher.
  const QFontMetrics fm(kitFont(13));
  // With an ascent of 13 the margin is 6, so the dot covers 6 to 11 and ends 2 above the baseline.
  // Small fonts stop at 0.
  v->setContentsMargins(0, std::max(0, fm.ascent() - 5 - 2), 0, 0);
  v->addWidget(new Dot(color, dotBox));
  v->addStretch(1);
  QLabel* l = label(text, 13, QFont::Normal, ink, row);
  l->setWordWrap(true);
  l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  l->setTextInteractionFlags(Qt::TextSelectableByMouse);
  h->addWidget(dotBox, 0, Qt::AlignTop);
  h->addWidget(l, 1);
  return row;
}

QPushButton* linkButton(const QString& text, QWidget* parent) {
  auto* b = new QPushButton(text, parent);
  b->setFlat(true);
  b->setFont(kitFont(12, QFont::DemiBold));
  b->setCursor(Qt::PointingHandCursor);
  b->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; text-align: left; color: %1; }")
                       .arg(navy.name()));
  return b;
}

// Callers and replace() cast the layout back to QVBoxLayout, so it must stay one.
QWidget* column(QWidget* parent, int spacing) {
  auto* w = new QWidget(parent);
  auto* v = new QVBoxLayout(w);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(spacing);
  return w;
}

// Swaps the built column in a holder. `old` is a reference to the card's own pointer, which is
// null before the first build and names the fresh column afterwards. `fresh` must come from
// column().
void replace(QVBoxLayout* holder, QWidget*& old, QWidget* fresh) {
  if (old) {
    // The old column may contain the very button whose press led here, so it cannot be deleted at
    // once. Hiding it takes it off the screen and out of the layout's sums until the event loop
    // deletes it.
    old->hide();
    old->deleteLater();
  }
  old = fresh;
  // Extra height goes below the rows, never between them.
  static_cast<QVBoxLayout*>(fresh->layout())->addStretch(1);
  // At index 0 the fresh column stands before a stretch the holder may have, and the holder's
  // widget becomes its parent.
  holder->insertWidget(0, fresh);
}

// One item as a pressable row: its kind, its title, then the person and due date where given. A
// press sets the model's card to this item.
QWidget* itemRow(Model& m, const TranscriptPath& txt, const MeetItem& item, QWidget* parent) {
  auto* b = new RowButton(parent);
  b->setObjectName(QStringLiteral("item:") + item.id);
  QHBoxLayout* h = b->row();
  h->setSpacing(6);
  h->addWidget(new Badge(markTitle(item.kind),
                         ChipLook{kitFont(10, QFont::DemiBold), Qt::white, navy, {5, 1, 5, 1}}, QSize(), b));
  QLabel* title = label(item.title, 13, QFont::Normal, ink, b);
  // The title's own width is ignored, so a long one cannot widen the row and the card with it; 40
  // is the least it gets.
  title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  title->setMinimumWidth(40);
  h->addWidget(title, 1);
  h->addSpacing(4);
  QStringList who;
  if (!item.who.isEmpty()) who << item.who;
  if (!item.due.isEmpty()) who << item.due;
  h->addWidget(label(who.join(QStringLiteral(" · ")), 11, QFont::Normal, ink2, b));
  // Has to come after all the labels are added, since it reaches only the children that exist now.
  for (QWidget* w : b->findChildren<QWidget*>()) w->setAttribute(Qt::WA_TransparentForMouseEvents);
  // The path and id are copied, because `item` belongs to a share that may be replaced while the
  // row lives. The model is held by reference and must outlive the row.
  QObject::connect(b, &QAbstractButton::clicked, b, [&m, txt, id = item.id] {
    m.card.set(CardRef{txt, id});
  });
  return b;
}

// Time, speaker and words as rich text, with everything from the transcript escaped. A missing or
// empty speaker gives no name and no colon. Passing both values to one arg() call fills them in a
// single pass, so a "%1" spoken in the text is not taken for a place to fill.
QString lineHtml(const TLine& line) {
  QString html = QStringLiteral("<span style=\"color:%1\">%2&nbsp;&nbsp;</span>")
                     .arg(muted.name(), timecode(line.t).toHtmlEscaped());
  if (line.who && !line.who->isEmpty())
    html += QStringLiteral("<b style=\"color:%1\">%2: </b>").arg(navy.name(), line.who->toHtmlEscaped());
  html += QStringLiteral("<span style=\"color:%1\">%2</span>").arg(ink.name(), line.text.toHtmlEscaped());
  return html;
}

}  // namespace

// ---------------------------------------------------------------- the card

SectionCard::SectionCard(Model& m, const TranscriptPath& txt, const SectionShare& share, QWidget* parent)
    : QWidget(parent), m_(m), txt_(txt), share_(share) {
  // The frame is built once, with empty labels and empty holders. set() at the end fills them, so
  // every widget it touches must exist by then.
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(12, 12, 12, 12);
  v->setSpacing(8);

  auto* headRow = new QHBoxLayout;
  headRow->setSpacing(8);
  auto* fold = new RowButton(this);
  fold->row()->setSpacing(8);
  arrow_ = label(QString(), 10, QFont::Normal, muted, fold);
  auto* number = new Tinted(navy, fold);
  number->setFixedSize(22, 22);
  auto* numberLayout = new QHBoxLayout(number);
  numberLayout->setContentsMargins(0, 0, 0, 0);
  number_ = label(QString(), 12, QFont::Bold, Qt::white, number);
  number_->setAlignment(Qt::AlignCenter);
  numberLayout->addWidget(number_);
  name_ = label(QString(), 14, QFont::Bold, ink, fold);
  range_ = label(QString(), 12, QFont::Normal, muted, fold);
  fold->row()->addWidget(arrow_);
  fold->row()->addWidget(number);
  fold->row()->addWidget(name_);
  fold->row()->addWidget(range_);
  // The search goes down through all levels, so it also reaches the digit inside its coloured
  // square.
  for (QWidget* w : fold->findChildren<QWidget*>()) w->setAttribute(Qt::WA_TransparentForMouseEvents);
  fold_ = fold;
  // The key is worked out at the press, from the share the card holds then.
  connect(fold_, &QAbstractButton::clicked, this, [this] { m_.toggleFold(foldKey()); });
  headRow->addWidget(fold_);

  ai_ = label(QStringLiteral("назва від Nork AI"), 11, QFont::Normal, muted, this);
  headRow->addWidget(ai_);
  rename_ = new QToolButton(this);
  rename_->setAutoRaise(true);
  rename_->setIcon(QIcon(symbolPixmap(QStringLiteral("pencil"), 11, muted, devicePixelRatioF())));
  rename_->setIconSize(QSize(11, 11));
  setTip(rename_, QStringLiteral("Змінити назву розділу"));
  rename_->setCursor(Qt::PointingHandCursor);
  rename_->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 2px; }"));
  connect(rename_, &QToolButton::clicked, this, [this] { rename(); });
  headRow->addWidget(rename_);
  headRow->addStretch(1);
  headRow->addSpacing(8);
  counts_ = label(QString(), 11, QFont::Normal, muted, this);
  headRow->addWidget(counts_);
  v->addLayout(headRow);

  body_ = new QWidget(this);
  auto* cols = new QHBoxLayout(body_);
  cols->setContentsMargins(0, 0, 0, 0);
  cols->setSpacing(18);
  auto* leftCol = new QWidget(body_);
  // Each holder carries one built column at a time, which replace() exchanges. This one has a
  // stretch below it, so the column stays at the top when the right side is higher.
  leftHolder_ = new QVBoxLayout(leftCol);
  leftHolder_->setContentsMargins(0, 0, 0, 0);
  leftHolder_->addStretch(1);
  auto* rightCol = new QWidget(body_);
  auto* right = new QVBoxLayout(rightCol);
  right->setContentsMargins(0, 0, 0, 0);
  right->setSpacing(6);
  right->addWidget(head(QStringLiteral("ПРИМІТКИ"), rightCol));
  auto* notesBox = new QWidget(rightCol);
  notesHolder_ = new QVBoxLayout(notesBox);
  notesHolder_->setContentsMargins(0, 0, 0, 0);
  right->addWidget(notesBox);
  // The field lies outside both holders on this side, so rebuilding the notes or the transcript
  // leaves a half-typed note and its cursor alone.
  field_ = new QLineEdit(rightCol);
  field_->setFont(kitFont(12));
  field_->setPlaceholderText(QStringLiteral("＋ Примітка до цього розділу"));
  field_->setAccessibleName(field_->placeholderText());
  connect(field_, &QLineEdit::returnPressed, this, [this] { addDraft(); });
  right->addWidget(field_);
  auto* textBox = new QWidget(rightCol);
  textHolder_ = new QVBoxLayout(textBox);
  textHolder_->setContentsMargins(0, 0, 0, 0);
  right->addWidget(textBox);
  right->addStretch(1);
  cols->addWidget(leftCol, 1);
  cols->addWidget(rightCol, 1);
  v->addWidget(body_);

  // Folding changes no share, so only the visibility and the arrow follow; the columns are not
  // rebuilt.
  observe(&m_, {ModelField::flipped}, this, [this] {
    body_->setVisible(open());
    syncHead();
  });
  set(share);
}

QString SectionCard::foldKey() const {
  return sectionFoldKey(stemOf(txt_), share_.s.id);
}

bool SectionCard::open() const {
  // The fold state lives in the model under the key, not in the card, so a card made anew for the
  // same section finds it again.
  return m_.isOpen(foldKey(), true);
}

// The share is replaced first, since everything after it reads share_. showLong_ and showText_ are
// left as they are, so what the reader unfolded stays unfolded with the new contents.
void SectionCard::set(const SectionShare& share) {
  share_ = share;
  syncHead();
  buildLeft();
  buildNotes();
  buildText();
  body_->setVisible(open());
}

void SectionCard::syncHead() {
  const MeetSection& s = share_.s;
  arrow_->setText(open() ? QStringLiteral("▾") : QStringLiteral("▸"));
  // Ids are shown one higher: section 0 is number 1.
  number_->setText(QString::number(s.id + 1));
  name_->setText(s.name);
  range_->setText(sectionRange(s));
  ai_->setVisible(s.ai);
  counts_->setText(
      QStringLiteral("приміток %1 · задач %2").arg(share_.notes.size()).arg(share_.tasks.size()));
}

// Builds the left column anew: short points or a line saying there are none, the long points when
// unfolded, then problems and items. Apart from the short points, a part with nothing to show
// leaves out its heading too.
void SectionCard::buildLeft() {
  QWidget* col = column(nullptr, 5);
  auto* v = static_cast<QVBoxLayout*>(col->layout());
  const std::optional<SectionInfo>& info = share_.info;
  // A missing description, a missing list and an empty list all come out as an empty list, so the
  // code below has one case to test.
  const QStringList shortList = info ? info->short_.value_or(QStringList{}) : QStringList{};
  const QStringList longList = info ? info->long_.value_or(QStringList{}) : QStringList{};
  const QStringList problems = info ? info->problems.value_or(QStringList{}) : QStringList{};
  if (!shortList.isEmpty()) {
    for (const QString& point : shortList) v->addWidget(bullet(point, navy, col));
  } else {
    v->addWidget(label(QStringLiteral("Опису розділу ще немає"), 12, QFont::Normal, muted, col));
  }
  // The old button goes away with the old column, and there may be no new one, so the pointer must
  // not keep its value.
  longButton_ = nullptr;
  if (!longList.isEmpty()) {
    longButton_ = linkButton(showLong_ ? QStringLiteral("Сховати деталі")
                                       : QStringLiteral("Детальніше · ") + QString::number(longList.size()),
                             col);
    // The rebuild replaces this button while its press is still being handled; replace() allows
    // for that by deleting later.
    connect(longButton_, &QPushButton::clicked, this, [this] {
      showLong_ = !showLong_;
      buildLeft();
    });
    v->addWidget(longButton_);
    if (showLong_) {
      for (const QString& point : longList) v->addWidget(bullet(point, muted, col));
    }
  }
  if (!problems.isEmpty()) {
    v->addWidget(head(QStringLiteral("ПРОБЛЕМИ"), col));
    for (const QString& p : problems) v->addWidget(bullet(p, alarm, col));
  }
  if (!share_.tasks.isEmpty()) {
    v->addWidget(head(QStringLiteral("ЗАДАЧІ Й ВАЖЛИВЕ"), col));
    for (const MeetItem& item : share_.tasks) v->addWidget(itemRow(m_, txt_, item, col));
  }
  replace(leftHolder_, left_, col);
}

void SectionCard::buildNotes() {
  QWidget* col = column(nullptr, 6);
  auto* v = static_cast<QVBoxLayout*>(col->layout());
  if (share_.notes.isEmpty())
    v->addWidget(
        label(QStringLiteral("Під час цього розділу приміток не писали"), 12, QFont::Normal, muted, col));
  for (const NoteLine& n : share_.notes) {
    auto* box = new Tinted(faded(orange, 0.08), col);
    box->setObjectName(QStringLiteral("noteBox"));
    auto* b = new QVBoxLayout(box);
    b->setContentsMargins(8, 8, 8, 8);
    b->setSpacing(3);
    b->addWidget(noteRow(m_, txt_, n, box));
    // Only this section's lines are searched. A note at second 605 of a section that starts at 600
    // gets no words from before 600, although around() would reach back to 530. An untimed note
    // gets no context.
    const QString said = n.t ? around(share_.lines, *n.t) : QString();
    if (!said.isEmpty()) {
      QLabel* context = label(QStringLiteral("«") + said + QStringLiteral("»"), 11, QFont::Normal, ink2, box);
      context->setObjectName(QStringLiteral("context"));
      context->setWordWrap(true);
      context->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      context->setTextInteractionFlags(Qt::TextSelectableByMouse);
      // At most three lines of context; longer speech is cut off there.
      context->setMaximumHeight(QFontMetrics(context->font()).lineSpacing() * 3);
      context->setContentsMargins(42, 0, 0, 0);
      b->addWidget(context);
    }
    v->addWidget(box);
  }
  replace(notesHolder_, notes_, col);
}

// The labels for the lines are made only while the transcript is unfolded, so a long section costs
// no more than its button when closed.
void SectionCard::buildText() {
  QWidget* col = column(nullptr, 6);
  auto* v = static_cast<QVBoxLayout*>(col->layout());
  textButton_ = nullptr;
  // Both pointers name parts of the column about to be replaced, and without lines or while folded
  // nothing new takes the place of the slice.
  slice_ = nullptr;
  if (!share_.lines.isEmpty()) {
    textButton_ = linkButton(showText_ ? QStringLiteral("Сховати стенограму розділу")
                                       : QStringLiteral("Стенограма розділу (%1)").arg(share_.lines.size()),
                             col);
    textButton_->setContentsMargins(0, 2, 0, 0);
    connect(textButton_, &QPushButton::clicked, this, [this] {
      showText_ = !showText_;
      buildText();
    });
    v->addWidget(textButton_);
    if (showText_) {
      auto* scroll = new Slice(col);
      scroll->setFrameShape(QFrame::NoFrame);
      scroll->setWidgetResizable(true);
      scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      // The same limit as in Slice::heightForWidth, here also for a layout with height to spare.
      // The two must change together.
      scroll->setMaximumHeight(260);
      scroll->setStyleSheet(QStringLiteral("QScrollArea { background: white; border-radius: 6px; }"));
      auto* inner = new Tinted(Qt::white, scroll);
      auto* lines = new QVBoxLayout(inner);
      lines->setContentsMargins(8, 8, 8, 8);
      lines->setSpacing(5);
      for (const TLine& line : share_.lines) {
        auto* l = new QLabel(lineHtml(line), inner);
        l->setTextFormat(Qt::RichText);
        l->setFont(kitFont(12));
        l->setWordWrap(true);
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        lines->addWidget(l);
      }
      lines->addStretch(1);
      scroll->setWidget(inner);
      scroll->viewport()->setAutoFillBackground(false);
      slice_ = scroll;
      v->addWidget(scroll);
    }
  }
  replace(textHolder_, text_, col);
}

void SectionCard::rename() {
  const std::optional<QString> name = askName(QStringLiteral("Назва розділу"), share_.s.name);
  // No name came back from the dialog, so nothing is written.
  if (!name) return;
  // The label is not touched here: the new name appears once a refresh brings a share that carries
  // it.
  renameSec(m_, txt_, share_.s.id, *name);
}

void SectionCard::addDraft() {
  // Read before the field is cleared. Clearing comes before addNote, so the field is already empty
  // if the note leads to a refresh.
  const QString draft = field_->text();
  field_->clear();
  // With a last note at 640 the new one gets 640 as well; in a section without notes it gets the
  // section's start.
  addNote(m_, txt_, newNoteTime(share_.notes, share_.s), draft);
}

void SectionCard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillPath(continuousRect(rect(), corner), faded(page, 0.7));
}

// ---------------------------------------------------------------- the block

SectionsBlock::SectionsBlock(Model& m, const TranscriptPath& txt, QWidget* parent)
    : QWidget(parent), m_(m), txt_(txt), layout_(new QVBoxLayout(this)) {
  // The order in this layout is fixed: the progress line at 0, the idle row at 1, the cards from 2
  // on, and a stretch last. refresh() inserts cards by these numbers, so a widget added above them
  // shifts its offset.
  layout_->setContentsMargins(14, 0, 14, 12);
  layout_->setSpacing(10);

  progress_ = busyLine(QStringLiteral("Nork AI розбирає розділи…"), kitFont(12, QFont::DemiBold), ink2, 8,
                       this, ink2);
  static_cast<QHBoxLayout*>(progress_->layout())->addStretch(1);
  layout_->addWidget(progress_);

  idle_ = new QWidget(this);
  idleLayout_ = new QHBoxLayout(idle_);
  idleLayout_->setContentsMargins(0, 0, 0, 0);
  idleLayout_->setSpacing(8);
  state_ = label(QString(), 12, QFont::Normal, muted, idle_);
  failure_ = label(QString(), 12, QFont::Normal, alarm, idle_);
  failure_->setWordWrap(true);
  failure_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // Two lines of an error at most, so a long message cannot push the cards down.
  failure_->setMaximumHeight(QFontMetrics(failure_->font()).lineSpacing() * 2);
  idleLayout_->addWidget(state_);
  idleLayout_->addWidget(failure_, 1);
  idleLayout_->addStretch(0);
  idleLayout_->addSpacing(8);
  layout_->addWidget(idle_);
  layout_->addStretch(1);

  // These three fields lead to a full refresh. Folding is observed by each card for itself and
  // does not come through here.
  observe(&m_, {ModelField::tick, ModelField::sectioning, ModelField::errors}, this, [this] { refresh(); });
  refresh();
}

// Reads everything anew and brings the widgets in line with it. It may run often, so it changes as
// little as it can: the button only when its look changes, a card only when its share does.
void SectionsBlock::refresh() {
  const QList<MeetSection> sections = sectionsOf(txt_);
  const QList<SectionInfo> infos = sectionInfo(txt_);
  const QList<TLine> lines = timedLines(txt_);
  // Notes that could not be given are treated as no notes, and the sections are still shown.
  const QList<NoteLine> notes = timedNotes(txt_).value_or(QList<NoteLine>{});
  const QList<MeetItem> items = m_.itemsOf(txt_);

  const bool running = m_.sectioning().contains(txt_);
  // Either the progress line or the idle row is visible, never both, so the button cannot be
  // pressed while this transcript is being worked on.
  progress_->setVisible(running);
  idle_->setVisible(!running);
  state_->setText(infos.isEmpty()
                      ? QStringLiteral("Опису по розділах ще немає")
                      : QStringLiteral("Межі розділів: натискання «Наступний розділ» під час запису"));
  // Without an entry under this key the value is an empty string, and the label is hidden.
  const QString failure = m_.errors().value(sectionKey(txt_));
  failure_->setText(failure);
  failure_->setVisible(!failure.isEmpty());
  const bool filled = infos.isEmpty();
  // The label and the fill are given when the button is made, so going from no descriptions to
  // some, or back, needs a new one. On the first call there is none yet.
  if (!button_ || button_->filled() != filled) {
    delete button_;
    button_ = new Action(
        filled ? QStringLiteral("Розібрати за розділами") : QStringLiteral("Перерозібрати"), filled,
        [this] { makeSections(m_, txt_); }, idle_);
    idleLayout_->addWidget(button_);
  }

  const QList<SectionShare> shares = shareOut(sections, infos, lines, notes, items);
  QList<SectionCard*> kept;
  for (const SectionShare& share : shares) {
    // Looks for the card that already shows this section. Using it again keeps its unfolded parts
    // and the text in its note field, which a new card would lose.
    SectionCard* card = nullptr;
    for (SectionCard* c : cards_) {
      if (c->share().s.id == share.s.id) card = c;
    }
    if (card) {
      // An equal share leaves the card untouched, and with it any text selected in it and the
      // scroll position of its transcript.
      if (!(card->share() == share)) card->set(share);
    } else {
      card = new SectionCard(m_, txt_, share, this);
    }
    kept << card;
  }
  for (SectionCard* c : cards_) {
    if (!kept.contains(c)) {
      // Deletion waits for the event loop, so the card is hidden now to disappear at once.
      c->hide();
      c->deleteLater();
    }
  }
  // From here on cards_ holds the cards in the order of the sections, without those being deleted.
  cards_ = kept;
  for (qsizetype i = 0; i < cards_.size(); ++i) {
    // Each card is taken out and put back at its place, which also corrects the order when
    // sections were added or removed between others. Card 0 goes to index 2, card 1 to index 3,
    // and the stretch stays behind them.
    layout_->removeWidget(cards_[i]);
    layout_->insertWidget(int(2 + i), cards_[i]);
  }
}

}  // namespace nork
