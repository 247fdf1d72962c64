/*
 * Shows a meeting's notes and writes the person's changes back. NotesBox chooses between one plain
 * editor and a list of timed notes by looking at the stored notes and the recorder, and swaps its
 * child only when that choice changes. The editor saves itself on each text change, while the rows
 * and the add field go through note_writes, whose tick brings SectionNotes back to read the notes
 * and rebuild its list. Replaced widgets are hidden at once and deleted later, since a signal or a
 * menu of theirs may still be running.
 */
#include "ui/meeting/notes_box.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/dialogs.h"
#include "core/globals.h"
#include "core/stored_files.h"
#include "core/timecode.h"
#include "library/sections.h"
#include "meeting/player.h"
#include "model/model.h"
#include "recorder/recorder.h"
#include "ui/kit/colors.h"
#include "ui/kit/look.h"
#include "ui/kit/plain_edit.h"
#include "ui/meeting/note_writes.h"
#include "ui/meeting/section_share.h"

namespace nork {

namespace {

// Sets three roles because labels draw with WindowText, buttons with ButtonText and text fields
// with Text, so one helper serves them all.
void setTextColor(QWidget* w, const QColor& color) {
  QPalette pal = w->palette();
  pal.setColor(QPalette::WindowText, color);
  pal.setColor(QPalette::ButtonText, color);
  pal.setColor(QPalette::Text, color);
  w->setPalette(pal);
}

QLabel* wrapped(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
  QLabel* l = plainLabel(text, font, color, parent);
  l->setWordWrap(true);
  return l;
}

}  // namespace

// ---------------------------------------------------------------- free notes

NotesView::NotesView(Model& m, const TranscriptPath& txt, QWidget* parent)
    : QWidget(parent), m_(m), txt_(txt), editor_(new PlainEdit(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(editor_);
  editor_->setFrameShape(QFrame::NoFrame);
  editor_->setFont(kitFont(14));
  editor_->setPlaceholderText(QStringLiteral("Запишіть сюди все, що треба додати до цієї зустрічі…"));
  // The placeholder goes once something is typed; a screen reader keeps the name.
  editor_->setAccessibleName(QStringLiteral("Нотатки зустрічі"));
  editor_->document()->setDocumentMargin(14);
  // The editor and its viewport each fill a background of their own, so both are switched off, and
  // Base is made transparent below, to let what lies behind show through.
  editor_->viewport()->setAutoFillBackground(false);
  editor_->setAutoFillBackground(false);
  QPalette pal = editor_->palette();
  pal.setColor(QPalette::Text, ink);
  pal.setColor(QPalette::PlaceholderText, muted);
  pal.setColor(QPalette::Base, Qt::transparent);
  editor_->setPalette(pal);
  {
    // Loading is not an edit: nothing is written for it.
    const QSignalBlocker quiet(editor_);
    editor_->setPlainText(readText(file()).value_or(QString()));
  }
  connect(editor_, &QPlainTextEdit::textChanged, this, [this] { save(); });
}

QString NotesView::file() const {
  return meetingPath(globals().manualDir, stemOf(txt_), QStringLiteral(".txt"));
}

void NotesView::save() {
  const QString path = file();
  // With no path there is nowhere to write: the text stays in the editor and the tick does not
  // move.
  if (path.isEmpty()) return;
  QDir().mkpath(globals().manualDir);
  // A failed write keeps the text in the editor and says so.
  m_.reportSave(writeFileAtomic(path, editor_->toPlainText().toUtf8(), globals().dataRoot));
  // Raised after a failed write as well, and so on every keystroke; NotesBox hears it and has to
  // leave this editor in place.
  m_.tick.set(m_.tick() + 1);
}

// ---------------------------------------------------------------- one note

NoteRow::NoteRow(Model& m, const TranscriptPath& txt, const NoteLine& note, QWidget* parent)
    : QWidget(parent), m_(m), txt_(txt), note_(note), time_(new QPushButton(this)) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  time_->setFlat(true);
  time_->setFont(kitFont(11));
  // A note without a time shows a dash, and sync keeps its button disabled.
  time_->setText(note.t ? timecode(*note.t) : QStringLiteral("—"));
  time_->setToolTip(QStringLiteral("Слухати з цього місця"));
  time_->setMinimumWidth(34);
  // As high as the note's first line, so both read on one line.
  time_->setFixedHeight(QFontMetrics(kitFont(13)).height());
  time_->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; text-align: left; }"));
  time_->setCursor(Qt::PointingHandCursor);
  connect(time_, &QPushButton::clicked, this, [this] { play(); });
  text_ = wrapped(note.text, kitFont(13), ink, this);
  text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  text_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // Selectable text would give the label a copy menu of its own; this policy hands the event to
  // the row, which opens the note's menu.
  text_->setContextMenuPolicy(Qt::NoContextMenu);
  QSizePolicy grow(QSizePolicy::Expanding, QSizePolicy::Preferred);
  // The new policy replaces the one the label got from word wrap, so height-for-width has to be
  // turned on again, or a narrow row would not grow to fit its wrapped text.
  grow.setHeightForWidth(true);
  text_->setSizePolicy(grow);
  layout->addWidget(time_, 0, Qt::AlignTop);
  layout->addWidget(text_, 1);
  connect(m_.player.get(), &Player::changed, this, [this] { sync(); });
  sync();
}

// Runs once at the start and then on each change of the player, because a note's time can be
// clicked only while the player is ready. play checks the same two conditions again.
void NoteRow::sync() {
  const bool can = note_.t && m_.player->ready();
  time_->setEnabled(can);
  setTextColor(time_, can ? navy : muted);
  // A disabled button keeps the look's muted colour rather than the style's grey.
  QPalette pal = time_->palette();
  // setTextColor has just set the colour for all groups, the disabled one included, so this must
  // come after it.
  pal.setColor(QPalette::Disabled, QPalette::ButtonText, muted);
  time_->setPalette(pal);
}

void NoteRow::play() {
  Player& p = *m_.player;
  if (!note_.t || !p.ready()) return;
  p.seek(*note_.t);
  // Only a player at rest is toggled, as toggling one that already plays would stop it; either way
  // it goes on from the note's time.
  if (!p.playing()) p.toggle();
}

void NoteRow::fillMenu(QMenu& menu) {
  menu.addAction(QStringLiteral("Змінити…"), this, [this] { edit(); });
  menu.addAction(QStringLiteral("Видалити"), this, [this] { remove(); });
}

void NoteRow::edit() {
  const std::optional<QString> text = askName(QStringLiteral("Примітка"), note_.text);
  // No value from the dialog leaves the note alone. It must not reach editNote, where a missing
  // text means removal.
  if (!text) return;
  editNote(m_, txt_, note_, *text);
}

void NoteRow::remove() {
  editNote(m_, txt_, note_, std::nullopt);
}

void NoteRow::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu;
  fillMenu(menu);
  // A refresh may replace this row while the menu is open.
  QPointer<NoteRow> self(this);
  menu.exec(event->globalPos());
  // exec runs an event loop of its own and returns after the chosen action, so the row may already
  // be destroyed here and none of its members may be touched unchecked.
  if (self) event->accept();
}

QWidget* noteRow(Model& m, const TranscriptPath& txt, const NoteLine& note, QWidget* parent) {
  return new NoteRow(m, txt, note, parent);
}

// ---------------------------------------------------------------- timed notes

SectionNotes::SectionNotes(Model& m, const TranscriptPath& txt, QWidget* parent)
    : QWidget(parent), m_(m), txt_(txt) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* holder = new QWidget(scroll);
  scroll->viewport()->setAutoFillBackground(false);
  scrollLayout_ = new QVBoxLayout(holder);
  scrollLayout_->setContentsMargins(0, 0, 0, 0);
  // The stretch takes the spare height and keeps a short list at the top; refresh inserts the list
  // before it, at index 0.
  scrollLayout_->addStretch(1);
  scroll->setWidget(holder);
  // setWidget turns the background on: the list would cover the white card.
  holder->setAutoFillBackground(false);
  layout->addWidget(scroll, 1);

  notice_ = plainLabel(QStringLiteral("Іде запис: нотатки пишіть у панелі запису"), kitFont(12), muted, this);
  notice_->setContentsMargins(16, 10, 16, 10);
  layout->addWidget(notice_);

  auto* fieldBox = new QWidget(this);
  auto* fieldLayout = new QVBoxLayout(fieldBox);
  fieldLayout->setContentsMargins(14, 10, 14, 10);
  field_ = new QLineEdit(fieldBox);
  field_->setFont(kitFont(12));
  field_->setPlaceholderText(QStringLiteral("＋ Примітка (до розділу краще з блоку «Розділи»)"));
  field_->setAccessibleName(field_->placeholderText());
  fieldLayout->addWidget(field_);
  layout->addWidget(fieldBox);
  connect(field_, &QLineEdit::returnPressed, this, [this] { add(); });

  // The tick follows changes to the notes, while the recorder's start or stop decides between the
  // field and the notice, so both are watched.
  observe(&m_, {ModelField::tick}, this, [this] { refresh(); });
  observe(m_.recorder.get(), {RecorderField::started}, this, [this] { refresh(); });
  refresh();
}

void SectionNotes::add() {
  const QString draft = field_->text();
  field_->clear();
  addNote(m_, txt_, std::nullopt, draft);
}

// Sets the field and the notice first, since they depend on the recorder and must change even when
// the notes are the same, then rebuilds the list only if the notes or the sections differ from
// those shown.
void SectionNotes::refresh() {
  const bool live = recordingOf(m_, txt_) != nullptr;
  notice_->setVisible(live);
  // The box around the field is hidden rather than the field alone, so its margins leave no gap.
  field_->parentWidget()->setVisible(!live);

  // No timed notes yet counts as an empty list, as when a recording has begun but nothing is
  // written.
  const QList<NoteLine> notes = timedNotes(txt_).value_or(QList<NoteLine>{});
  const QList<MeetSection> sections = sectionsOf(txt_);
  // Unchanged notes keep their rows, and with them a selection in progress.
  if (list_ && notes == shownNotes_ && sections == shownSections_) return;
  shownNotes_ = notes;
  shownSections_ = sections;

  // Built in full without a parent while the old list is still up; the holder becomes its owner
  // when the layout takes it at the end.
  auto* list = new QWidget;
  auto* v = new QVBoxLayout(list);
  v->setContentsMargins(16, 6, 16, 6);
  v->setSpacing(10);
  const auto group = [&](QLabel* heading, const QList<NoteLine>& rows) {
    auto* box = new QWidget(list);
    auto* g = new QVBoxLayout(box);
    g->setContentsMargins(0, 0, 0, 0);
    g->setSpacing(5);
    // Headings arrive without a parent, so the box takes them over here and they are deleted along
    // with the list.
    heading->setParent(box);
    g->addWidget(heading);
    for (const NoteLine& n : rows) g->addWidget(noteRow(m_, txt_, n, box));
    v->addWidget(box);
  };

  if (notes.isEmpty()) v->addWidget(plainLabel(QStringLiteral("Приміток немає"), kitFont(13), muted, list));
  if (!sections.isEmpty()) {
    for (const MeetSection& s : sections) {
      const QList<NoteLine> in = notesIn(notes, s);
      if (in.isEmpty()) continue;
      QLabel* heading = plainLabel(sectionHeading(s), kitFont(12, QFont::DemiBold), navy, nullptr);
      heading->setObjectName(QStringLiteral("sectionHeading"));
      group(heading, in);
    }
  } else {
    // With no sections to group by, the timed notes stand in one run by time, and the untimed ones
    // are left for the group below.
    for (const NoteLine& n : byTime(notes)) {
      if (n.t) v->addWidget(noteRow(m_, txt_, n, list));
    }
  }
  // Untimed notes are gathered apart, in the order they were read: of notes at 12, at no time and
  // at 40, only the second lands here.
  QList<NoteLine> untimed;
  for (const NoteLine& n : notes) {
    if (!n.t) untimed << n;
  }
  if (!untimed.isEmpty()) {
    QLabel* heading =
        plainLabel(QStringLiteral("Без тайм-коду"), kitFont(12, QFont::DemiBold), muted, nullptr);
    heading->setObjectName(QStringLiteral("untimedHeading"));
    group(heading, untimed);
  }

  // The old list goes later: a menu of one of its rows may still be open.
  if (list_) {
    list_->hide();
    list_->deleteLater();
  }
  list_ = list;
  scrollLayout_->insertWidget(0, list_);
}

// ---------------------------------------------------------------- the switch

NotesBox::NotesBox(Model& m, const TranscriptPath& txt, QWidget* parent)
    : QWidget(parent), m_(m), txt_(txt), layout_(new QVBoxLayout(this)) {
  layout_->setContentsMargins(0, 0, 0, 0);
  observe(&m_, {ModelField::tick}, this, [this] { refresh(); });
  observe(m_.recorder.get(), {RecorderField::started}, this, [this] { refresh(); });
  refresh();
}

void NotesBox::refresh() {
  // While this meeting is recorded its notes are the recorder's timed notes,
  // even before the recorder has written them.
  const bool timed = timedNotes(txt_).has_value() || recordingOf(m_, txt_) != nullptr;
  // The check of current_ matters on the first call: timed_ starts as false, so a meeting with
  // free text would match it and show nothing. Later, when a recording of this meeting starts,
  // timed turns true and the editor gives way to the list.
  if (current_ && timed == timed_) return;
  timed_ = timed;
  if (current_) {
    current_->hide();
    // Deletion waits because the tick that led here may come from this widget's own save, which is
    // still running.
    current_->deleteLater();
  }
  current_ = timed ? static_cast<QWidget*>(new SectionNotes(m_, txt_, this))
                   : static_cast<QWidget*>(new NotesView(m_, txt_, this));
  layout_->addWidget(current_);
}

}  // namespace nork
