/*
 * Shows the people, tags, folders, context and tasks of one meeting as rows of chips and keeps
 * them in step with the model. A model change or a flipped row leads to refresh, which reads a
 * snapshot, turns it into a signature string and rebuilds the chips only if that string differs
 * from the last one. The build then goes to the compact row or to the full panel. Chip actions
 * write to the model and do not touch the widgets, so their effect comes back through the same
 * observer. The quick task form belongs to the header rather than to the chips, and so outlives a
 * rebuild.
 */
#include "ui/header/place_row.h"

#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QVBoxLayout>

#include "core/constants.h"
#include "library/library_records.h"
#include "model/model.h"
#include "model/model_suggest.h"
#include "ui/header/header_chips.h"
#include "ui/header/people_menu.h"
#include "ui/header/quick_task.h"
#include "ui/kit/chip_layouts.h"
#include "ui/kit/chips.h"
#include "ui/kit/colors.h"
#include "ui/kit/hover.h"
#include "ui/kit/look.h"
#include "ui/kit/popover.h"
#include "ui/kit/surfaces.h"
#include "ui/kit/tag_chip.h"
#include "ui/window/new_tag.h"
#include "ui/window/place_menu.h"

namespace nork {

namespace {

// The height of the glass chips; tag chips, the accept button and the action line are fixed to it
// so that one row lines up.
constexpr int chipHeight = 26;

// A "+" pick is a button with the "+" button inside: both carry the name a
// screen reader says, as the tooltip does for the pointer.
void named(Pick* pick, const QString& name) {
  pick->setAccessibleName(name);
  pick->label()->setAccessibleName(name);
}
// Stands among the real tag ids in the list given to the tag row, where the chip builder tests for
// it before it looks up a tag.
const QString unsplitId = QStringLiteral("unsplit");

// The margins are zeroed because a layout set on a widget otherwise takes the style's default
// margins, which would push nested rows out of line.
QHBoxLayout* hbox(int spacing) {
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(spacing);
  return row;
}

// "Прийняти всі": navy text on white.
class AcceptAll : public ChipButton {
 public:
  AcceptAll(std::function<void()> action, QWidget* parent)
      : ChipButton(QStringLiteral("Прийняти всі"), std::move(action), parent) {
    setObjectName(QStringLiteral("acceptAll"));
    setFixedHeight(chipHeight);
  }

 protected:
  ChipLook look() const override {
    return {kitFont(12, QFont::DemiBold), navy, QColor(Qt::white), QMargins(10, 0, 10, 0)};
  }
};

// The separator keeps neighbours apart: "ab", "c" and "a", "bc" would give the same string if
// simply run together, and a change between them would go unnoticed in the signature.
QString joined(const QStringList& list) {
  return list.join(QChar(0x1f));
}

}  // namespace

int formedTaskCount(const QList<MeetItem>& items) {
  return int(std::count_if(items.cbegin(), items.cend(),
                           [](const MeetItem& i) { return i.formed && i.kind == QLatin1String("task"); }));
}

// ---- fitRow

FitChips::FitChips(const QStringList& items, int limit, bool open, bool right, const Item& item,
                   const End& end, std::function<void()> flip, QWidget* parent)
    : QWidget(parent), open_(open) {
  auto* overflow = new GlassChip(QString(), 0, open ? QStringLiteral("Згорнути") : QStringLiteral("…"), this);
  overflow->setObjectName(QStringLiteral("overflow"));
  // The flip usually ends in a rebuild that discards this very row. That works inside the click
  // because refresh deletes the old content later, not at once.
  connect(overflow, &QAbstractButton::clicked, this, [flip = std::move(flip)] {
    if (flip) flip();
  });
  overflow_ = overflow;
  QLayout* layout = nullptr;
  if (!open) {
    fit_ = new FitRow(this, FitRowParams{6, limit, right});
    layout = fit_;
  } else {
    layout = new FlowRow(this, FlowRowParams{6, right});
  }
  for (const QString& it : items) {
    // The builder may return null for an item it can't show. Such an item gets no place in the
    // layout or in chips_, so positions in chips_ need not match positions in items.
    if (QWidget* w = item(it, this)) {
      layout->addWidget(w);
      chips_ << w;
    }
  }
  // The order of adding matters: item chips first, then the overflow chip, then the end.
  // shownChips relies on the item chips coming first.
  layout->addWidget(overflow);
  if (!open) {
    // The end counts as one element of the folded row.
    auto* endBox = new QWidget(this);
    auto* row = hbox(6);
    endBox->setLayout(row);
    endBox->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The end widgets are created with the box as their parent. The box joins the row even when
    // the list is empty, as happens with a single suggestion.
    for (QWidget* w : end(endBox)) row->addWidget(w, 0, Qt::AlignVCenter);
    layout->addWidget(endBox);
  } else {
    for (QWidget* w : end(this)) layout->addWidget(w);
  }
}

QList<QWidget*> FitChips::shownChips() const {
  if (!fit_) return chips_;
  // A pending layout is carried out first, since the count would otherwise belong to an earlier
  // width. With five chips and a count of 3, the first three are returned.
  fit_->activate();
  return chips_.mid(0, fit_->shown());
}

// ---- the header

struct PlaceRow::Shown {
  QStringList participants;
  Placement placement;
  QList<Folder> folders;
  QList<Tag> tags;
  int tasks = 0;
  QStringList offeredPeople;
  QStringList offeredTags;
  bool issue = false;
  bool pending = false;
};

PlaceRow::PlaceRow(Model& m, const TranscriptPath& t, bool live, QWidget* parent)
    : QWidget(parent), m_(m), t_(t), live_(live) {
  setObjectName(QStringLiteral("placeHeader"));
  // The layout has to exist before the first refresh, which adds the built content to it.
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  observe(&m_,
          {ModelField::lib, ModelField::items, ModelField::tick, ModelField::titles, ModelField::importing,
           ModelField::working},
          this, [this] { refresh(); });
  // The unsplit chip follows the issue count, which changes only with what the
  // observed fields announce (items, and the tick that every job's write
  // bumps): no poll, so a meeting left open costs nothing while it waits.
  refresh();
}

PlaceRow::~PlaceRow() = default;

void PlaceRow::setTranscript(const TranscriptPath& t) {
  if (t == t_) return;
  // Both popovers were opened for the old meeting, so they close before t_ moves on; an open form
  // would otherwise stay beside the chips of another meeting.
  if (tagPopover_) tagPopover_->close();
  if (taskPopover_) taskPopover_->close();
  t_ = t;
  addingTag = tagsOpen = peopleOpen = foldersOpen = offersOpen = addingTask = false;
  taskText.clear();
  // This rebuilds even when both meetings would show the same chips, as the path is the first part
  // of the signature.
  refresh();
}

PlaceRow::Shown PlaceRow::read() const {
  Shown s;
  s.placement = m_.placement(t_);
  const Library& lib = m_.lib();
  // Walking the library instead of the placement gives the folders in library order and drops ids
  // the library doesn't have: a placement of b, a, x against a library of a, b, c yields a, b. The
  // live tags below are picked the same way.
  for (const Folder& f : lib.folders)
    if (s.placement.folders.contains(f.id)) s.folders << f;
  if (live_) {
    s.participants = m_.participants(t_);
    for (const Tag& tag : lib.tags)
      if (s.placement.tags.contains(tag.id)) s.tags << tag;
    return s;
  }
  s.participants = peopleByUse(m_, t_);
  s.tags = tagsByUse(m_, t_);
  s.tasks = formedTaskCount(m_.itemsOf(t_));
  const Suggest offered = suggestions(m_, t_);
  // A missing list of suggestions counts as an empty one, here and for the tags.
  s.offeredPeople = offered.people.value_or(QStringList());
  s.offeredTags = offered.tags.value_or(QStringList());
  // Only whether there are issues is kept, so a count falling from 5 to 2 causes no rebuild, while
  // a fall to 0 does.
  s.issue = m_.issueCounter(t_) > 0;
  s.pending = m_.isPending(t_);
  return s;
}

void PlaceRow::refresh() {
  const Shown s = read();
  // Whatever the chips show must have a part here, or a change to it leaves old chips on screen.
  // The flags are packed as bits: an issue on a pending meeting gives 1 | 2 = 3, and open tags
  // with open folders give 1 | 4 = 5.
  QStringList parts = {
      t_,
      joined(s.participants),
      QString::fromUtf8(QJsonDocument(s.placement.toJson()).toJson(QJsonDocument::Compact)),
      QString::number(s.tasks),
      joined(s.offeredPeople),
      joined(s.offeredTags),
      QString::number(int(s.issue) | int(s.pending) << 1),
      QString::number(int(tagsOpen) | int(peopleOpen) << 1 | int(foldersOpen) << 2 | int(offersOpen) << 3)};
  // The placement holds ids, so names and colours are added here; without them a renamed folder or
  // a recoloured tag would keep its old chip.
  for (const Folder& f : s.folders) parts << f.id + ':' + f.name;
  for (const Tag& tag : s.tags) parts << tag.id + ':' + tag.name + ':' + QString::number(tag.color);
  if (m_.placement(t_).linked) parts << QStringLiteral("linked");
  const QString signature = joined(parts);
  // The first call has no content yet and always builds.
  if (content_ && signature == signature_) return;
  signature_ = signature;
  // A press inside the old chips may be what brought this change: they go once it is done.
  if (content_) {
    // Hiding takes effect at once: a box layout gives no room to a hidden widget, so the old
    // content doesn't share the header with the new until it is deleted.
    content_->hide();
    content_->deleteLater();
  }
  content_ = live_ ? buildPlain(s) : buildHero(s);
  layout()->addWidget(content_);
  ++builds_;
  update();
}

// The flag must be one of the open flags in the signature, since that is what makes refresh
// rebuild the row folded or unfolded.
void PlaceRow::flip(bool& flag) {
  flag = !flag;
  refresh();
}

void PlaceRow::paintEvent(QPaintEvent*) {
  if (live_) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  paintGlass(p, QRectF(rect()), 0.08);
}

// The form counts as present only while its popover exists, so callers have to expect null.
QuickTaskForm* PlaceRow::quickTask() const {
  return taskPopover_ ? quickTask_.data() : nullptr;
}

void PlaceRow::openNewTag() {
  if (tagPopover_) return;
  addingTag = true;
  // The namespace is needed: inside the class the bare name finds this member function, not the
  // free one.
  tagPopover_ = nork::openNewTag(m_, this, t_);
  connect(tagPopover_, &Popover::closed, this, [this] { addingTag = false; });
}

void PlaceRow::openQuickTask() {
  if (taskPopover_) return;
  addingTask = true;
  // The popover is anchored to the quick task chip, or to the header when there is no such chip,
  // as in the live panel. The pointer clears itself when a rebuild deletes the button.
  auto* popover = new Popover(taskButton_ ? taskButton_.data() : this);
  // The chips may be built anew while the form is open (a task formed meanwhile):
  // the form belongs to the header, not to its button.
  popover->setParent(this, popover->windowFlags());
  // Closing deletes the popover together with the form inside it. The guarded pointers then become
  // null, which lets the next call open a new one.
  popover->setAttribute(Qt::WA_DeleteOnClose);
  popover->setContentsMargins(0, 0, 0, 0);
  auto* layout = new QVBoxLayout(popover);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* form = new QuickTaskForm(
      m_, t_, taskText, [popover] { popover->close(); }, popover);
  layout->addWidget(form);
  quickTask_ = form;
  connect(popover, &Popover::closed, this, [this] { addingTask = false; });
  taskPopover_ = popover;
  popover->popUp();
  form->setFocus();
}

// ---- the compact row of the live panel

QWidget* PlaceRow::buildPlain(const Shown& s) {
  auto* box = new QWidget(this);
  box->setObjectName(QStringLiteral("plain"));
  auto* flow = new FlowRow(box, FlowRowParams{6, false});
  auto people = [this](QMenu& menu) { fillPeopleMenu(menu, m_, t_); };
  auto chip = [box](const QString& text) { return new TextChip(text, true, box); };
  // A chip that opens a menu, named by the words it shows.
  auto menuChip = [box, chip](const QString& text, const Pick::Fill& fill) {
    auto* pick = new Pick(chip(text), fill, box);
    named(pick, text);
    return pick;
  };

  // The first participant carries the row's caption and is plain text without a menu; the others
  // open the people menu. Without participants only the plus chip below remains.
  for (int i = 0; i < s.participants.size(); ++i) {
    const QString& name = s.participants[i];
    if (i == 0)
      flow->addWidget(chip(QStringLiteral("Учасники: ") + name));
    else
      flow->addWidget(menuChip(name, people));
  }
  flow->addWidget(menuChip(QStringLiteral("＋ Учасник"), people));

  const QStringList linked = s.placement.linked.value_or(QStringList());
  // With three linked meetings the chip reads "Контекст · 3"; with none it invites to add one.
  const QString context = linked.isEmpty() ? QStringLiteral("＋ Контекст")
                                           : QStringLiteral("Контекст · ") + QString::number(linked.size());
  flow->addWidget(menuChip(context, [this](QMenu& menu) { fillLinkItems(menu, m_, t_); }));

  auto folders = [this](QMenu& menu) { fillFolderItems(menu, m_, t_); };
  for (const Folder& f : s.folders) flow->addWidget(menuChip(QStringLiteral("▸ ") + f.name, folders));
  if (s.placement.folders.isEmpty()) flow->addWidget(menuChip(QStringLiteral("＋ Папка"), folders));

  auto tags = [this](QMenu& menu) { fillTagItems(menu, m_, t_, [this] { openNewTag(); }); };
  for (const Tag& tag : s.tags) {
    auto* pick = new Pick(new TagChip(tag, true, false, {}, box), tags, box);
    named(pick, QStringLiteral("#") + tag.name);
    flow->addWidget(pick);
  }
  if (s.placement.tags.isEmpty()) flow->addWidget(menuChip(QStringLiteral("＋ Тег"), tags));
  return box;
}

// ---- the full panel of the meeting page

QWidget* PlaceRow::buildHero(const Shown& s) {
  auto* panel = new QWidget(this);
  panel->setObjectName(QStringLiteral("hero"));
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(14, 12, 14, 12);
  column->setSpacing(10);

  auto* first = hbox(16);
  column->addLayout(first);
  auto* left = new QVBoxLayout;
  left->setSpacing(10);
  first->addLayout(left, 1);
  auto* rightColumn = new QWidget(panel);
  rightColumn->setObjectName(QStringLiteral("rightColumn"));
  rightColumn->setFixedWidth(250);
  auto* right = new QVBoxLayout(rightColumn);
  right->setContentsMargins(0, 0, 0, 0);
  right->setSpacing(10);
  first->addWidget(rightColumn, 0, Qt::AlignTop);

  auto people = [this](QMenu& menu) { fillPeopleMenu(menu, m_, t_); };
  auto tagItems = [this](QMenu& menu) { fillTagItems(menu, m_, t_, [this] { openNewTag(); }); };
  auto folderItems = [this](QMenu& menu) { fillFolderItems(menu, m_, t_); };
  // The row arrives without a parent and is handed to the new line, which owns it from then on. A
  // row named peopleRow sits in a line named peopleRowLine.
  auto captioned = [panel](const QString& title, QWidget* row, const QString& name) {
    auto* line = new QWidget(panel);
    line->setObjectName(name + QStringLiteral("Line"));
    row->setObjectName(name);
    auto* box = hbox(8);
    line->setLayout(box);
    box->addWidget(headCaption(title, line), 0, Qt::AlignVCenter);
    row->setParent(line);
    box->addWidget(row, 1);
    return line;
  };

  // Participants.
  const QStringList stored = s.placement.people;
  auto person = [this, people, stored](const QString& name, QWidget* parent) -> QWidget* {
    // The owner, and the default name when the placement doesn't store it, get a bare chip with
    // neither menu nor cross. Once the default name is stored it can be removed like any other.
    if (name == ownerName || (name == defaultWho && !stored.contains(name))) {
      auto* chip = new PersonChip(name, parent);
      chip->setObjectName(QStringLiteral("person"));
      return chip;
    }
    auto* pick = new Pick(new PersonChip(name), people, parent);
    pick->setObjectName(QStringLiteral("person"));
    // Removing a person also drops the suggestion of that name. The first call may already rebuild
    // the row, but the old chips are deleted later, so the lambda and its copy of the name are
    // still there for the second.
    new RemoveX(pick, [this, name] {
      m_.togglePerson(t_, name);
      dropSuggest(m_, t_, name, std::nullopt);
    });
    return pick;
  };
  auto addPerson = [people](QWidget* parent) -> QList<QWidget*> {
    auto* pick = new Pick(plusChip(QString()), people, parent);
    pick->setObjectName(QStringLiteral("addPerson"));
    pick->setToolTip(QStringLiteral("Додати учасника"));
    named(pick, QStringLiteral("Додати учасника"));
    return {pick};
  };
  left->addWidget(captioned(
      QStringLiteral("Учасники"),
      new FitChips(s.participants, 3, peopleOpen, false, person, addPerson, [this] { flip(peopleOpen); }),
      QStringLiteral("peopleRow")));

  // Tags, the automatic one first.
  QStringList tagIds;
  if (s.issue) tagIds << unsplitId;
  for (const Tag& tag : s.tags) tagIds << tag.id;
  const QList<Tag> meetingTags = s.tags;
  auto tagChip = [this, tagItems, meetingTags](const QString& id, QWidget* parent) -> QWidget* {
    if (id == unsplitId) {
      auto* chip = new TagChip(unsplitTag, true, false, {}, parent);
      chip->setObjectName(QStringLiteral("unsplit"));
      chip->setFixedHeight(chipHeight);
      chip->setToolTip(QStringLiteral("Ставиться сама, зникне, коли все буде розділено"));
      return chip;
    }
    const auto found =
        std::find_if(meetingTags.cbegin(), meetingTags.cend(), [&](const Tag& t) { return t.id == id; });
    // An id without a tag gives null, which FitChips skips.
    if (found == meetingTags.cend()) return nullptr;
    auto* label = new TagChip(*found, true, false);
    label->setFixedHeight(chipHeight);
    auto* pick = new Pick(label, tagItems, parent);
    pick->setObjectName(QStringLiteral("tag"));
    // A copy is needed because the found tag lives in the list held by this builder, which is gone
    // by the time the cross is pressed.
    const Tag tag = *found;
    // The placement is changed by the tag's id, the suggestion by its name, since suggested tags
    // are plain names.
    new RemoveX(pick, [this, tag] {
      m_.toggleTag(t_, tag.id);
      dropSuggest(m_, t_, std::nullopt, tag.name);
    });
    return pick;
  };
  auto addTag = [tagItems](QWidget* parent) -> QList<QWidget*> {
    auto* pick = new Pick(plusChip(QString()), tagItems, parent);
    pick->setObjectName(QStringLiteral("addTag"));
    pick->setToolTip(QStringLiteral("Додати тег"));
    named(pick, QStringLiteral("Додати тег"));
    return {pick};
  };
  // The limit rises from 3 to 4 with the automatic chip, so that chip doesn't use up the place of
  // one of the meeting's own tags.
  left->addWidget(captioned(
      QStringLiteral("Теги"),
      new FitChips(tagIds, s.issue ? 4 : 3, tagsOpen, false, tagChip, addTag, [this] { flip(tagsOpen); }),
      QStringLiteral("tagsRow")));

  // Folders, on the right.
  QStringList folderIds;
  for (const Folder& f : s.folders) folderIds << f.id;
  const QList<Folder> folders = s.folders;
  auto folderChip = [folderItems, folders](const QString& id, QWidget* parent) -> QWidget* {
    const auto found =
        std::find_if(folders.cbegin(), folders.cend(), [&](const Folder& f) { return f.id == id; });
    if (found == folders.cend()) return nullptr;
    // Unlike people and tags, a folder chip has no cross; a press on it opens the folder menu.
    auto* pick = new Pick(new GlassChip(QStringLiteral("folder"), 10, found->name), folderItems, parent);
    pick->setObjectName(QStringLiteral("folder"));
    return pick;
  };
  const bool inNoFolder = s.folders.isEmpty();
  auto addFolder = [folderItems, inNoFolder](QWidget* parent) -> QList<QWidget*> {
    // The word is shown only while the meeting is in no folder; beside folder chips the bare plus
    // is enough.
    auto* pick = new Pick(plusChip(inNoFolder ? QStringLiteral("Папка") : QString()), folderItems, parent);
    pick->setObjectName(QStringLiteral("addFolder"));
    pick->setToolTip(QStringLiteral("Папки"));
    named(pick, QStringLiteral("Папки"));
    return {pick};
  };
  auto* folderRow = new FitChips(
      folderIds, 2, foldersOpen, true, folderChip, addFolder, [this] { flip(foldersOpen); }, rightColumn);
  folderRow->setObjectName(QStringLiteral("foldersRow"));
  right->addWidget(folderRow);

  // The action line, for a listed meeting.
  if (!s.pending) {
    auto* actions = new QWidget(rightColumn);
    actions->setObjectName(QStringLiteral("actionLine"));
    actions->setFixedHeight(chipHeight);
    auto* line = hbox(6);
    actions->setLayout(line);
    // The leading stretch pushes the chips to the right edge, in line with the folders above.
    line->addStretch(1);
    const QStringList linked = s.placement.linked.value_or(QStringList());
    auto* context = new Pick(
        new GlassChip(QStringLiteral("link"), 10,
                      linked.isEmpty() ? QStringLiteral("Контекст") : QString::number(linked.size())),
        [this](QMenu& menu) { fillLinkItems(menu, m_, t_); }, actions);
    context->setObjectName(QStringLiteral("context"));
    context->setToolTip(QStringLiteral("Підключити попередні зустрічі як контекст для Nork AI"));
    // The chip may show a bare number, such as 3 for three linked meetings, so its accessible name
    // has to say what it opens.
    named(context, QStringLiteral("Підключити попередні зустрічі як контекст для Nork AI"));
    line->addWidget(context);
    if (s.tasks > 0) {
      auto* tasks = new GlassChip(QStringLiteral("checklist"), 11, QString::number(s.tasks), actions);
      tasks->setObjectName(QStringLiteral("tasks"));
      tasks->setToolTip(QStringLiteral("Відкрити задачі цієї зустрічі"));
      connect(tasks, &QAbstractButton::clicked, this, [this] { m_.openTasks(t_); });
      line->addWidget(tasks);
    }
    auto* quick = plusChip(QStringLiteral("Задача"), actions);
    quick->setObjectName(QStringLiteral("quickTask"));
    connect(quick, &QAbstractButton::clicked, this, [this] { openQuickTask(); });
    line->addWidget(quick);
    // Set afresh on each build, so the next popover is anchored to the button now on screen.
    taskButton_ = quick;
    right->addWidget(actions);
  }

  // The AI tool's suggestions.
  const int offered = int(s.offeredPeople.size() + s.offeredTags.size());
  if (offered > 0) {
    QStringList ideas;
    // People and tags share one list of strings, so the first letter carries the kind: a tag
    // "budget" travels as "tbudget", and the builder below strips the letter with mid(1). A person
    // and a tag of the same name stay distinct.
    for (const QString& p : s.offeredPeople) ideas << 'p' + p;
    for (const QString& tag : s.offeredTags) ideas << 't' + tag;
    auto idea = [this](const QString& item, QWidget* parent) -> QWidget* {
      const QString name = item.mid(1);
      if (item.startsWith('p'))
        return new IdeaChip(
            QStringLiteral("person"), name, [this, name] { acceptPerson(m_, t_, name); },
            [this, name] { dropSuggest(m_, t_, name, std::nullopt); }, parent);
      return new IdeaChip(
          QStringLiteral("tag"), name, [this, name] { acceptTag(m_, t_, name); },
          [this, name] { dropSuggest(m_, t_, std::nullopt, name); }, parent);
    };
    auto all = [this, offered](QWidget* parent) -> QList<QWidget*> {
      // A single suggestion is accepted on its own chip; from two on the button for all of them
      // appears.
      if (offered < 2) return {};
      return {new AcceptAll([this] { acceptAll(m_, t_); }, parent)};
    };
    column->addWidget(
        captioned(QStringLiteral("Пропозиції"),
                  new FitChips(ideas, 12, offersOpen, false, idea, all, [this] { flip(offersOpen); }),
                  QStringLiteral("offersRow")));
  }
  return panel;
}

}  // namespace nork
