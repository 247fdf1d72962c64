/*
 * Sorts the chunks of a meeting's problems text into groups and builds the widgets for them.
 * ProblemsBody::refresh compares the fresh groups and fold states with those last built, and
 * rebuilds everything below its own layout only when they differ and no edit form is open. Inside
 * a titled problem, ProblemLink follows the tasks by itself with the same compare-then-rebuild
 * step, while ProblemTools edits or dismisses the text. Handlers write to the Model and do not
 * touch the widgets; the result arrives through the observed fields. Each rebuild replaces child
 * widgets, so pointers taken from the accessors do not outlast it.
 */
#include "ui/meeting/problems_body.h"

#include <QCoro/QCoroTask>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "model/model.h"
#include "model/model_chat.h"
#include "model/model_forming.h"
#include "ui/kit/chips.h"
#include "ui/kit/colors.h"
#include "ui/kit/fold_head.h"
#include "ui/kit/look.h"
#include "ui/kit/plain_edit.h"
#include "ui/kit/popover.h"
#include "ui/kit/small_spinner.h"
#include "ui/kit/text_button.h"
#include "ui/meeting/prose.h"

namespace nork {

namespace {

constexpr int kIndent = 18;

const QString& problemTemplate() {
  static const QString text = QStringLiteral("- **Назва.** Чому це проблема");
  return text;
}

// Items the person may link to a problem: formed tasks that solve none yet.
QList<MeetItem> linkCandidates(const Model& m, const TranscriptPath& txt) {
  // An item with a problem already set is left out, so linking a task here cannot take it away
  // from another problem.
  QList<MeetItem> out;
  for (const MeetItem& item : m.itemsOf(txt))
    if (item.kind == QLatin1String("task") && item.formed && !item.problem) out << item;
  return out;
}

// A button drawn by the row it holds: the whole row takes the press.
class RowButton : public QAbstractButton {
 public:
  explicit RowButton(QWidget* parent) : QAbstractButton(parent) { setCursor(Qt::PointingHandCursor); }

 protected:
  // QAbstractButton leaves painting pure virtual. Nothing is drawn here because the child labels
  // paint the row.
  void paintEvent(QPaintEvent*) override {}
};

// A single ampersand in a menu text marks a shortcut letter and vanishes from view; "R&D" becomes
// "R&&D" and is shown as "R&D".
QString menuText(QString text) {
  return text.replace('&', QStringLiteral("&&"));
}

// The alignment holds the content at the top left when the host is larger than it needs.
QVBoxLayout* column(QWidget* host, int spacing, int indent = 0) {
  auto* box = new QVBoxLayout(host);
  box->setContentsMargins(indent, 0, 0, 0);
  box->setSpacing(spacing);
  box->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  return box;
}

}  // namespace

// The prefix keeps the two folds of one meeting apart, as both keys are looked up in the same
// flipped set.
QString doneKey(const TranscriptPath& txt) {
  return QStringLiteral("done") + stemOf(txt);
}

QString offKey(const TranscriptPath& txt) {
  return QStringLiteral("off") + stemOf(txt);
}

// The order of the tests decides the group: a dismissed title goes to off even if tasks solve it,
// and only then are tasks looked up. An untitled chunk cannot have either, so it lands in unsplit
// without being counted. With one untitled chunk, one titled without a task and one titled with a
// task, unsplit holds two, unsplitCount is 1 and formed holds one.
ProblemGroups problemGroups(const Model& m, const TranscriptPath& txt, const QString& text) {
  const QStringList off = dismissed(txt);
  ProblemGroups groups;
  QHash<QString, int> seen;
  for (const ProblemChunk& chunk : problemChunks(text)) {
    // The count runs over the whole text before grouping: two chunks with the same body get 0 and
    // 1. Counting inside a group would give numbers that do not match the text.
    const ShownProblem shown{chunk, seen[chunk.body]++};
    if (chunk.title && isDismissed(off, *chunk.title)) {
      groups.off << shown;
    } else if (!chunk.title || m.tasksFor(txt, *chunk.title).isEmpty()) {
      groups.unsplit << shown;
      if (chunk.title) ++groups.unsplitCount;
    } else {
      groups.formed << shown;
    }
  }
  return groups;
}

// ---- ProblemLink ----------------------------------------------------------

ProblemLink::ProblemLink(Model& m, const TranscriptPath& txt, const QString& problem, QWidget* parent)
    : QWidget(parent), m_(m), txt_(txt), problem_(problem) {
  setObjectName(QStringLiteral("problemLink"));
  column_ = column(this, 4, kIndent);
  // The forming fields are watched besides the tick because they decide between the busy line and
  // the create button.
  observe(&m_, {ModelField::tick, ModelField::formingItems, ModelField::forming}, this,
          [this] { refresh(); });
  refresh();
}

// Flattens what rebuild would show into a list of strings and compares it with the last one.
// Anything new that rebuild draws from the model must be added here too, or its changes will not
// appear.
void ProblemLink::refresh() {
  const QList<MeetItem> solving = m_.tasksFor(txt_, problem_);
  QStringList state;
  for (const MeetItem& task : solving) state << "task" << task.id << task.title << task.who << task.due;
  if (solving.isEmpty()) {
    // The order matches rebuild: this problem's own task being created wins over the whole meeting
    // being formed.
    if (m_.formingItems().contains(problem_))
      state << "creating";
    else if (m_.forming().contains(txt_))
      state << "forming";
    else
      state << "create";
    for (const MeetItem& item : linkCandidates(m_, txt_)) state << "candidate" << item.id << item.title;
  }
  // Keeping the widgets when nothing changed also keeps an open link menu, which a rebuild would
  // delete with its button.
  if (state == shown_ && !column_->isEmpty()) return;
  shown_ = state;
  rebuild();
}

void ProblemLink::rebuild() {
  // takeAt hands over the layout item but not its widget, so both are disposed of. The widget is
  // hidden at once and deleted later, because a click on one of these buttons may be what led
  // here.
  while (QLayoutItem* old = column_->takeAt(0)) {
    if (QWidget* w = old->widget()) {
      w->hide();
      w->deleteLater();
    }
    delete old;
  }
  // The accessors must not return widgets that are waiting for deletion; those not built below
  // stay null.
  tasks_.clear();
  missing_ = creating_ = nullptr;
  create_ = link_ = nullptr;
  menu_ = nullptr;

  const QList<MeetItem> solving = m_.tasksFor(txt_, problem_);
  for (const MeetItem& task : solving) {
    auto* button = new RowButton(this);
    button->setObjectName(QStringLiteral("solvingTask"));
    auto* row = new QHBoxLayout(button);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto* arrow = new QLabel(button);
    arrow->setPixmap(symbolPixmap(QStringLiteral("arrow.turn.down.right"), 10, navy, devicePixelRatioF()));
    arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(arrow, 0, Qt::AlignTop);
    auto* title = plainLabel(task.title, kitFont(12, QFont::DemiBold), navy, button);
    title->setObjectName(QStringLiteral("taskTitle"));
    title->setWordWrap(true);
    title->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The title takes the free width first and wraps only past it; a title
    // at its preferred width next to a stretch wraps at a fraction of the row.
    title->setMaximumWidth(title->fontMetrics().horizontalAdvance(task.title) + 1);
    row->addWidget(title, 1, Qt::AlignTop);
    // Empty facts are dropped before joining, so a task with only a due date shows no stray
    // separator.
    QStringList facts;
    for (const QString& fact : {task.who, task.due})
      if (!fact.isEmpty()) facts << fact;
    auto* meta = plainLabel(facts.join(QStringLiteral(" · ")), kitFont(11), muted, button);
    meta->setObjectName(QStringLiteral("taskFacts"));
    meta->setAttribute(Qt::WA_TransparentForMouseEvents);
    meta->setVisible(!facts.isEmpty());
    row->addWidget(meta, 0, Qt::AlignTop);
    row->addStretch(0);
    // The handler keeps the id by value, since the task list is gone by the time of a click.
    const QString id = task.id;
    connect(button, &QAbstractButton::clicked, this, [this, id] { m_.card.set(CardRef{txt_, id}); });
    column_->addWidget(button);
    tasks_ << button;
  }
  // A solved problem gets only its task rows; creating and linking are offered just while there is
  // none.
  if (!solving.isEmpty()) return;

  auto* rowHost = new QWidget(this);
  auto* row = new QHBoxLayout(rowHost);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(10);
  auto* missing =
      new TextButton(QStringLiteral("Немає задачі"), kitFont(12, QFont::DemiBold), alarm, rowHost);
  missing->setObjectName(QStringLiteral("noTask"));
  missing->setSymbol(QStringLiteral("exclamationmark.triangle.fill"), 12);
  // This button serves as a label with a symbol: mouse events pass through it, and the cursor is
  // set back to an arrow.
  missing->setAttribute(Qt::WA_TransparentForMouseEvents);
  missing->setCursor(Qt::ArrowCursor);
  missing_ = missing;
  row->addWidget(missing_);

  // There are three cases: this problem's task is being created, and the busy line shows; the
  // whole meeting is being formed, and neither line nor button shows; otherwise the create button
  // appears.
  if (m_.formingItems().contains(problem_)) {
    creating_ = busyLine(QStringLiteral("Створюю…"), kitFont(12), ink, 6, rowHost);
    creating_->setObjectName(QStringLiteral("creating"));
    row->addWidget(creating_);
  } else if (!m_.forming().contains(txt_)) {
    auto* create = new TextButton(QStringLiteral("＋ Створити"), kitFont(12, QFont::DemiBold), navy, rowHost);
    create->setObjectName(QStringLiteral("createTask"));
    connect(create, &QAbstractButton::clicked, this, [this] {
      // The problem's title is passed twice, once inside the request text and once by itself as
      // the last argument.
      form(m_, txt_, QStringLiteral("task"), std::nullopt,
           QStringLiteral("Задача на вирішення проблеми: ") + problem_, QString(source::manual), problem_);
    });
    create_ = create;
    row->addWidget(create_);
  }

  // Linking does not depend on the forming state, so an existing task can be chosen even while
  // another is being created.
  const QList<MeetItem> candidates = linkCandidates(m_, txt_);
  if (!candidates.isEmpty()) {
    auto* link = new TextButton(QStringLiteral("Привʼязати"), kitFont(12, QFont::DemiBold), navy, rowHost);
    link->setObjectName(QStringLiteral("linkTask"));
    // The menu is a child of the link button and is deleted with it on the next rebuild.
    menu_ = new QMenu(link);
    for (const MeetItem& item : candidates) {
      const QString id = item.id;
      menu_->addAction(menuText(item.title), this, [this, id] {
        // The change function captures its own copy of the title and so does not depend on this
        // widget, which a rebuild of the block may remove.
        const QString problem = problem_;
        m_.updateItem(txt_, id, QStringLiteral("Проблема: ") + problem, true,
                      [problem](MeetItem& it) { it.problem = problem; });
      });
    }
    // popup returns at once, unlike exec, so no nested event loop runs here. The menu opens at the
    // lower left corner of the button.
    connect(link, &QAbstractButton::clicked, this,
            [link, menu = menu_] { menu->popup(link->mapToGlobal(QPoint(0, link->height()))); });
    link_ = link;
    row->addWidget(link_);
  }
  row->addStretch(1);
  column_->addWidget(rowHost);
}

// ---- ProblemTools ---------------------------------------------------------

ProblemTools::ProblemTools(Model& m, const TranscriptPath& txt, const QString& body,
                           const std::optional<QString>& title, int nth, QWidget* parent)
    : QWidget(parent), m_(m), txt_(txt), body_(body), title_(title), nth_(nth) {
  setObjectName(QStringLiteral("problemTools"));
  auto* row = new QHBoxLayout(this);
  // The tools of a problem line up with its task rows; the add button, which has no title, starts
  // at the left edge.
  row->setContentsMargins(title_ ? kIndent : 0, 0, 0, 0);
  row->setSpacing(12);
  const QFont font = kitFont(11, QFont::DemiBold);
  auto* edit = new TextButton(title_ ? QStringLiteral("Змінити") : QStringLiteral("＋ Додати проблему"), font,
                              muted, this);
  edit->setObjectName(QStringLiteral("editProblem"));
  connect(edit, &QAbstractButton::clicked, this, [this] { openForm(); });
  edit_ = edit;
  row->addWidget(edit_);
  // Dismissing works by title, so without one there is no such button and dismissButton() stays
  // null. The same check makes it valid to dereference title_ in the handler.
  if (title_) {
    auto* dismiss = new TextButton(QStringLiteral("Це не проблема"), font, muted, this);
    dismiss->setObjectName(QStringLiteral("dismissProblem"));
    connect(dismiss, &QAbstractButton::clicked, this, [this] { m_.setDismissed(txt_, *title_, true); });
    dismiss_ = dismiss;
    row->addWidget(dismiss_);
  }
  row->addStretch(1);
}

// The popover does not exist before the first opening, which counts as closed.
bool ProblemTools::formOpen() const {
  return popover_ && popover_->isVisible();
}

// The form is built at the first opening and reused after that. Its editor and save button belong
// to the popover.
void ProblemTools::openForm() {
  if (!popover_) {
    popover_ = new Popover(edit_);
    popover_->setObjectName(QStringLiteral("problemForm"));
    auto* box = new QVBoxLayout(popover_);
    box->setContentsMargins(14, 14, 14, 14);
    box->setSpacing(8);
    box->addWidget(plainLabel(title_ ? QStringLiteral("Змінити проблему") : QStringLiteral("Нова проблема"),
                              kitFont(13, QFont::DemiBold), navy, popover_));
    box->addWidget(plainLabel(QStringLiteral("Назва проблеми між ** **"), kitFont(11), muted, popover_));
    editor_ = new PlainEdit(popover_);
    editor_->setObjectName(QStringLiteral("problemText"));
    editor_->setFont(kitFont(13));
    editor_->setFixedSize(420, 160);
    editor_->setFrameShape(QFrame::NoFrame);
    editor_->setStyleSheet(QStringLiteral("QPlainTextEdit { background: %1; border-radius: 6px; color: %2; }")
                               .arg(cssColor(page), cssColor(ink)));
    box->addWidget(editor_);
    save_ = new Action(
        QStringLiteral("Зберегти"), true, [this] { save(); }, popover_);
    save_->setObjectName(QStringLiteral("saveProblem"));
    box->addWidget(save_, 0, Qt::AlignLeft);
  }
  // The text is set anew at each opening, so typing left unsaved last time does not come back. A
  // new problem starts from the template, which shows where the title goes.
  editor_->setPlainText(title_ ? body_ : problemTemplate());
  popover_->popUp();
  editor_->setFocus();
}

// The text is read before the form closes. Closing it may run a rebuild that ProblemsBody had put
// off; that rebuild removes this widget with deleteLater, so the members are still valid for the
// call to saveProblem.
void ProblemTools::save() {
  const QString text = editor_ ? editor_->toPlainText() : QString();
  if (popover_) popover_->hide();
  // The old body and nth_ together name the chunk to change, also among equal ones. An empty old
  // body goes with a new problem.
  m_.saveProblem(txt_, title_ ? body_ : QString(), text, nth_);
}

// ---- ProblemsBody ---------------------------------------------------------

ProblemsBody::ProblemsBody(Model& m, const TranscriptPath& txt, const QString& text, QWidget* parent)
    : QWidget(parent), m_(m), txt_(txt), text_(text) {
  setObjectName(QStringLiteral("problemsBody"));
  box_ = new QVBoxLayout(this);
  box_->setContentsMargins(0, 0, 0, 0);
  box_->setSpacing(0);
  observe(&m_, {ModelField::tick, ModelField::flipped}, this, [this] { refresh(); });
  refresh();
}

void ProblemsBody::setText(const QString& text) {
  if (text == text_) return;
  text_ = text;
  refresh();
}

void ProblemsBody::refresh() {
  ProblemGroups groups = problemGroups(m_, txt_, text_);
  const QSet<QString> flipped = m_.flipped();
  // The flipped set holds the folds that differ from their default, and the defaults are opposite:
  // the formed group is open unless its key is in the set, the dismissed one is closed unless its
  // key is there.
  const std::pair<bool, bool> folds{!flipped.contains(doneKey(txt_)), flipped.contains(offKey(txt_))};
  // A change of tasks that moves no problem to another group ends here; ProblemLink picks it up by
  // itself. A null content_ forces the first build.
  if (content_ && groups == groups_ && folds_ == folds) return;
  // Stored before the check for an open form, so a delayed rebuild uses the latest groups even if
  // several changes came while the person was typing. Until then groups() runs ahead of the
  // widgets.
  groups_ = std::move(groups);
  folds_ = folds;
  // The form being typed in stays; the block catches up once it closes.
  for (ProblemTools* tools : tools_)
    if (tools->formOpen()) {
      // One waiting connection is enough. Further refreshes during the same editing only renew
      // groups_ and folds_.
      if (!pending_) {
        pending_ = true;
        connect(
            tools->popover(), &Popover::closed, this,
            [this] {
              pending_ = false;
              rebuild();
            },
            Qt::SingleShotConnection);
      }
      return;
    }
  rebuild();
}

// Builds one problem and adds its link and tools to the lists the accessors return. An untitled
// chunk gets its text only, since tasks and dismissal are tied to a title.
QWidget* ProblemsBody::item(const ShownProblem& shown, QWidget* parent) {
  const ProblemChunk& chunk = shown.chunk;
  auto* host = new QWidget(parent);
  host->setObjectName(QStringLiteral("problemItem"));
  auto* box = column(host, 6);
  const TranscriptPath txt = txt_;
  Model* m = &m_;
  // The callback captures the model pointer and the transcript by value, so it needs nothing from
  // this widget.
  box->addWidget(proseLines(
      chunk.body,
      [m, txt](const QString& raw, const QString& note) { refine(*m, txt, Kind::Problems, raw, note); },
      host));
  if (chunk.title) {
    links_ << new ProblemLink(m_, txt_, *chunk.title, host);
    box->addWidget(links_.last());
    tools_ << new ProblemTools(m_, txt_, chunk.body, chunk.title, shown.nth, host);
    box->addWidget(tools_.last());
  }
  return host;
}

// Replaces the whole content at once. It relies on groups_ and folds_ being set, so it is reached
// only through refresh or the close handler that refresh connects.
void ProblemsBody::rebuild() {
  if (content_) {
    box_->removeWidget(content_);
    content_->hide();
    content_->deleteLater();
  }
  // These lists point into the old content, and refresh walks tools_ to look for an open form, so
  // they are emptied together with it.
  restore_.clear();
  links_.clear();
  tools_.clear();
  content_ = new QWidget(this);
  auto* box = column(content_, 12);

  auto* head = new QWidget(content_);
  auto* headRow = new QHBoxLayout(head);
  headRow->setContentsMargins(0, 0, 0, 0);
  headRow->setSpacing(5);
  // The alarm colour depends on the titled problems alone: a group holding only untitled text
  // shows 0 in the muted colour.
  word_ = plainLabel(QStringLiteral("Нерозділені"), kitFont(12, QFont::Bold),
                     groups_.unsplitCount > 0 ? alarm : muted, head);
  word_->setObjectName(QStringLiteral("unsplitWord"));
  count_ = plainLabel(QString::number(groups_.unsplitCount), kitFont(11), muted, head);
  count_->setObjectName(QStringLiteral("unsplitCount"));
  headRow->addWidget(word_, 0, Qt::AlignBaseline);
  headRow->addWidget(count_, 0, Qt::AlignBaseline);
  headRow->addStretch(1);
  box->addWidget(head);

  for (const ShownProblem& shown : groups_.unsplit) box->addWidget(item(shown, content_));
  // The add button is in tools_ as well, so a new problem being typed also holds back a rebuild.
  tools_ << new ProblemTools(m_, txt_, QString(), std::nullopt, 0, content_);
  box->addWidget(tools_.last());

  done_ = off_ = nullptr;
  if (!groups_.formed.isEmpty()) {
    done_ = new FoldHead(m_, doneKey(txt_), QStringLiteral("Сформовані в задачі"), int(groups_.formed.size()),
                         folds_->first, 0, content_);
    box->addWidget(done_);
    // A closed fold builds no items, so links() and tools() leave its problems out. Opening it
    // changes the flipped set, which leads back here through refresh.
    if (folds_->first)
      for (const ShownProblem& shown : groups_.formed) box->addWidget(item(shown, content_));
  }
  if (!groups_.off.isEmpty()) {
    off_ = new FoldHead(m_, offKey(txt_), QStringLiteral("Не проблеми"), int(groups_.off.size()),
                        folds_->second, 0, content_);
    box->addWidget(off_);
    if (folds_->second)
      for (const ShownProblem& shown : groups_.off) {
        const ProblemChunk& chunk = shown.chunk;
        auto* host = new QWidget(content_);
        host->setObjectName(QStringLiteral("offItem"));
        auto* col = column(host, 4);
        QWidget* prose = proseLines(chunk.body, {}, host);
        // The prose widget takes ownership of the effect, which dims the text but not the restore
        // button beside it.
        auto* faded = new QGraphicsOpacityEffect(prose);
        faded->setOpacity(0.55);
        prose->setGraphicsEffect(faded);
        col->addWidget(prose);
        auto* restore = new TextButton(QStringLiteral("Повернути"), kitFont(11, QFont::DemiBold), navy, host);
        restore->setObjectName(QStringLiteral("restoreProblem"));
        restore->setPadding(QMargins(kIndent, 0, 0, 0));
        // The title is there because problemGroups puts only titled chunks into off.
        const QString title = *chunk.title;
        connect(restore, &QAbstractButton::clicked, this,
                [this, title] { m_.setDismissed(txt_, title, false); });
        col->addWidget(restore);
        restore_ << restore;
        box->addWidget(host);
      }
  }
  box_->addWidget(content_);
  // A child created after its parent was shown stays hidden until it is shown itself, as happens
  // at each rebuild but the first.
  content_->show();
}

}  // namespace nork
