/*
 * Builds the page for a meeting that is still being imported or recognised: a status card, tasks
 * beside notes, and attachments. The constructor lays out the cards once and leaves the meeting's
 * own parts out; setTranscript then chooses the meeting, and refresh puts those parts in. refresh
 * also runs whenever the import list, the working state or the engine's state changes, to renew
 * the status and the warning. The free functions find a meeting's import by comparing the row's id
 * with the transcript's stem.
 */
#include "ui/meeting/pending_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

#include "model/model.h"
#include "portable/portable.h"
#include "ui/kit/colors.h"
#include "ui/kit/look.h"
#include "ui/kit/places.h"
#include "ui/kit/small_spinner.h"
#include "ui/kit/surfaces.h"
#include "ui/meeting/attach_block.h"
#include "ui/meeting/notes_box.h"
#include "ui/meeting/pending_tasks.h"
#include "ui/window/meeting_rows.h"

namespace nork {

QString pendingStatus(const Model& m, const TranscriptPath& txt) {
  const QString stem = stemOf(txt);
  for (const Importing& row : m.pending())
    if (row.id == stem) return pendingState(m, row);
  // A meeting with no row reads as being recognised, and pendingMoving answers true in the same
  // case, so the text and the spinner agree.
  return QStringLiteral("Розпізнається…");
}

namespace {

// Whether the status card's spinner turns: as the sidebar's wheel of its row.
bool pendingMoving(const Model& m, const TranscriptPath& txt) {
  const QString stem = stemOf(txt);
  for (const Importing& row : m.pending())
    if (row.id == stem) return pendingMoves(m.working(), row);
  return true;
}

}  // namespace

// A row counts only if it names a file; one with an empty file keeps the engine's warning off the
// page.
bool awaitsRecognition(const Model& m, const TranscriptPath& txt) {
  const QString stem = stemOf(txt);
  // Held in a local so that both iterators belong to the same list, even if each call of pending()
  // were to return a fresh copy.
  const QList<Importing> rows = m.pending();
  return std::any_of(rows.cbegin(), rows.cend(),
                     [&](const Importing& r) { return r.id == stem && !r.file.isEmpty(); });
}

PendingView::PendingView(Model& m, QWidget* parent) : QWidget(parent), m_(m) {
  setObjectName(QStringLiteral("pendingView"));
  auto* box = new QVBoxLayout(this);
  box->setContentsMargins(0, 2, 0, 0);
  box->setSpacing(16);

  auto* statusCard = new Card(this);
  statusCard->setObjectName(QStringLiteral("statusCard"));
  auto* statusBox = new QVBoxLayout(statusCard);
  statusBox->setContentsMargins(16, 12, 16, 12);
  statusBox->setSpacing(8);
  auto* statusRow = new QHBoxLayout;
  statusRow->setSpacing(12);
  spinner_ = new SmallSpinner(statusCard, navy);
  statusRow->addWidget(spinner_);
  status_ = plainLabel(QString(), kitFont(14, QFont::DemiBold), navy, statusCard);
  status_->setObjectName(QStringLiteral("status"));
  statusRow->addWidget(status_);
  auto* hint =
      plainLabel(QStringLiteral("Уже можна ставити учасників, папки, теги, задачі й примітки. Опис і "
                                "транскрибація зʼявляться тут самі."),
                 kitFont(12), ink2, statusCard);
  hint->setWordWrap(true);
  // Caps the hint at two lines and 2 pixels: with a line spacing of 15 that is 32, so a narrow
  // window cannot make the hint stretch the card.
  hint->setMaximumHeight(2 * hint->fontMetrics().lineSpacing() + 2);
  statusRow->addWidget(hint, 1);
  statusBox->addLayout(statusRow);
  gap_ = plainLabel(QString(), kitFont(12, QFont::DemiBold), alarm, statusCard);
  gap_->setObjectName(QStringLiteral("engineGap"));
  gap_->setWordWrap(true);
  // The paths in it are for copying.
  gap_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // Hidden until refresh finds something to say, since an empty label would still take up height
  // and spacing.
  gap_->hide();
  statusBox->addWidget(gap_);
  box->addWidget(statusCard);

  auto* pair = new QHBoxLayout;
  pair->setSpacing(16);
  tasksCard_ = new Card(this);
  tasksCard_->setObjectName(QStringLiteral("tasksCard"));
  tasksCard_->setMinimumHeight(320);
  auto* tasksBox = new QVBoxLayout(tasksCard_);
  tasksBox->setContentsMargins(0, 0, 0, 0);
  pair->addWidget(tasksCard_, 1);

  auto* notesCard = new Card(this);
  notesCard->setObjectName(QStringLiteral("notesCard"));
  notesCard->setMinimumHeight(320);
  auto* notesBox = new QVBoxLayout(notesCard);
  notesBox->setContentsMargins(0, 0, 0, 0);
  notesBox->setSpacing(0);
  auto* notesTitle = plainLabel(QStringLiteral("Примітки"), kitFont(13, QFont::Bold), navy, notesCard);
  notesTitle->setContentsMargins(16, 14, 16, 4);
  notesBox->addWidget(notesTitle);
  auto* notesHost = markPlace(new QWidget(notesCard), QStringLiteral("notes"));
  // The place can be made only once its host exists. notesBox and refresh reach through it, so it
  // has to be filled before either is called.
  notes_.emplace(notesHost);
  notesBox->addWidget(notesHost, 1);
  pair->addWidget(notesCard, 1);
  // Only this pair has a stretch on the page, so spare height goes to the tasks and the notes, not
  // to the status or the files.
  box->addLayout(pair, 1);

  auto* files = new Card(this);
  files->setObjectName(QStringLiteral("filesCard"));
  auto* filesBox = new QVBoxLayout(files);
  filesBox->setContentsMargins(14, 14, 14, 14);
  filesBox->setSpacing(6);
  filesBox->addWidget(plainLabel(QStringLiteral("Файли й посилання"), kitFont(13, QFont::Bold), navy, files));
  attach_ = markPlace(new QWidget(files), QStringLiteral("attachBlock"));
  attachBlock_.emplace(attach_);
  filesBox->addWidget(attach_);
  box->addWidget(files);

  // The tick is not watched here, as PendingTasks and NotesBox follow it themselves.
  observe(&m_, {ModelField::importing, ModelField::working}, this, [this] { refresh(); });
  connect(&Portable::shared(), &Portable::engineGapChanged, this, [this] { refresh(); });
  connect(&Portable::shared(), &Portable::modelStateChanged, this, [this] { refresh(); });
}

// None until a meeting has been set, because the place is still empty then.
NotesBox* PendingView::notesBox() const {
  return notes_->view();
}

AttachBlock* PendingView::attachBlock() const {
  return attachBlock_->view();
}

void PendingView::setTranscript(const TranscriptPath& txt) {
  // Setting the same meeting again must change nothing, or its tasks block would be rebuilt and
  // the text typed in the field lost.
  if (txt == txt_) return;
  txt_ = txt;
  // Each meeting gets its own tasks block, with an empty field.
  if (tasks_) {
    tasks_->hide();
    tasks_->deleteLater();
    tasks_ = nullptr;
  }
  refresh();
}

void PendingView::refresh() {
  // Without a meeting the status, the notes and the attachments are left as they were.
  if (txt_.isEmpty()) return;
  status_->setText(pendingStatus(m_, txt_));
  spinner_->setTurning(pendingMoving(m_, txt_));
  const Portable& portable = Portable::shared();
  const QString gap = portable.engineGap();
  // A missing model says how its download goes and how to bring it by hand.
  const QString model = gap.isEmpty() ? QString() : portable.modelState();
  // The download state goes on a line of its own below the gap; when it is empty, the gap stands
  // alone with no blank line after it.
  gap_->setText(model.isEmpty() ? gap : gap + u'\n' + model);
  // The gap concerns the whole program, so it is shown only if this meeting has a file waiting for
  // the engine.
  gap_->setVisible(!gap.isEmpty() && awaitsRecognition(m_, txt_));
  // This runs on every import change, so an existing block is kept along with whatever is typed in
  // its field.
  if (!tasks_) {
    tasks_ = new PendingTasks(m_, txt_, QString(), tasksCard_);
    tasksCard_->layout()->addWidget(tasks_);
    // A child added to a card already on screen has to be shown explicitly.
    tasks_->show();
  }
  // place gives back the view it holds while the transcript is the same, so repeated refreshes
  // build nothing new.
  notes_->place(txt_, [this](const TranscriptPath& t) { return new NotesBox(m_, t); });
  attachBlock_->place(
      txt_, [this](const TranscriptPath& t) { return new AttachBlock(m_, t, std::nullopt, false); });
}

}  // namespace nork
