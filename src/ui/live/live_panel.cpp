/*
 * Builds the column of rows once and from then on refreshes it in place; only the file rows are
 * deleted and made again. Observers on the recorder and the model call the refresh method of the
 * rows that depend on the changed field. User input goes the other way, through the callbacks of
 * keys and editors into the recorder or the model. Where a refresh writes into an editor, a guard
 * or a choice of signal keeps that write from being taken for typing.
 */
#include "ui/live/live_panel.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "core/constants.h"
#include "core/kinds.h"
#include "core/published.h"
#include "core/timecode.h"
#include "library/marks.h"
#include "model/live_title.h"
#include "model/model.h"
#include "recorder/recorder.h"
#include "ui/kit/colors.h"
#include "ui/kit/dot.h"
#include "ui/kit/look.h"
#include "ui/kit/plain_edit.h"
#include "ui/kit/shown_ticks.h"
#include "ui/live/panel_key.h"
#include "ui/live/people_rows.h"
#include "ui/live/pill_label.h"
#include "ui/live/section_head.h"

namespace nork {

namespace {

// The panel's rows, at least as tall as their minimum and otherwise as tall as
// the panel: a scroll area would give rows whose height follows their width
// their preferred height and push the last ones out of sight.
class RowsColumn : public QWidget {
 public:
  using QWidget::QWidget;
  // The rows still wrap by width; this answer only hides that from the scroll area, and event()
  // supplies the height they need instead.
  bool hasHeightForWidth() const override { return false; }

 protected:
  bool event(QEvent* event) override {
    const bool done = QWidget::event(event);
    // Rows that come and go change the least height; the scroll area learns
    // it from the holder's own minimum.
    if (event->type() == QEvent::LayoutRequest && parentWidget() && layout()) {
      // Rows that wrap their text need more than their bare minimum at this width.
      const int least =
          std::max(layout()->totalMinimumSize().height(),
                   layout()->totalMinimumHeightForWidth(std::max(width(), minimumSizeHint().width())));
      // Only a changed height is passed on, so a layout request that alters nothing ends here.
      if (parentWidget()->minimumHeight() != least) parentWidget()->setMinimumHeight(least);
    }
    return done;
  }
};

}  // namespace

namespace {

QHBoxLayout* row(int spacing) {
  auto* r = new QHBoxLayout;
  r->setContentsMargins(0, 0, 0, 0);
  r->setSpacing(spacing);
  return r;
}

}  // namespace

// Drops attachments that belong to a task. An attachment without a time is listed in every
// section, a timed one only in the section that secIndex finds for it: with view 1, a file timed
// in section 0 is left out.
QList<Attachment> panelFiles(const QList<Attachment>& all, const Recorder& r, int view) {
  QList<Attachment> kept;
  for (const Attachment& a : all) {
    if (a.task) continue;
    if (!a.at || r.secIndex(*a.at) == view) kept << a;
  }
  return kept;
}

// Takes the final entry of the list, without comparing times, so the list has to be in the order
// the marks should be reported. A speaker mark also shows its text.
QString lastMarkLine(const QList<Mark>& marks) {
  if (marks.isEmpty()) return {};
  const Mark& last = marks.last();
  QString line = QStringLiteral("Останнє: ") + markTitle(last.kind);
  if (last.kind == kind::speaker) line += QStringLiteral(" ") + last.text.value_or(QString());
  return line + QStringLiteral(", ") + timecode(last.t);
}

// Up to the first chunk nothing has been saved, so the line tells the chunk length: part 1 with
// minutes 0 reads as chunks of 10. From the second on it counts: part 3 means that 2 are saved,
// and the length is not shown.
QString chunkLine(int part, int minutes) {
  const int p = minutes > 0 ? minutes : 10;
  if (part < 2) return QStringLiteral("Шматки по ") + QString::number(p) + QStringLiteral(" хв");
  return QStringLiteral("Шматок ") + QString::number(part) + QStringLiteral(", збережено ") +
         QString::number(part - 1);
}

// The recorder and the model are held by reference and must outlive the panel. The rows are added
// to stack_ in the order they appear on screen.
LivePanel::LivePanel(Recorder& r, Model& m, LivePanelViews views, LiveClock clock, QWidget* parent)
    : QWidget(parent), r_(r), m_(m), views_(std::move(views)), clock_(std::move(clock)) {
  setObjectName(QStringLiteral("livePanel"));
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  pal.setColor(QPalette::Base, Qt::white);
  pal.setColor(QPalette::PlaceholderText, muted);
  setPalette(pal);
  setMinimumWidth(320);

  // A panel shorter than its rows scrolls them instead of laying one over
  // another (the speaker check over the speaker keys, at 600 high).
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("panelScroll"));
  scroll->setFrameShape(QFrame::NoFrame);
  // The content follows the viewport's size but never goes below its minimum height, which
  // RowsColumn sets; below that the area scrolls.
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->viewport()->setAutoFillBackground(false);
  slimScrollBar(scroll);
  outer->addWidget(scroll);
  // RowsColumn sets the minimum height of its parent, so it needs this holder between itself and
  // the scroll area.
  auto* content = new QWidget(scroll);
  auto* holder = new QVBoxLayout(content);
  holder->setContentsMargins(0, 0, 0, 0);
  auto* rows = new RowsColumn(content);
  holder->addWidget(rows);
  stack_ = new QVBoxLayout(rows);
  stack_->setContentsMargins(12, 12, 12, 12);
  stack_->setSpacing(8);
  scroll->setWidget(content);
  content->setAutoFillBackground(false);  // the panel's white shows through

  // 1. The mode switch.
  switch_ = new PanelModeSwitch(r_, this);
  stack_->addWidget(switch_);

  // 2. The title block.
  titleBlock_ = new QWidget(this);
  auto* titleStack = new QVBoxLayout(titleBlock_);
  titleStack->setContentsMargins(0, 0, 0, 0);
  titleStack->setSpacing(4);
  title_ = new QLineEdit(titleBlock_);
  title_->setObjectName(QStringLiteral("title"));
  title_->setPlaceholderText(QStringLiteral("Назва зустрічі"));
  title_->setAccessibleName(title_->placeholderText());
  title_->setFont(kitFont(13));
  // textEdited fires for typing only, not for setText, so a title set by code has to be passed on
  // by hand, as offerIdea does.
  connect(title_, &QLineEdit::textEdited, this, &LivePanel::titleEdited);
  titleStack->addWidget(title_);
  hint_ = plainLabel(QStringLiteral("Назва запропонована з першого шматка, можна змінити"), kitFont(11),
                     muted, titleBlock_);
  hint_->setWordWrap(true);
  hint_->hide();
  titleStack->addWidget(hint_);
  place_ = new QWidget(titleBlock_);
  place_->setObjectName(QStringLiteral("placeRow"));
  auto* placeLayout = new QVBoxLayout(place_);
  placeLayout->setContentsMargins(0, 0, 0, 0);
  // Asked for once, with the live id of this moment; a null result leaves the place empty.
  if (QWidget* w = views_.placeRow(m_, live())) placeLayout->addWidget(w);
  titleStack->addWidget(place_);
  stack_->addWidget(titleBlock_);

  // 3, 4. The recorder's state lines.
  sys_ = plainLabel({}, kitFont(11), muted, this);
  sys_->setWordWrap(true);
  stack_->addWidget(sys_);
  warning_ = plainLabel({}, kitFont(12, QFont::DemiBold), alarm, this);
  warning_->setWordWrap(true);
  stack_->addWidget(warning_);

  // 5. The clock block.
  buildClock(stack_);

  // 6. The mark keys.
  auto* marks = new QGridLayout;
  marks->setSpacing(int(panelGrid.spacing));
  for (int c = 0; c < panelGrid.columns; ++c) marks->setColumnStretch(c, 1);
  // Keys fill the grid row by row: with 3 columns, index 4 lands in row 1, column 1. markKeys_
  // keeps the order of markKinds, and refreshMarks relies on that to pair them by index.
  for (qsizetype i = 0; i < markKinds.size(); ++i) {
    const MarkKind& kind = markKinds[i];
    auto* key = new PanelKey(
        {kind.title,
         kind.keyLabel,
         {},
         {},
         kind.title + QStringLiteral(" з цієї секунди, у поточний розділ")},
        [this, id = kind.kind] { r_.mark(id); }, this);
    key->setObjectName(QStringLiteral("mark-") + kind.kind);
    marks->addWidget(key, int(i / panelGrid.columns), int(i % panelGrid.columns));
    markKeys_ << key;
  }
  stack_->addLayout(marks);

  // 7. The screen row.
  screen_ = new ScreenRow(views_.screen, clock_, this);
  stack_->addWidget(screen_);

  // 8. The section head.
  head_ = new SectionHead(r_, clock_, this);
  stack_->addWidget(head_);

  // 9. The files and the notes of the shown section.
  files_ = new FillBox(Qt::transparent, this);
  files_->setObjectName(QStringLiteral("files"));
  files_->setAcceptDrops(true);
  // Drags over the box arrive in eventFilter, so the box needs no subclass of its own. Without
  // setAcceptDrops Qt would not send them to it.
  files_->installEventFilter(this);
  auto* fileStack = new QVBoxLayout(files_);
  fileStack->setContentsMargins(0, 0, 0, 0);
  fileStack->setSpacing(6);
  fileList_ = new QVBoxLayout;
  fileList_->setContentsMargins(0, 0, 0, 0);
  fileList_->setSpacing(6);
  fileStack->addLayout(fileList_);
  auto* fileKeys = row(6);
  fileKey_ = new PanelKey(files_);
  // The id is read at the click, not when the key is built, so the file goes to the meeting that
  // is live then.
  fileKey_->setAction([this] { m_.chooseAttachments(live(), std::nullopt); });
  linkKey_ = new PanelKey(files_);
  linkKey_->setAction([this] { m_.addLink(live(), std::nullopt); });
  fileKeys->addWidget(fileKey_);
  fileKeys->addWidget(linkKey_);
  fileStack->addLayout(fileKeys);
  stack_->addWidget(files_);

  notesBox_ = new FillBox(page, this);
  notesBox_->setMinimumHeight(90);
  auto* notesLayout = new QVBoxLayout(notesBox_);
  notesLayout->setContentsMargins(4, 4, 4, 4);
  notes_ = new PlainEdit(notesBox_);
  notes_->setObjectName(QStringLiteral("notes"));
  notes_->setFont(kitFont(13));
  notes_->setFrameShape(QFrame::NoFrame);
  notes_->viewport()->setAutoFillBackground(false);
  notes_->setAutoFillBackground(false);
  QPalette notesPal = notes_->palette();
  notesPal.setColor(QPalette::Base, Qt::transparent);
  notesPal.setColor(QPalette::PlaceholderText, muted);
  notesPal.setColor(QPalette::Text, ink);
  notes_->setPalette(notesPal);
  // textChanged also fires when refreshNotes sets the text. The flag keeps that from being written
  // back to the recorder as an edit. Typed text goes to the section in view at that moment.
  connect(notes_, &QPlainTextEdit::textChanged, this, [this] {
    if (!settingNotes_) r_.editNotes(r_.view(), notes_->toPlainText());
  });
  notesLayout->addWidget(notes_);
  // The only row with a stretch factor, so spare height goes to the notes while they are shown.
  stack_->addWidget(notesBox_, 1);

  // 10, 11. Who executes, who speaks.
  assign_ = new AssignRow(r_, m_, this);
  stack_->addWidget(assign_);
  speakers_ = new SpeakerButtons(r_, m_, clock_, this);
  stack_->addWidget(speakers_);

  // 12. The last mark.
  last_ = plainLabel({}, kitFont(11), muted, this);
  stack_->addWidget(last_);

  // 13. Compact only: the content keeps to the top.
  spacer_ = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
  stack_->addItem(spacer_);

  observe(&r_, {RecorderField::panelMode}, this, [this] { layoutForMode(); });
  observe(&r_, {RecorderField::titleIdea}, this, [this] { offerIdea(); });
  observe(&r_, {RecorderField::sysState, RecorderField::warning}, this, [this] { refreshState(); });
  observe(&r_, {RecorderField::paused, RecorderField::joining, RecorderField::part, RecorderField::started},
          this, [this] { refreshClock(); });
  observe(&r_, {RecorderField::marks}, this, [this] {
    refreshMarks();
    refreshFiles();
  });
  // Both the file list and the notes depend on the section in view.
  observe(&r_, {RecorderField::view}, this, [this] {
    refreshFiles();
    refreshNotes();
  });
  observe(&r_, {RecorderField::secNotes}, this, [this] { refreshNotes(); });
  observe(&m_, {ModelField::tick}, this, [this] { refreshFiles(); });

  auto* timer = new QTimer(this);
  timer->setInterval(1000);
  connect(timer, &QTimer::timeout, this, &LivePanel::tick);
  tickWhileShown(timer, this, [this] { tick(); });

  // The labels were created empty and the rows all visible; this first round brings them to the
  // recorder's present state. The observers run the same methods on later changes.
  layoutForMode();
  offerIdea();
  refreshState();
  refreshClock();
  refreshMarks();
  refreshFiles();
  refreshNotes();
}

// Creates the widgets for running, paused and joining side by side; refreshClock then shows those
// that fit the state. It must run before the first refreshClock or tick, which use these pointers
// unchecked.
void LivePanel::buildClock(QVBoxLayout* stack) {
  auto* first = row(8);
  auto* dot = new Dot(9, alarm, this);
  // Stored as a plain QWidget, which refreshClock casts back to Dot, so nothing but a Dot may be
  // put here.
  dot_ = dot;
  first->addWidget(dot);
  time_ = plainLabel({}, kitFont(17, QFont::DemiBold), ink, this);
  time_->setObjectName(QStringLiteral("time"));
  first->addWidget(time_);
  pausedLabel_ = plainLabel(QStringLiteral("Пауза"), kitFont(12, QFont::DemiBold), amber, this);
  first->addWidget(pausedLabel_);
  first->addSpacing(6);
  first->addStretch(1);
  joining_ = new QWidget(this);
  auto* joiningRow = new QHBoxLayout(joining_);
  joiningRow->setContentsMargins(0, 0, 0, 0);
  joiningRow->setSpacing(6);
  auto* busy = new QProgressBar(joining_);
  // An empty range makes the bar a busy indicator without a percentage.
  busy->setRange(0, 0);
  busy->setTextVisible(false);
  busy->setFixedSize(36, 8);
  joiningRow->addWidget(busy);
  joiningRow->addWidget(
      plainLabel(QStringLiteral("Зводжу шматки…"), kitFont(12, QFont::DemiBold), ink2, joining_));
  first->addWidget(joining_);
  chunk_ = plainLabel({}, kitFont(11), muted, this);
  first->addWidget(chunk_);
  stack->addLayout(first);

  keyRow_ = new QWidget(this);
  auto* keys = new QHBoxLayout(keyRow_);
  keys->setContentsMargins(0, 0, 0, 0);
  keys->setSpacing(6);
  pause_ = new PanelKey(
      {QStringLiteral("Пауза"),
       QStringLiteral("мікрофон і таймери стоять"),
       {},
       {},
       QStringLiteral("Мікрофон і таймери зупиняються, запис продовжиться в той самий файл")},
      [this] { r_.pause(); }, keyRow_);
  resume_ = new PanelKey(
      {QStringLiteral("Продовжити"), QStringLiteral("той самий запис"), amber, Qt::white,
       QStringLiteral("Продовжити той самий запис")},
      [this] { r_.resume(); }, keyRow_);
  stop_ = new PanelKey(
      {QStringLiteral("Стоп"), QStringLiteral("Alt+Super+."), navy, Qt::white,
       QStringLiteral("Зупинити запис (спершу спитає)")},
      [this] { r_.askStop(); }, keyRow_);
  keys->addWidget(pause_);
  keys->addWidget(resume_);
  keys->addWidget(stop_);
  stack->addWidget(keyRow_);
}

QString LivePanel::live() const {
  return liveTranscript(r_);
}

// Any mode other than "compact" gets the full layout, "dock" and "free" alike.
bool LivePanel::compact() const {
  return r_.panelMode() == QStringLiteral("compact");
}

// Compact mode hides the title, files and notes; the clock, the keys and the other rows stay.
void LivePanel::layoutForMode() {
  const bool small = compact();
  titleBlock_->setVisible(!small);
  files_->setVisible(!small);
  notesBox_->setVisible(!small);
  spacer_->changeSize(0, 0, QSizePolicy::Minimum, small ? QSizePolicy::Expanding : QSizePolicy::Fixed);
  setMinimumHeight(small ? 200 : 420);
  // A layout does not notice changeSize on a spacer it already holds, so it has to be told to
  // measure again.
  stack_->invalidate();
}

// Fills in the suggested title only while the field is empty, so it never replaces what the user
// typed.
void LivePanel::offerIdea() {
  const QString idea = r_.titleIdea();
  if (idea.isEmpty() || !title_->text().isEmpty()) return;
  title_->setText(idea);
  offered_ = true;
  hint_->show();
  // setText does not emit textEdited, so without this call the suggestion would be visible but not
  // handed to setLiveTitle.
  titleEdited(idea);
}

// The idea goes along with the text; for an accepted suggestion the two are equal.
void LivePanel::titleEdited(const QString& text) {
  setLiveTitle(m_, live(), text, r_.titleIdea());
}

void LivePanel::refreshState() {
  sys_->setText(r_.sysState());
  sys_->setVisible(!r_.sysState().isEmpty());
  warning_->setText(r_.warning());
  warning_->setVisible(!r_.warning().isEmpty());
}

// Paused and joining are read separately. Joining hides the whole key row and puts the busy bar in
// place of the chunk line; paused swaps the pause key for the resume key and turns the dot amber.
void LivePanel::refreshClock() {
  const bool paused = r_.paused().has_value();
  const bool joining = r_.joining();
  static_cast<Dot*>(dot_)->setColor(paused ? amber : alarm);
  pausedLabel_->setVisible(paused);
  joining_->setVisible(joining);
  chunk_->setVisible(!joining);
  // Read again on each refresh. The fallback to 10 repeats the one in chunkLine, so the tooltip
  // and the line name the same length.
  const int minutes = int(settings::partMinutes.value());
  const QString p = QString::number(minutes > 0 ? minutes : 10);
  chunk_->setText(chunkLine(r_.part(), minutes));
  chunk_->setToolTip(QStringLiteral("Запис зберігається шматками по ") + p +
                     QStringLiteral(" хв, після стопу зведеться в один"));
  keyRow_->setVisible(!joining);
  pause_->setVisible(!paused);
  resume_->setVisible(paused);
  // Updates the time at once, so a pause or a start does not wait for the next timer step.
  tick();
}

void LivePanel::tick() {
  // Before the start there is nothing to measure, so the clock shows zero.
  time_->setText(timecode(r_.started() ? r_.elapsed(clock_()) : 0));
}

// Recounts each kind over the whole list, so removed marks are reflected too. Two marks of a kind
// append " · 2" to its title; with none the title stands alone.
void LivePanel::refreshMarks() {
  const QList<Mark>& marks = r_.marks();
  for (qsizetype i = 0; i < markKinds.size(); ++i) {
    const MarkKind& kind = markKinds[i];
    const auto n =
        std::count_if(marks.cbegin(), marks.cend(), [&](const Mark& m) { return m.kind == kind.kind; });
    markKeys_[i]->setLook({n > 0 ? kind.title + QStringLiteral(" · ") + QString::number(n) : kind.title,
                           kind.keyLabel,
                           {},
                           {},
                           kind.title + QStringLiteral(" з цієї секунди, у поточний розділ")});
  }
  last_->setText(lastMarkLine(marks));
  last_->setVisible(!marks.isEmpty());
}

// Deletes the old rows and builds new ones for the section in view. Deleting a widget also takes
// it out of fileList_, so the layout holds no stale entries.
void LivePanel::refreshFiles() {
  qDeleteAll(fileRows_);
  fileRows_.clear();
  for (const Attachment& a : panelFiles(m_.attachments(live()), r_, r_.view())) {
    // attachRow may return null, and that attachment then gets no row.
    if (QWidget* w = views_.attachRow(m_, live(), a)) {
      w->setParent(files_);
      fileList_->addWidget(w);
      fileRows_ << w;
    }
  }
  // Sections count from 0 inside and from 1 on screen: view 0 is shown as section 1.
  const QString n = QString::number(r_.view() + 1);
  fileKey_->setLook({QStringLiteral("＋ Файл"),
                     QStringLiteral("або перетягніть сюди"),
                     {},
                     {},
                     QStringLiteral("Файл у розділ ") + n});
  linkKey_->setLook({QStringLiteral("＋ Посилання"),
                     QStringLiteral("у розділ ") + n,
                     {},
                     {},
                     QStringLiteral("Посилання в розділ ") + n});
}

void LivePanel::refreshNotes() {
  const int view = r_.view();
  const QStringList& all = r_.secNotes();
  // A section without stored notes, or a view outside the list, shows an empty editor.
  const QString text = view >= 0 && view < all.size() ? all[view] : QString();
  notes_->setPlaceholderText(QStringLiteral("Нотатки розділу ") + QString::number(view + 1) +
                             QStringLiteral("…"));
  notes_->setAccessibleName(QStringLiteral("Нотатки розділу ") + QString::number(view + 1));
  // The editor's own edits come back equal; only a change from elsewhere is set.
  if (notes_->toPlainText() == text) return;
  // setPlainText emits textChanged before it returns, so the flag has to be up around exactly this
  // call.
  settingNotes_ = true;
  notes_->setPlainText(text);
  settingNotes_ = false;
}

// Handles drags over the file box; returning true means the event goes no further. Other widgets
// and other events get the default treatment.
bool LivePanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched != files_) return QWidget::eventFilter(watched, event);
  // Tints the box and insets its content by 4 pixels while a drag is over it; both are undone on
  // leave and on drop.
  const auto setOver = [this](bool on) {
    over_ = on;
    files_->setFill(on ? faded(navy, 0.07) : QColor(Qt::transparent));
    files_->layout()->setContentsMargins(on ? QMargins(4, 4, 4, 4) : QMargins());
  };
  switch (event->type()) {
    case QEvent::DragEnter: {
      auto* e = static_cast<QDragEnterEvent*>(event);
      // A drag without URLs is not accepted, so the box does not light up for plain text.
      if (!e->mimeData()->hasUrls()) return false;
      e->acceptProposedAction();
      setOver(true);
      return true;
    }
    case QEvent::DragMove:
      // Qt sends moves only after an accepted enter, so the URLs need no second look.
      static_cast<QDragMoveEvent*>(event)->acceptProposedAction();
      return true;
    case QEvent::DragLeave:
      setOver(false);
      return true;
    case QEvent::Drop: {
      auto* e = static_cast<QDropEvent*>(event);
      // A drop is not followed by a DragLeave, so the highlight has to be cleared here.
      setOver(false);
      const QList<QUrl> urls = e->mimeData()->urls();
      if (!urls.isEmpty()) m_.attach(live(), urls, std::nullopt);
      e->acceptProposedAction();
      return true;
    }
    default:
      return QWidget::eventFilter(watched, event);
  }
}

}  // namespace nork
