/*
 * Shows the spaces of a clipboard history as a column of painted rows and keeps it in step with
 * the controller. ClipSidebar::refresh() turns the store into an ordered list of string keys, has
 * the keyed rows matched to it, then updates dots, badges, scrolling and the name field. Clicks,
 * menus and drops act on the controller and not on the column, which does not listen for changes
 * itself: its user calls refresh() after one. The id under a drag is held by the sidebar, and the
 * rows ask it whether to draw the highlight.
 */
#include "ui/clipboard/clip_sidebar.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "clipboard/clip.h"
#include "ui/clipboard/clip_panel_palette.h"
#include "ui/kit/colors.h"
#include "ui/kit/look.h"
#include "ui/kit/shapes.h"

namespace nork {

namespace {

constexpr int sidebarWidth = 214;
constexpr double rowRadius = 8;

// The history's dot; outside the palette.
QColor historyDot() {
  return QColor::fromRgbF(0.35f, 0.75f, 0.6f);
}

// Gives each space a string that serves as row key and object name. The prefix keeps a folder and
// a tag with equal ids apart: id 42 becomes "f:42" or "t:42". The prefixes must stay two
// characters long, because refresh() cuts them off with mid(2).
QString keyOf(const ClipFilter& f) {
  switch (f.kind) {
    case ClipFilter::all:
      return QStringLiteral("all");
    case ClipFilter::pinned:
      return QStringLiteral("pinned");
    case ClipFilter::folder:
      return QStringLiteral("f:") + f.id;
    case ClipFilter::tag:
      return QStringLiteral("t:") + f.id;
  }
  return {};
}

// Headings share the key list with the rows; their own "h:" prefix keeps them from clashing with a
// folder or tag key.
const QString foldersHeading = QStringLiteral("h:folders");
const QString tagsHeading = QStringLiteral("h:tags");

QLabel* sectionHeading(const QString& title, QWidget* parent) {
  QFont font = kitFont(10, QFont::Bold);
  font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
  QLabel* label = plainLabel(title, font, CC::dim(), parent);
  label->setContentsMargins(10, 10, 10, 3);
  return label;
}

QAbstractButton* addButton(Clip& c, const QString& label, const QString& kind, QWidget* parent) {
  auto* b = new QToolButton(parent);
  b->setText(label);
  b->setIcon(
      QIcon(symbolPixmap(QStringLiteral("plus.circle"), 12, CC::grey(0.8), parent->devicePixelRatioF())));
  b->setIconSize(QSize(12, 12));
  b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  b->setAutoRaise(true);
  b->setFont(kitFont(12));
  b->setCursor(Qt::PointingHandCursor);
  b->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; color: %1; }")
                       .arg(CC::grey(0.8).name()));
  b->setToolTip(kind == QStringLiteral("folder") ? QStringLiteral("Нова папка")
                                                 : QStringLiteral("Новий тег"));
  // Only records the wish to name something; the field appears when refresh() sees adding set. The
  // old name is cleared first, so the field does not open with the text of an earlier attempt. The
  // controller is captured by reference and must outlive the button.
  QObject::connect(b, &QAbstractButton::clicked, b, [&c, kind] {
    c.newName.set({});
    c.adding.set(kind);
  });
  return b;
}

}  // namespace

// A dot takes precedence over an icon when both are given. The drop id does two jobs: its presence
// makes the row accept drags, and its value is what the sidebar stores for the highlight.
ClipSpaceRow::ClipSpaceRow(Clip& c, ClipSidebar& bar, ClipFilter space, std::optional<QColor> dot,
                           std::optional<QString> icon, std::optional<QString> drop, QWidget* parent)
    : QAbstractButton(parent),
      c_(c),
      bar_(bar),
      space_(std::move(space)),
      dot_(std::move(dot)),
      icon_(std::move(icon)),
      drop_(std::move(drop)) {
  // Reads the member, since the parameter has already been moved from.
  setObjectName(keyOf(space_));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setCursor(Qt::PointingHandCursor);
  // Keeps a click from taking the keyboard focus away from the widget that has it.
  setFocusPolicy(Qt::NoFocus);
  setAcceptDrops(drop_.has_value());
  connect(this, &QAbstractButton::clicked, this, [this] {
    // The same space again still clears the filters and goes back to the first card.
    c_.filter.set(space_);
    c_.kinds.set({});
    c_.app.set(std::nullopt);
  });
}

bool ClipSpaceRow::on() const {
  return c_.filter() == space_;
}

bool ClipSpaceRow::target() const {
  return drop_ && bar_.dropBinding(*drop_);
}

// The whole history never shows a badge, and neither does a space with nothing in it.
std::optional<QString> ClipSpaceRow::badge() const {
  if (space_.kind == ClipFilter::all) return std::nullopt;
  const int count = c_.count(space_);
  if (count <= 0) return std::nullopt;
  return QString::number(count);
}

void ClipSpaceRow::refresh() {
  setToolTip(QString());
  update();
}

// Measured with the heavier font that a selected row uses, so selecting a row does not change its
// height. The width is 214 − 20 = 194, which leaves the list's margin of 10 on both sides.
QSize ClipSpaceRow::sizeHint() const {
  const QFontMetrics m(kitFont(13, QFont::DemiBold));
  return {sidebarWidth - 20, m.height() + 13};
}

// Reads title, count and selection from the controller at each paint, so update() is enough to
// show a change. The selection's fill wins over the drag's, but the stroke is drawn for a drag in
// both cases, so a selected row still shows that it is the target.
void ClipSpaceRow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = rect();
  const bool isOn = on();
  const bool isTarget = target();
  if (isOn)
    p.fillPath(continuousRect(box, rowRadius), CC::accent());
  else if (isTarget)
    p.fillPath(continuousRect(box, rowRadius), CC::button());
  if (isTarget) innerStroke(p, box, rowRadius, CC::white(0.55), 1);

  double x = 10;
  const double mid = box.height() / 2;
  // Dot and icon both stand in a slot 16 wide followed by a gap of 9, so titles line up at 10 + 16
  // + 9 = 35. The icon of 11 is centred in the slot by the offset of 2.5.
  if (dot_) {
    p.setPen(Qt::NoPen);
    p.setBrush(*dot_);
    p.drawEllipse(QPointF(x + 8, mid), 5, 5);
    x += 16 + 9;
  } else if (icon_) {
    const QColor tint = isOn ? QColor(Qt::white) : CC::grey(0.7);
    p.drawPixmap(QPointF(x + 2.5, mid - 5.5), symbolPixmap(*icon_, 11, tint, devicePixelRatioF()));
    x += 16 + 9;
  }

  // The badge is placed before the title because its left edge limits the title. In a row 194
  // wide, a number 14 wide makes a pill from 158 to 184, and the title must end at 154.
  double right = box.width() - 10;
  if (const std::optional<QString> count = badge()) {
    const QFont font = kitFont(10.5, QFont::DemiBold);
    const QFontMetricsF m(font);
    const QRectF pill(0, 0, m.horizontalAdvance(*count) + 12, m.height() + 2);
    const QRectF placed(right - pill.width(), mid - pill.height() / 2, pill.width(), pill.height());
    p.setPen(Qt::NoPen);
    p.setBrush(CC::white(isOn ? 0.22 : 0.1));
    p.drawRoundedRect(placed, placed.height() / 2, placed.height() / 2);
    p.setFont(font);
    p.setPen(isOn ? QColor(Qt::white) : CC::grey(0.7));
    p.drawText(placed, Qt::AlignCenter, *count);
    right = placed.left() - 4;
  }

  const QFont font = kitFont(13, isOn ? QFont::DemiBold : QFont::Normal);
  p.setFont(font);
  p.setPen(Qt::white);
  // The lower bound of zero keeps the width from going negative when the badge leaves no room; a
  // title that does not fit ends in an ellipsis.
  const QRectF text(x, 0, std::max(0.0, right - x), box.height());
  p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
             QFontMetricsF(font).elidedText(c_.title(space_), Qt::ElideRight, text.width()));
}

QMenu* ClipSpaceRow::makeMenu(QWidget* parent) {
  if (space_.kind != ClipFilter::folder && space_.kind != ClipFilter::tag) return nullptr;
  auto* menu = new QMenu(parent);
  const QString id = space_.id;
  // The actions capture the controller and a copy of the id instead of the row, so they do not
  // depend on the row's members when a deletion changes the list.
  Clip& c = c_;
  if (space_.kind == ClipFilter::folder) {
    menu->addAction(QStringLiteral("Видалити папку"), menu, [&c, id] { c.deleteFolder(id); });
  } else {
    menu->addAction(QStringLiteral("Інший колір"), menu, [&c, id] { c.recolor(id); });
    menu->addAction(QStringLiteral("Видалити тег"), menu, [&c, id] { c.deleteTag(id); });
  }
  return menu;
}

void ClipSpaceRow::contextMenuEvent(QContextMenuEvent* event) {
  QMenu* menu = makeMenu(this);
  if (!menu) return;
  // popup() returns at once, so the menu cannot be deleted here; it deletes itself when it closes.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(event->globalPos());
}

// Ignoring the enter event keeps Qt from sending this row the moves and the drop of that drag, so
// the format is checked here once and the highlight is taken only for a drag that may land.
void ClipSpaceRow::dragEnterEvent(QDragEnterEvent* event) {
  if (!drop_ || !event->mimeData()->hasFormat(Clip::dragType)) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  bar_.setDropBinding(*drop_, true);
}

void ClipSpaceRow::dragLeaveEvent(QDragLeaveEvent*) {
  if (drop_) bar_.setDropBinding(*drop_, false);
}

// At most one of the two ids is set, according to the kind of space. The controller decides
// whether the data is taken, and the event is answered accordingly.
void ClipSpaceRow::dropEvent(QDropEvent* event) {
  if (!drop_) return;
  const std::optional<QString> folder =
      space_.kind == ClipFilter::folder ? std::optional<QString>(space_.id) : std::nullopt;
  const std::optional<QString> tag =
      space_.kind == ClipFilter::tag ? std::optional<QString>(space_.id) : std::nullopt;
  // A card of this process has a source widget; another program's drag has none.
  if (c_.drop(event->mimeData(), event->source() != nullptr, folder, tag))
    event->acceptProposedAction();
  else
    event->ignore();
  // Needed whether or not the drop was taken: Qt sends no leave event after a drop, so the
  // highlight would otherwise stay.
  bar_.setDropBinding(*drop_, false);
}

ClipSidebar::ClipSidebar(Clip& c, QWidget* parent) : QWidget(parent), c_(c) {
  setFixedWidth(sidebarWidth);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Hiding the bars does not stop scrolling: the wheel, ensureWidgetVisible() and scrollToTop()
  // still move the view.
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidgetResizable(true);
  scroll->setStyleSheet(
      QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
  scroll_ = scroll;
  auto* content = new QWidget(scroll);
  content->setAutoFillBackground(false);
  list_ = new QVBoxLayout(content);
  list_->setContentsMargins(10, 12, 10, 6);
  list_->setSpacing(1);

  auto* title = new QWidget(content);
  auto* titleRow = new QHBoxLayout(title);
  titleRow->setContentsMargins(10, 2, 10, 8);
  titleRow->setSpacing(7);
  auto* mark = new QLabel(title);
  mark->setPixmap(symbolPixmap(QStringLiteral("doc.on.clipboard.fill"), 13, CC::ring(), devicePixelRatioF()));
  titleRow->addWidget(mark);
  titleRow->addWidget(
      plainLabel(QStringLiteral("Буфер Nork"), kitFont(13, QFont::DemiBold), CC::grey(0.8), title));
  titleRow->addStretch(1);
  list_->addWidget(title);
  rows_ = KeyedRows<QString, QWidget>(list_, 1);

  name_ = new QLineEdit(content);
  name_->setObjectName(QStringLiteral("clipName"));
  name_->setFont(kitFont(13));
  name_->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: white; border: 1px solid %2; "
                                      "border-radius: 7px; padding: 10px 10px 6px 10px; }")
                           .arg(cssColor(CC::surface()), cssColor(faded(CC::ring(), 0.7))));
  QPalette pal = name_->palette();
  pal.setColor(QPalette::PlaceholderText, CC::grey(0.5));
  name_->setPalette(pal);
  name_->hide();
  // textEdited reports typing only. The setText() in refresh() therefore does not come back as a
  // new value for newName.
  connect(name_, &QLineEdit::textEdited, this, [this](const QString& text) { c_.newName.set(text); });
  // The field takes its Return whole: naming ends there, and the key must
  // not go on to the panel, which would paste the selected card.
  name_->installEventFilter(this);
  connect(name_, &QLineEdit::returnPressed, this, [this] { c_.create(); });
  list_->addWidget(name_);
  // Takes up the spare height, so a short list stays packed at the top.
  list_->addStretch(1);
  scroll->setWidget(content);
  column->addWidget(scroll, 1);

  auto* divider = new QWidget(this);
  divider->setFixedHeight(1);
  divider->setAutoFillBackground(true);
  QPalette line = divider->palette();
  line.setColor(QPalette::Window, CC::white(0.08));
  divider->setPalette(line);
  auto* dividerRow = new QHBoxLayout;
  dividerRow->setContentsMargins(16, 0, 16, 0);
  dividerRow->addWidget(divider);
  column->addLayout(dividerRow);

  auto* adds = new QHBoxLayout;
  adds->setContentsMargins(0, 9, 0, 9);
  adds->setSpacing(16);
  adds->addStretch(1);
  addFolder_ = addButton(c_, QStringLiteral("Папка"), QStringLiteral("folder"), this);
  addTag_ = addButton(c_, QStringLiteral("Тег"), QStringLiteral("tag"), this);
  adds->addWidget(addFolder_);
  adds->addWidget(addTag_);
  adds->addStretch(1);
  column->addLayout(adds);

  // Must come last: refresh() uses the list, the scroll area and the name field, which are null
  // until the lines above have made them.
  refresh();
}

// A false for an id that no longer holds the highlight changes nothing: with "b" stored, releasing
// "a" leaves "b" in place. Every row is repainted, since the one that lost the highlight is not
// tracked.
void ClipSidebar::setDropBinding(const QString& id, bool over) {
  if (over)
    dropOn_ = id;
  else if (dropOn_ == id)
    dropOn_.reset();
  for (ClipSpaceRow* r : rows()) r->update();
}

// The keyed widgets include the section headings; the cast leaves those out.
QList<ClipSpaceRow*> ClipSidebar::rows() const {
  QList<ClipSpaceRow*> out;
  for (QWidget* w : rows_.rows())
    if (auto* r = qobject_cast<ClipSpaceRow*>(w)) out.append(r);
  return out;
}

// Null when the space has no row, for example after its folder was deleted and the column
// refreshed.
ClipSpaceRow* ClipSidebar::row(const ClipFilter& space) const {
  return qobject_cast<ClipSpaceRow*>(rows_.row(keyOf(space)));
}

QStringList ClipSidebar::headings() const {
  QStringList out;
  for (QWidget* w : rows_.rows())
    if (auto* l = qobject_cast<QLabel*>(w)) out.append(l->text());
  return out;
}

// Returning true stops the key before the line edit sees it, so returnPressed is not emitted as
// well and one press calls create() once. Other keys go on to the field.
bool ClipSidebar::eventFilter(QObject* watched, QEvent* event) {
  if (watched == name_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      c_.create();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void ClipSidebar::scrollToTop() {
  scroll_->verticalScrollBar()->setValue(0);
}

// The order of the keys is the order on screen, and a heading is listed only when its section has
// entries. One folder "a" and no tags give "all", "pinned", "h:folders", "f:a".
void ClipSidebar::refresh() {
  const ClipDB& db = c_.db();
  QStringList keys{QStringLiteral("all"), QStringLiteral("pinned")};
  if (!db.folders.isEmpty()) keys.append(foldersHeading);
  for (const ClipFolder& f : db.folders) keys.append(keyOf({ClipFilter::folder, f.id}));
  if (!db.tags.isEmpty()) keys.append(tagsHeading);
  for (const ClipTag& t : db.tags) keys.append(keyOf({ClipFilter::tag, t.id}));

  rows_.sync(keys, [this](const QString& key) -> QWidget* {
    QWidget* parent = list_->parentWidget();
    if (key == foldersHeading) return sectionHeading(QStringLiteral("ПАПКИ"), parent);
    if (key == tagsHeading) return sectionHeading(QStringLiteral("ТЕГИ"), parent);
    if (key == QStringLiteral("all"))
      return new ClipSpaceRow(c_, *this, {ClipFilter::all, {}}, historyDot(), std::nullopt, std::nullopt,
                              parent);
    if (key == QStringLiteral("pinned"))
      return new ClipSpaceRow(c_, *this, {ClipFilter::pinned, {}}, std::nullopt, QStringLiteral("pin.fill"),
                              std::nullopt, parent);
    const QString id = key.mid(2);
    if (key.startsWith(QStringLiteral("f:")))
      return new ClipSpaceRow(c_, *this, {ClipFilter::folder, id}, std::nullopt,
                              QStringLiteral("folder.fill"), id, parent);
    // Only tag keys get this far, the others having returned above. The colour is looked up by id
    // because the key does not carry it.
    qint64 color = 0;
    for (const ClipTag& t : c_.db().tags)
      if (t.id == id) color = t.color;
    return new ClipSpaceRow(c_, *this, {ClipFilter::tag, id}, CC::tag(color), std::nullopt, id, parent);
  });
  // A recoloured tag keeps its row: its dot follows the store.
  for (const ClipTag& t : db.tags)
    if (ClipSpaceRow* r = row({ClipFilter::tag, t.id})) r->setDot(CC::tag(t.color));
  for (ClipSpaceRow* r : rows()) r->refresh();
  // Spaces chosen by the keys may lie below the fold.
  if (c_.filter() != shownSpace_) {
    // Remembered so that the list scrolls only when the chosen space changes; a refresh for
    // another reason leaves the user's scroll position alone.
    shownSpace_ = c_.filter();
    if (ClipSpaceRow* chosen = row(shownSpace_)) {
      // Rows made a moment ago have no final geometry yet; the content is sized first so that the
      // scroll area aims at the right place.
      list_->parentWidget()->adjustSize();
      scroll_->ensureWidgetVisible(chosen, 0, 6);
    }
  }

  const bool naming = c_.adding().has_value();
  if (naming) {
    name_->setPlaceholderText(*c_.adding() == QStringLiteral("folder") ? QStringLiteral("Назва папки")
                                                                       : QStringLiteral("Назва тегу"));
    // Written only when different, because setText() moves the cursor to the end, which would
    // disturb typing in the middle of a name.
    if (name_->text() != c_.newName()) name_->setText(c_.newName());
  }
  // Must be read before setVisible(), as the scroll below is meant for the moment the field
  // appears. isHidden() tells the field's own state even while the panel around it is not on
  // screen, where isVisible() would be false.
  const bool shown = !name_->isHidden();
  name_->setVisible(naming);
  // The field stands at the end of the list, which may be scrolled away from it.
  if (naming && !shown) {
    name_->parentWidget()->adjustSize();
    scroll_->ensureWidgetVisible(name_, 0, 6);
  }
}

}  // namespace nork
