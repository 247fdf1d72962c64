/*
 * Lays out the meeting's dashboard: two columns of panels, then sections, files and the long
 * description, all in one scrolling page. The constructor builds the frames once, leaving an empty
 * host for each description, and refresh() fills them and runs again whenever the observed model
 * fields change. For each kind, refreshSection() works out a state, text and warning, and calls
 * build() only if one of them differs from what is shown. The same refresh() chooses between the
 * compact layout, with a tall tasks panel and a button for notes, and the one with an open notes
 * panel.
 */
#include "ui/meeting/meet_dash.h"
#include "ui/meeting/attach_block.h"
#include "ui/meeting/problems_body.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoro/QCoroTask>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "ai/descriptions.h"
#include "core/constants.h"
#include "core/globals.h"
#include "core/stored_files.h"
#include "library/sections.h"
#include "model/model.h"
#include "model/model_ai.h"
#include "model/model_chat.h"
#include "model/model_shaping.h"
#include "tasks/items_store.h"
#include "ui/kit/chips.h"
#include "ui/kit/colors.h"
#include "ui/kit/hover.h"
#include "ui/kit/look.h"
#include "ui/kit/shapes.h"
#include "ui/kit/small_spinner.h"
#include "ui/kit/surfaces.h"
#include "ui/meeting/notes_box.h"
#include "ui/meeting/prose.h"
#include "ui/meeting/sections_block.h"
#include "ui/meeting/tasks_view.h"

namespace nork {

namespace {

constexpr int panelHeight = 300;
// Keeps both columns equally high. The left one is 300 + 16 + 300 = 616; the compact right one is
// 568 for tasks, a gap of 16 and the notes button of 32, again 616. A change to panelHeight, the
// spacing or the button's height has to be carried over here.
constexpr int compactTasksHeight = 568;

// A titled card; with a height it is exactly that high. A corner widget stands
// over its top trailing corner.
class Panel : public Card {
 public:
  // Each panel enters itself in the caller's list, which MeetDash::panel() later searches by
  // title.
  Panel(const QString& title, QList<QWidget*>& all, QWidget* parent) : Card(parent) {
    all << this;
    setObjectName(QStringLiteral("panel"));
    box_ = new QVBoxLayout(this);
    box_->setContentsMargins(0, 0, 0, 0);
    box_->setSpacing(0);
    title_ = plainLabel(title, kitFont(13, QFont::Bold), navy, this);
    title_->setObjectName(QStringLiteral("panelTitle"));
    title_->setContentsMargins(16, 14, 16, 8);
    box_->addWidget(title_);
  }

  QLabel* title() const { return title_; }
  // The stretch gives the content all the height left under the title.
  void setContent(QWidget* content) { box_->addWidget(content, 1); }
  // The corner widget is in no layout: it is raised over what the panel already holds and placed
  // by hand, now and after every resize.
  void setCorner(QWidget* corner) {
    corner_ = corner;
    corner_->raise();
    placeCorner();
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    Card::resizeEvent(event);
    placeCorner();
  }

 private:
  void placeCorner() {
    if (!corner_) return;
    corner_->resize(corner_->sizeHint());
    // Keeps 10 pixels to the right edge and 9 to the top: in a panel 500 wide, a corner 110 wide
    // starts at 500 - 110 - 10 = 380.
    corner_->move(width() - corner_->width() - 10, 9);
  }

  QVBoxLayout* box_;
  QLabel* title_;
  QWidget* corner_ = nullptr;
};

// A label inside a button keeps its own colour, not the button's text colour.
QLabel* buttonLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
  QLabel* label = plainLabel(text, font, color, parent);
  // Without a role of its own, a label takes the one that goes with its parent's background, which
  // in a button is ButtonText.
  label->setForegroundRole(QPalette::WindowText);
  return label;
}

// The inner widget follows the viewport's width, so text wraps and no horizontal bar is needed.
QScrollArea* clearScroll(QWidget* parent) {
  auto* area = new QScrollArea(parent);
  area->setFrameShape(QFrame::NoFrame);
  area->setWidgetResizable(true);
  area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  slimScrollBar(area);
  area->viewport()->setAutoFillBackground(false);
  return area;
}

// The scroll area takes ownership, so callers may create the inner widget without a parent. They
// hand it over with its layout already set, as QScrollArea requires.
void setScrolled(QScrollArea* area, QWidget* inner) {
  area->setWidget(inner);
  inner->setAutoFillBackground(false);  // setWidget turns it on; the card shows through
}

// The warning that the speakers were guessed from what they said; it leads to
// the task split, where they are named.
class SpeakerWarning : public QAbstractButton {
 public:
  explicit SpeakerWarning(QWidget* parent) : QAbstractButton(parent) {
    setObjectName(QStringLiteral("speakerWarning"));
    setCursor(Qt::PointingHandCursor);
    const QFont font = kitFont(12, QFont::DemiBold);
    // paintEvent() does not draw this text; it is passed to the child label below, and assistive
    // tools read it as the button's name.
    setText(QStringLiteral("Хто що казав визначено за змістом, не за голосом. Перевірте в «Розділенні»."));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 7, 10, 7);
    row->setSpacing(6);
    auto* sign = new QLabel(this);
    // The icon is as wide as the font's ascent, but its box is one text line high and aligned to
    // the top, so it stays beside the first line when the label wraps.
    const int pixels = QFontMetrics(font).ascent();
    sign->setPixmap(
        symbolPixmap(QStringLiteral("exclamationmark.triangle.fill"), pixels, orange, devicePixelRatioF()));
    sign->setFixedSize(pixels, QFontMetrics(font).height());
    sign->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    row->addWidget(sign, 0, Qt::AlignTop);
    auto* label = buttonLabel(text(), font, brown, this);
    label->setWordWrap(true);
    row->addWidget(label, 1);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  }

  QSize sizeHint() const override { return layout()->sizeHint(); }
  bool hasHeightForWidth() const override { return true; }
  // The label wraps, so a narrower column needs a higher button.
  int heightForWidth(int w) const override { return layout()->totalHeightForWidth(w); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(continuousRect(QRectF(rect()), corner), faded(orange, 0.12));
  }
};

// "Відкрити всі ↗": navy text, a faint navy fill under the pointer.
class OpenAll : public QAbstractButton {
 public:
  explicit OpenAll(QWidget* parent) : QAbstractButton(parent) {
    setObjectName(QStringLiteral("openAll"));
    setText(QStringLiteral("Відкрити всі"));
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(4);
    row->addWidget(buttonLabel(text(), kitFont(12, QFont::DemiBold), navy, this));
    auto* arrow = new QLabel(this);
    arrow->setPixmap(symbolPixmap(QStringLiteral("arrow.up.right"), 10, navy, devicePixelRatioF()));
    row->addWidget(arrow, 0, Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    hoverFill(this);
  }
  QSize sizeHint() const override { return layout()->sizeHint(); }

 protected:
  void paintEvent(QPaintEvent*) override {}
};

// "＋ Примітки": a card 32 high across the column, clickable all over.
class PlusNotes : public QAbstractButton {
 public:
  explicit PlusNotes(QWidget* parent) : QAbstractButton(parent) {
    setObjectName(QStringLiteral("plusNotes"));
    setText(QStringLiteral("＋ Примітки"));
    setCursor(Qt::PointingHandCursor);
    setFont(kitFont(13, QFont::DemiBold));
    setFixedHeight(32);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    lift(this, 2, cardCorner);
  }
  // Adds 16 pixels on each side of the centred text: a text 90 wide asks for 122 by 32. The width
  // is only a wish, as the Expanding policy lets the column stretch it.
  QSize sizeHint() const override { return {fontMetrics().horizontalAdvance(text()) + 32, 32}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintCard(p, QRectF(rect()));
    p.setPen(navy);
    p.drawText(rect(), Qt::AlignCenter, text());
  }
};

// Reads the notes from disk on every call. A meeting without a notes path and a file that can't be
// read both count as empty notes.
QString notesText(const TranscriptPath& txt) {
  const QString file = meetingPath(globals().manualDir, stemOf(txt), QStringLiteral(".txt"));
  return file.isEmpty() ? QString() : readText(file).value_or(QString());
}

bool holdsFocus(const QWidget* widget) {
  const QWidget* focus = QApplication::focusWidget();
  // isAncestorOf() is false for the widget itself, so only focus inside it counts.
  return focus && widget->isAncestorOf(focus);
}

}  // namespace

// Three items with no notes and the notes not opened give the compact layout; two items don't, nor
// does a single character of notes, even a space.
bool compactDash(const QString& notesText, bool notesOpen, qsizetype items) {
  return notesText.isEmpty() && !notesOpen && items > 2;
}

// The notes panel starts with an empty title and the description hosts start bare; the refresh()
// at the end completes them.
MeetDash::MeetDash(Model& m, const TranscriptPath& txt, QWidget* parent) : QWidget(parent), m_(m), txt_(txt) {
  setObjectName(QStringLiteral("meetDash"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* page = clearScroll(this);
  page->setObjectName(QStringLiteral("dashScroll"));
  page->viewport()->setGraphicsEffect(new FadeEdges(10, 26, page));
  outer->addWidget(page);

  // Has no parent until setScrolled() hands it to the page at the end, once it is filled.
  auto* content = new QWidget;
  auto* stack = new QVBoxLayout(content);
  stack->setContentsMargins(0, 10, 0, 24);
  stack->setSpacing(16);

  auto* row = new QHBoxLayout;
  row->setSpacing(16);
  stack->addLayout(row);
  // Each column takes half the row, whatever its panels would like.
  auto column = [&] {
    auto* w = new QWidget(content);
    w->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* box = new QVBoxLayout(w);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(16);
    box->setAlignment(Qt::AlignTop);
    row->addWidget(w, 1, Qt::AlignTop);
    return box;
  };
  QVBoxLayout* left = column();
  QVBoxLayout* right = column();

  // Makes a panel with an empty host and records the host under its kind. refresh() goes through
  // Kind::allCases() and uses each host unchecked, so every kind needs a panel made here. A fixed
  // panel scrolls inside itself; the other grows with its text.
  auto descPanel = [&](Kind kind, QVBoxLayout* into, bool fixed) {
    auto* panel = new Panel(kind.title(), panels_, content);
    if (fixed) panel->setFixedHeight(panelHeight);
    auto* host = new QWidget(panel);
    host->setObjectName(kind.id());
    auto* box = new QVBoxLayout(host);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    panel->setContent(host);
    into->addWidget(panel);
    sections_[kind.value()].host = host;
  };
  descPanel(Kind::Short, left, true);
  descPanel(Kind::Problems, left, true);

  auto* tasksPanel = new Panel(QStringLiteral("Задачі"), panels_, content);
  tasks_ = new TasksView(m_, txt_, tasksPanel);
  tasksPanel->setContent(tasks_);
  openAll_ = new OpenAll(tasksPanel);
  connect(openAll_, &QAbstractButton::clicked, this, [this] { m_.openTasks(txt_); });
  tasksPanel->setCorner(openAll_);
  right->addWidget(tasksPanel);
  tasksPanel_ = tasksPanel;

  plusNotes_ = new PlusNotes(content);
  connect(plusNotes_, &QAbstractButton::clicked, this, [this] {
    // Once set, the flag rules out the compact layout, so the refresh swaps this button for the
    // notes panel even though the notes are still empty.
    notesOpen_ = true;
    refresh();
  });
  right->addWidget(plusNotes_);
  auto* notesPanel = new Panel(QString(), panels_, content);
  notesPanel->setFixedHeight(panelHeight);
  notesTitle_ = notesPanel->title();
  notes_ = new NotesBox(m_, txt_, notesPanel);
  notesPanel->setContent(notes_);
  right->addWidget(notesPanel);
  notesPanel_ = notesPanel;

  auto* sectionsPanel = new Panel(QStringLiteral("Розділи"), panels_, content);
  sectionsBlock_ = new SectionsBlock(m_, txt_, sectionsPanel);
  sectionsPanel->setContent(sectionsBlock_);
  stack->addWidget(sectionsPanel);
  sectionsPanel_ = sectionsPanel;

  auto* filesPanel = new Panel(QStringLiteral("Файли й посилання"), panels_, content);
  auto* files = new QWidget(filesPanel);
  auto* filesBox = new QVBoxLayout(files);
  filesBox->setContentsMargins(12, 0, 12, 10);
  filesBox->addWidget(new AttachBlock(m_, txt_, std::nullopt, false, files));
  filesPanel->setContent(files);
  stack->addWidget(filesPanel);

  descPanel(Kind::Long, stack, false);
  stack->addStretch(1);
  setScrolled(page, content);

  observe(&m_, {ModelField::busy, ModelField::tick, ModelField::shaping}, this, [this] { refresh(); });
  // Has to come last: it uses the hosts and the tasks, notes and sections panels made above.
  refresh();
}

MeetDash::State MeetDash::state(Kind kind) const {
  // value() returns a default entry for an unknown kind and adds nothing, unlike the operator[] in
  // refreshSection().
  return sections_.value(kind.value()).state;
}

QString MeetDash::shownText(Kind kind) const {
  return sections_.value(kind.value()).text;
}

// Finds a panel by its current title, so the notes panel answers to whichever of its two titles
// refresh() gave it. isHidden() looks at the panel's own flag alone, so a panel counts even before
// the dashboard is on screen. The cast holds because the list is filled by Panel's constructor.
QWidget* MeetDash::panel(const QString& title) const {
  for (QWidget* p : panels_)
    if (static_cast<Panel*>(p)->title()->text() == title && !p->isHidden()) return p;
  return nullptr;
}

QAbstractButton* MeetDash::speakerWarning() const {
  // A replaced text is hidden at once but remains a child until its deferred deletion, so two
  // warnings can exist for a moment.
  for (auto* b : findChildren<QAbstractButton*>(QStringLiteral("speakerWarning")))
    if (b->isVisibleTo(this)) return b;  // not one on its way out
  return nullptr;
}

void MeetDash::refresh() {
  for (const Kind kind : Kind::allCases()) refreshSection(kind);

  // Emptying the notes while typing in them keeps them on screen.
  if (notesPanel_->isVisibleTo(this) && holdsFocus(notesPanel_)) notesOpen_ = true;
  // Decided after the focus check above, which may just have set notesOpen_. Exactly one of the
  // notes button and the notes panel is then visible.
  compact_ = compactDash(notesText(txt_), notesOpen_, itemsOf(txt_).size());
  tasksPanel_->setFixedHeight(compact_ ? compactTasksHeight : panelHeight);
  plusNotes_->setVisible(compact_);
  notesPanel_->setVisible(!compact_);

  const bool hasSections = !sectionsOf(txt_).isEmpty();
  notesTitle_->setText(hasSections ? QStringLiteral("Примітки за розділами") : QStringLiteral("Примітки"));
  sectionsPanel_->setVisible(hasSections);
}

// Work in progress wins over a stored text, so a description being rewritten shows the busy line
// instead of its old words. Without either, the panel offers to generate one.
void MeetDash::refreshSection(Kind kind) {
  Shown& shown = sections_[kind.value()];
  Shown now;
  if (m_.busy().contains(key(txt_, kind))) {
    now.state = State::generating;
  } else if (const std::optional<QString> full = fullText(txt_, kind)) {
    now.state = State::text;
    now.text = dropHead(*full, kind);
    // The speakers are checked for the short description only; the order of the conditions spares
    // the other kinds the call.
    now.warn = kind == Kind::Short && speakersDoubtful(txt_);
  } else {
    now.state = State::missing;
  }
  // An unchanged panel keeps its widgets, and with them its scroll position.
  if (shown.content && shown.state == now.state && shown.text == now.text && shown.warn == now.warn) return;
  if (shown.content) {
    // Hidden first because the old widget stays in the host's layout until it is deleted, and a
    // hidden one takes no room beside its successor.
    shown.content->hide();
    shown.content->deleteLater();  // its own button may be what asked
  }
  shown.state = now.state;
  shown.text = now.text;
  shown.warn = now.warn;
  // build() reads the state, text and warning from shown, so they are stored before it runs.
  shown.content = build(kind, shown);
  shown.host->layout()->addWidget(shown.content);
}

// Returns a new widget for the stored state and names it after that state. It changes nothing in
// shown; the caller keeps the pointer and puts the widget in the host.
QWidget* MeetDash::build(Kind kind, const Shown& shown) {
  QWidget* host = shown.host;
  auto* view = new QWidget(host);
  auto* box = new QVBoxLayout(view);
  box->setSpacing(0);
  switch (shown.state) {
    case State::generating:
      view->setObjectName(QStringLiteral("generating"));
      box->setContentsMargins(14, 14, 14, 14);
      box->addWidget(busyLine(QStringLiteral("Nork AI думає…"), kitFont(13), ink2, 8, view, ink2), 0,
                     Qt::AlignLeft);
      box->addStretch(1);
      break;
    case State::missing: {
      view->setObjectName(QStringLiteral("missing"));
      box->setContentsMargins(0, 26, 0, 26);
      box->setSpacing(8);
      auto* note = plainLabel(QStringLiteral("Ще не згенеровано"), kitFont(13), muted, view);
      box->addWidget(note, 0, Qt::AlignHCenter);
      auto* generateButton = new Action(
          QStringLiteral("Згенерувати"), false, [this, kind] { generate(m_, txt_, kind); }, view);
      box->addWidget(generateButton, 0, Qt::AlignHCenter);
      box->addStretch(1);
      break;
    }
    case State::text:
      view->setObjectName(QStringLiteral("text"));
      box->setContentsMargins(0, 0, 0, 0);
      box->addWidget(textView(kind, shown, view));
      break;
  }
  return view;
}

// Only the long description goes without a scroll area of its own: its panel has no fixed height,
// so the page scrolls it. The others sit in panels of fixed height and scroll there.
QWidget* MeetDash::textView(Kind kind, const Shown& shown, QWidget* parent) {
  // A clarified gap line has the tool rewrite the description; its busy key
  // shows the work in this panel meanwhile.
  const GapSave onGap = [this, kind](const QString& line, const QString& comment) {
    refine(m_, txt_, kind, line, comment);  // runs on by itself
  };
  auto* inner = new QWidget;
  auto* box = new QVBoxLayout(inner);
  box->setContentsMargins(14, 0, 14, 12);
  box->setSpacing(8);
  if (kind == Kind::Long) {
    // No scroll area will adopt the widget on this path, so it gets its parent here.
    inner->setParent(parent);
    box->addWidget(proseLines(shown.text, onGap, inner));
    return inner;
  }
  if (kind == Kind::Problems) {
    // The block marks its own gap lines.
    box->addWidget(new ProblemsBody(m_, txt_, shown.text, inner));
  } else {
    if (shown.warn) {
      auto* warning = new SpeakerWarning(inner);
      connect(warning, &QAbstractButton::clicked, this, [this] { m_.tab.set(MeetingTab::split); });
      box->addWidget(warning);
    }
    box->addWidget(proseLines(shown.text, onGap, inner));
  }
  // Keeps a short text at the top when the scroll area stretches the widget to the viewport's
  // height.
  box->addStretch(1);
  auto* area = clearScroll(parent);
  setScrolled(area, inner);
  return area;
}

}  // namespace nork
