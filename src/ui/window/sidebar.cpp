/*
 * Builds the sidebar's column once and from then on changes it in place. The constructor lays out
 * the fixed blocks and a set of empty holders, which setFolders, setTagBar and setPlace fill
 * later. A model change comes in through the observer and scheduleRefresh, and one queued refresh
 * passes it on to the header, the error, the meeting list and the quarantine. Clicks go the other
 * way: they call or set the model, and the view follows from that. The search field and the
 * calendar each need both a widget and a condition to show, so every method that sets their
 * visibility must test both.
 */
#include "ui/window/sidebar.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/constants.h"
#include "core/globals.h"
#include "model/model.h"
#include "ui/kit/backdrops.h"
#include "ui/kit/colors.h"
#include "ui/kit/hover.h"
#include "ui/kit/look.h"
#include "ui/kit/places.h"
#include "ui/kit/surfaces.h"
#include "ui/kit/text_button.h"
#include "ui/kit/wrapped_text.h"
#include "ui/window/layout_rules.h"

namespace nork {

namespace {

// The workspace menu's face: the workspace's name, then the up-down chevron.
class WorkspaceButton : public QToolButton {
 public:
  using QToolButton::QToolButton;
  QSize sizeHint() const override {
    const QFontMetrics fm(font());
    // Must agree with paintEvent: a name 60 wide gives 60 + 4 + 8 + 2 = 74, and the chevron is
    // drawn from 64 to 72.
    return {fm.horizontalAdvance(text()) + gap + chevron + 2, std::max(fm.height(), chevron) + 2};
  }
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setFont(font());
    p.setPen(ink2);
    const QFontMetrics fm(font());
    // QRect::right() is one less than left plus width, so the added pixel makes name.right() equal
    // the text's advance, from which the chevron is placed.
    const QRect name(0, 0, fm.horizontalAdvance(text()) + 1, height());
    p.drawText(name, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
    // Asked for at the screen's pixel ratio, then its whole pixel rect is drawn into 8 by 8
    // logical units, so it stays sharp on a dense screen.
    const QPixmap glyph =
        symbolPixmap(QStringLiteral("chevron.up.chevron.down"), chevron, muted, devicePixelRatioF());
    p.drawPixmap(QRectF(name.right() + gap, (height() - chevron) / 2.0, chevron, chevron), glyph,
                 QRectF(glyph.rect()));
  }

 private:
  static constexpr int gap = 4;
  static constexpr int chevron = 8;
};

// An empty holder: hidden while nothing is in it, so it takes no room.
QWidget* holder(QWidget* parent) {
  auto* w = new QWidget(parent);
  auto* box = new QVBoxLayout(w);
  box->setContentsMargins(0, 0, 0, 0);
  box->setSpacing(0);
  w->hide();
  return w;
}

}  // namespace

Sidebar::Sidebar(Model& m, SideHide hide, QWidget* parent) : QWidget(parent), m_(m) {
  setFixedWidth(width);
  pane_ = new SideGlassCard(this);
  lift(pane_, 2, 18);
  auto* content = new QVBoxLayout(pane_);
  content->setContentsMargins(12, 0, 12, 10);
  content->setSpacing(4);

  // Header: logo, name and workspace, the hide button.
  auto* header = new QHBoxLayout;
  header->setContentsMargins(6, 16, 6, 16);
  header->setSpacing(10);
  header->addWidget(makeLogo(38, 13, pane_));
  auto* names = new QVBoxLayout;
  names->setSpacing(1);
  names->addWidget(plainLabel(QStringLiteral("NORK"), kitFont(16, QFont::DemiBold), ink, pane_));
  workspace_ = new WorkspaceButton(pane_);
  workspace_->setToolTip(QStringLiteral("Перемкнути проєкт"));
  workspace_->setPopupMode(QToolButton::InstantPopup);
  workspace_->setCursor(Qt::PointingHandCursor);
  workspace_->setFont(kitFont(12, QFont::DemiBold));
  auto* menu = new QMenu(workspace_);
  workspace_->setMenu(menu);
  // Filled anew at each opening, so the tick and the names are those of that moment and nothing
  // has to watch the list of workspaces.
  connect(menu, &QMenu::aboutToShow, this, [this, menu] {
    menu->clear();
    for (const Workspace& w : workspaces) {
      const QString mark = w.id == m_.workspace ? QStringLiteral("✓ ") : QString();
      // The action fires after the loop has ended, so it carries its own copy of the id.
      const QString id = w.id;
      menu->addAction(mark + m_.wsName(id), this, [this, id] { m_.switchTo(id); });
    }
  });
  names->addWidget(workspace_, 0, Qt::AlignLeft);
  header->addLayout(names);
  header->addStretch(1);
  header->addWidget(makeSideHideButton(std::move(hide), pane_));
  content->addLayout(header);

  // The order must be that of SidebarPlace, because place() uses the enum's value as the index:
  // upload is 0, miniCalendar is 7.
  for (const char* name : {"upload", "record", "allTasks", "searchIcon", "searchField", "updatePill",
                           "hubStatus", "miniCalendar"})
    places_ << markPlace(holder(pane_), QString::fromLatin1(name));
  // The gap above the calendar belongs to its holder, so it goes away when the holder is hidden.
  place(SidebarPlace::miniCalendar)->layout()->setContentsMargins(0, 6, 0, 0);

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(6);
  buttons->addWidget(place(SidebarPlace::upload));
  buttons->addWidget(place(SidebarPlace::record), 1);
  buttons->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  content->addLayout(buttons);

  error_ = plainLabel(QString(), kitFont(12), alarm, pane_);
  error_->setWordWrap(true);
  error_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  error_->setContentsMargins(6, 0, 6, 0);
  error_->hide();
  content->addWidget(error_);

  auto* finding = new QHBoxLayout;
  finding->setSpacing(6);
  finding->addWidget(place(SidebarPlace::allTasks), 1);
  finding->addWidget(place(SidebarPlace::searchIcon));
  content->addLayout(finding);
  content->addWidget(place(SidebarPlace::searchField));

  // The library: folders, tags, running imports and the meetings scroll as
  // one list, so that many folders push the meetings down instead of
  // squeezing them out of sight.
  library_ = new QScrollArea(pane_);
  library_->setObjectName(QStringLiteral("library"));
  library_->setFrameShape(QFrame::NoFrame);
  library_->setWidgetResizable(true);
  library_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  library_->setStyleSheet(
      QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
  auto* column = new QWidget;
  auto* stack = new QVBoxLayout(column);
  stack->setContentsMargins(0, 6, 0, 6);
  stack->setSpacing(4);
  folders_ = markPlace(holder(column), QStringLiteral("folders"));
  tags_ = markPlace(holder(column), QStringLiteral("tagBar"));
  list_ = new MeetingList(m_, column);
  stack->addWidget(folders_);
  stack->addWidget(tags_);
  stack->addWidget(list_);
  // Takes up the spare height when the library is short, so its blocks stay together at the top.
  stack->addStretch(1);
  library_->setWidget(column);
  slimScrollBar(library_);
  library_->viewport()->setGraphicsEffect(new FadeEdges(8, 14, library_));
  // The only block of the pane with a stretch factor: it gets the height the others leave.
  content->addWidget(library_, 1);

  // Quarantine: the toggle, then the rows or "Порожньо".
  auto* trashToggle = new TextButton(QString(), kitFont(12, QFont::DemiBold), muted, pane_);
  trashToggle->setPadding({6, 10, 6, 2});
  trashToggle_ = trashToggle;
  // Only the model's flag changes here; the arrow, the rows and the empty label follow in
  // refreshTrash.
  connect(trashToggle_, &QAbstractButton::clicked, this, [this] { m_.showTrash.set(!m_.showTrash()); });
  content->addWidget(trashToggle_, 0, Qt::AlignLeft);
  trashEmpty_ = plainLabel(QStringLiteral("Порожньо"), kitFont(12), muted, pane_);
  trashEmpty_->setContentsMargins(12, 0, 12, 0);
  content->addWidget(trashEmpty_);
  trashArea_ = new QScrollArea(pane_);
  trashArea_->setFrameShape(QFrame::NoFrame);
  trashArea_->setWidgetResizable(true);
  trashArea_->setMaximumHeight(180);
  slimScrollBar(trashArea_);
  trashArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  trashArea_->setStyleSheet(
      QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
  auto* rows = new QWidget;
  trashRows_ = new QVBoxLayout(rows);
  trashRows_->setContentsMargins(0, 0, 0, 0);
  trashRows_->setSpacing(0);
  // This stretch stays the last item for good: refreshTrash inserts rows before it and clears down
  // to it, counting on exactly one item that is not a row.
  trashRows_->addStretch(1);
  trashArea_->setWidget(rows);
  content->addWidget(trashArea_);

  content->addWidget(place(SidebarPlace::updatePill));
  content->addWidget(place(SidebarPlace::hubStatus));
  content->addWidget(place(SidebarPlace::miniCalendar));

  auto* settings = new TextButton(QStringLiteral("Налаштування"), kitFont(12, QFont::DemiBold), ink2, pane_);
  settings->setPadding({6, 5, 6, 5});
  settings->setSymbol(QStringLiteral("gearshape"), 14, 8);
  settings->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  hoverFill(settings);
  connect(settings, &QAbstractButton::clicked, this, [this] { m_.settingsOpen.set(true); });
  content->addSpacing(4);
  content->addWidget(settings);

  observeAll(&m_, this, [this] { scheduleRefresh(); });
  // The first fill is direct, not queued, so the pane is right before the event loop runs. It
  // touches nearly every block and must stay after they are all built.
  refresh();
}

QWidget* Sidebar::place(SidebarPlace place) const {
  return places_.at(int(place));
}

// The holder's layout takes the new widget over as a child of the holder; null just empties and
// hides it. The old widget goes by deleteLater, so it may be replaced from within its own handler.
// Do not pass the widget that is already inside: it would be marked for deletion and then added
// again.
void Sidebar::put(QWidget* holder, QWidget* widget) {
  while (QLayoutItem* item = holder->layout()->takeAt(0)) {
    if (item->widget()) item->widget()->deleteLater();
    delete item;
  }
  if (widget) holder->layout()->addWidget(widget);
  holder->setVisible(widget != nullptr);
}

void Sidebar::setPlace(SidebarPlace which, QWidget* widget) {
  // put shows any holder that got a widget, so the two places with a further condition are
  // corrected after it, not before.
  put(place(which), widget);
  if (which == SidebarPlace::searchField) place(which)->setVisible(widget && m_.searchOpen());
  if (which == SidebarPlace::miniCalendar) place(which)->setVisible(widget && tall_);
}

void Sidebar::scheduleRefresh() {
  // Several fields change in one go; the sidebar follows once, after them.
  if (pending_) return;
  pending_ = true;
  // A zero timer fires when control is back in the event loop, after the current run of changes.
  // With this as its context it is dropped if the sidebar is destroyed first.
  QTimer::singleShot(0, this, [this] {
    // Cleared before the refresh, so a change made while refreshing queues another pass instead of
    // being lost.
    pending_ = false;
    refresh();
  });
}

void Sidebar::refresh() {
  const QString name = m_.wsName(m_.workspace);
  if (workspace_->text() != name) {
    workspace_->setText(name);
    workspace_->updateGeometry();
  }
  error_->setText(m_.importError());
  error_->setVisible(!m_.importError().isEmpty());
  QWidget* search = place(SidebarPlace::searchField);
  // The same rule as in setPlace; a layout count above zero stands for a widget having been given.
  search->setVisible(m_.searchOpen() && search->layout()->count() > 0);
  list_->refresh();
  refreshTrash();
}

// Works in two passes: the rows are rebuilt if the list of names differs, then every row's title
// and countdown is written again, since both can change while the names stay the same.
void Sidebar::refreshTrash() {
  const QList<TrashItem>& trash = m_.trash();
  const QString arrow = m_.showTrash() ? QStringLiteral("▾") : QStringLiteral("▸");
  trashToggle_->setText(arrow + QStringLiteral(" Карантин · ") + QString::number(trash.size()));
  trashToggle_->updateGeometry();
  trashEmpty_->setVisible(m_.showTrash() && trash.isEmpty());
  trashArea_->setVisible(m_.showTrash());

  QStringList boxes;
  for (const TrashItem& t : trash) boxes << t.name;
  // The comparison covers the order too, so afterwards row i belongs to trash[i], which the last
  // loop relies on.
  if (boxes != trashShown_) {
    // Rows by box name: rebuilt only when the listing itself changed.
    while (trashRows_->count() > 1) {
      QLayoutItem* item = trashRows_->takeAt(0);
      // Rows are deleted at once, their buttons included. A restore click runs inside such a
      // button, so a model change it causes must arrive through the queued scheduleRefresh and not
      // by a direct refresh.
      delete item->widget();
      delete item;
    }
    for (const TrashItem& t : trash) {
      auto* row = new QWidget;
      row->setObjectName(t.name);
      auto* line = new QHBoxLayout(row);
      line->setContentsMargins(12, 6, 12, 6);
      auto* texts = new QVBoxLayout;
      texts->setSpacing(2);
      auto* title = new WrappedText(2, kitFont(13, QFont::DemiBold), ink2, row);
      title->setObjectName(QStringLiteral("title"));
      auto* left = plainLabel(QString(), kitFont(11), muted, row);
      left->setObjectName(QStringLiteral("countdown"));
      texts->addWidget(title);
      texts->addWidget(left);
      line->addLayout(texts, 1);
      line->addSpacing(4);
      auto* restore = new TextButton(QStringLiteral("Відновити"), kitFont(12, QFont::DemiBold), navy, row);
      // A copy, since the listing that t refers to may have changed by the time of the click.
      const QString box = t.name;
      connect(restore, &QAbstractButton::clicked, this, [this, box] { m_.restore(box); });
      line->addWidget(restore, 0, Qt::AlignTop);
      // The index just before the stretch: with two rows in place the count is 3, and the third
      // row goes in at 2.
      trashRows_->insertWidget(trashRows_->count() - 1, row);
    }
    trashShown_ = boxes;
  }
  // One moment for all rows, so their countdowns agree with each other.
  const QDateTime now = QDateTime::currentDateTimeUtc();
  for (int i = 0; i < trash.size(); ++i) {
    QWidget* row = trashRows_->itemAt(i)->widget();
    // The cast holds because the object named "title" is created above as a WrappedText. The names
    // here and there must match, or findChild returns null.
    static_cast<WrappedText*>(row->findChild<QWidget*>(QStringLiteral("title")))
        ->setText(quarantineTitle(trash[i].name, m_.titles()));
    row->findChild<QLabel*>(QStringLiteral("countdown"))
        ->setText(QStringLiteral("Видалиться через ") +
                  remainingText(remainingSeconds(trash[i].at, trash[i].ttl, now)));
  }
}

void Sidebar::resizeEvent(QResizeEvent*) {
  // 38 above (the title bar's room), 16 below, 16 before and 8 after the pane.
  pane_->setGeometry(16, 38, width - 24, std::max(0, height() - 54));
  // On a short window the open quarantine leaves the library most of the room.
  trashArea_->setMaximumHeight(std::min(180, pane_->height() / 5));
  // With the 54 taken off, the sidebar itself must be at least 875 high for the calendar to show.
  const bool tall = pane_->height() > tallAbove;
  // Acts only when the limit is crossed. tall_ starts as true, so a first layout on a short window
  // counts as a crossing and hides the calendar.
  if (tall != tall_) {
    tall_ = tall;
    QWidget* calendar = place(SidebarPlace::miniCalendar);
    calendar->setVisible(tall_ && calendar->layout()->count() > 0);
  }
}

}  // namespace nork
