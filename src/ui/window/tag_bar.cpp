/*
 * Keeps a row of filter chips in step with the model. A chip's click only flips its id in the
 * model's openTags; the observer then calls refresh, which recounts, syncs the chips with the
 * library's tags and sets the row's size and visibility. The folded state lives in the settings,
 * not in the model, so setFolded has to refresh by itself. Wheel turns on the row and context
 * menus on the tag chips arrive through eventFilter.
 */
#include "ui/window/tag_bar.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "core/settings.h"
#include "library/library_records.h"
#include "model/model.h"
#include "ui/kit/popover.h"
#include "ui/kit/tag_chip.h"
#include "ui/window/block_head.h"
#include "ui/window/new_tag.h"

namespace nork {

QString unsplitLabel(int problems) {
  return unsplitTag.name + QStringLiteral(" · ") + QString::number(problems);
}

TagBar::TagBar(Model& m, QWidget* parent)
    : QWidget(parent),
      m_(m),
      head_(new BlockHead(QStringLiteral("Теги"), QStringLiteral("Новий тег"), this)),
      scroll_(new QScrollArea(this)),
      row_(nullptr),
      unsplit_(nullptr) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 8, 0, 0);
  column->setSpacing(4);
  column->addWidget(head_);

  auto* strip = new QWidget;
  strip->setAutoFillBackground(false);
  row_ = new QHBoxLayout(strip);
  row_->setContentsMargins(6, 0, 6, 0);
  row_->setSpacing(4);
  // Holds the strip at its chips' full width even when that exceeds the scroll area; the excess is
  // what can be scrolled.
  row_->setSizeConstraint(QLayout::SetFixedSize);
  unsplit_ = new TagChip(
      unsplitTag, false, false, [this] { toggle(unsplitTag.id); }, strip);
  unsplit_->setToolTip(QStringLiteral("Лише неправильно оформлені зустрічі"));
  row_->addWidget(unsplit_, 0, Qt::AlignVCenter);
  // The unsplit chip already holds index 0 of the row, so the tag chips are given 1.
  chips_ = KeyedRows<QString, TagChip>(row_, 1, Qt::AlignVCenter);

  scroll_->setWidget(strip);
  scroll_->setFrameShape(QFrame::NoFrame);
  // The bar is only out of sight: it still holds the offset that eventFilter moves.
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setWidgetResizable(false);
  scroll_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  scroll_->viewport()->setAutoFillBackground(false);
  scroll_->viewport()->installEventFilter(this);
  scroll_->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
  column->addWidget(scroll_);

  connect(head_->fold(), &QAbstractButton::clicked, this, [this] { setFolded(!folded()); });
  connect(head_->plus(), &QAbstractButton::clicked, this, [this] { openAdding(); });
  observe(&m_, {ModelField::lib, ModelField::items, ModelField::openTags, ModelField::tick}, this,
          [this] { refresh(); });
  refresh();
}

bool TagBar::folded() const {
  return settings::foldTags.value();
}

void TagBar::setFolded(bool folded) {
  settings::foldTags.set(folded);
  refresh();
}

// isHidden tells the row's own flag, so the answer holds even while the window around it is not
// shown.
bool TagBar::chipsShown() const {
  return !scroll_->isHidden();
}

QList<TagChip*> TagBar::chips() const {
  return chips_.rows();
}

void TagBar::toggle(const QString& id) {
  m_.openTags.update([&](TextSet& s) {
    if (!s.remove(id)) s.insert(id);
  });
}

void TagBar::openAdding() {
  // A QPointer turns null when the popover is destroyed, so a second click does nothing while it
  // is open and a later one opens a new one.
  if (adding_) return;
  adding_ = openNewTag(m_, head_->plus());
}

// An id that is not in the library leaves the menu empty, and eventFilter then shows none. The
// action holds a copy of the tag, as the library may change while the menu is open.
void TagBar::fillMenu(QMenu& menu, const QString& tagId) const {
  for (const Tag& tag : m_.lib().tags) {
    if (tag.id != tagId) continue;
    Model& m = m_;
    menu.addAction(QStringLiteral("Видалити тег"), &menu, [&m, tag] { m.deleteTag(tag); });
    return;
  }
}

bool TagBar::eventFilter(QObject* object, QEvent* event) {
  // The row scrolls sideways only: an ordinary wheel turns it too.
  if (object == scroll_->viewport() && event->type() == QEvent::Wheel) {
    const auto* wheel = static_cast<QWheelEvent*>(event);
    // A touchpad gives pixels, which are used as they are. A wheel gives eighths of a degree: one
    // usual notch of 120 becomes 30 pixels.
    const QPoint delta = wheel->pixelDelta().isNull() ? wheel->angleDelta() / 4 : wheel->pixelDelta();
    QScrollBar* bar = scroll_->horizontalScrollBar();
    // Turning down gives a negative delta and so moves the row right; setValue keeps within the
    // bar's range. The event ends here, so the list around the row does not scroll along.
    bar->setValue(bar->value() - (delta.x() != 0 ? delta.x() : delta.y()));
    return true;
  }
  if (event->type() == QEvent::ContextMenu) {
    if (auto* chip = dynamic_cast<TagChip*>(object); chip && chip != unsplit_) {
      QMenu menu;
      fillMenu(menu, chip->tag().id);
      // exec runs an event loop of its own, in which the chip may be removed, so nothing reads the
      // chip afterwards.
      if (!menu.isEmpty()) menu.exec(static_cast<QContextMenuEvent*>(event)->globalPos());
      return true;
    }
  }
  return QWidget::eventFilter(object, event);
}

void TagBar::refresh() {
  const Library& lib = m_.lib();
  const TextSet& open = m_.openTags();
  const bool folded = this->folded();
  // While folded the chips are out of sight, so the head tells how many filters are still on, the
  // unsplit one included.
  head_->fold()->set(folded, folded && !open.isEmpty()
                                 ? QStringLiteral("· вибрано ") + QString::number(open.size())
                                 : QString());

  // Counting reads every meeting's items (cached for a while by the model);
  // a folded bar shows no count, so it skips the walk.
  if (!folded) {
    problems_ = 0;
    for (const QString& t : m_.items())
      if (m_.unsplit(t)) ++problems_;
  }

  Tag shown = unsplitTag;
  shown.name = unsplitLabel(problems_);
  unsplit_->set(shown, open.contains(unsplitTag.id));
  unsplit_->setVisible(problems_ >= 1);

  QWidget* strip = scroll_->widget();
  QHash<QString, Tag> byId;
  QStringList ids;
  for (const Tag& tag : lib.tags) {
    // If two tags share an id, the first one gives the name and look.
    if (!byId.contains(tag.id)) byId.insert(tag.id, tag);
    ids.append(tag.id);
  }
  // A chip may be the one whose menu deleted its tag: the kit lets its event finish.
  for (const QString& id : chips_.sync(ids, [&](const QString& id) {
         auto* chip = new TagChip(
             byId.value(id), false, false, [this, id] { toggle(id); }, strip);
         // Without the filter the chip's context menu event would never reach eventFilter.
         chip->installEventFilter(this);
         return chip;
       }))
    chips_.row(id)->set(byId.value(id), open.contains(id));
  // Only after the sync, because the height is taken from the chips now in the strip.
  strip->adjustSize();
  scroll_->setFixedHeight(strip->sizeHint().height());
  scroll_->setVisible(!folded && (!lib.tags.isEmpty() || problems_ >= 1));
}

}  // namespace nork
