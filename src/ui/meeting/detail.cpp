/*
 * Builds the page of one meeting once and afterwards reads the Model into the same widgets again
 * and again. Model changes, a new transcript and the page being shown all lead to refresh(), which
 * picks the body from mode(), fills the view now on top and places or clears the views made on
 * demand. Audio follows from it too: when identity() differs from opened_ on a visible page,
 * openAudio() loads the player, while hiding the page stops the player and empties opened_.
 * arrangeTop() then lays out the player and the banners, and runs again on a resize.
 */
#include "ui/meeting/detail.h"

#include <QAbstractButton>
#include <QCoro/QCoroTask>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/dialogs.h"
#include "core/globals.h"
#include "library/day_groups.h"
#include "meeting/player.h"
#include "model/model.h"
#include "model/sync_state.h"
#include "ui/header/place_row.h"
#include "ui/hub/sync_panel.h"
#include "ui/kit/chips.h"
#include "ui/kit/colors.h"
#include "ui/kit/fade.h"
#include "ui/kit/in_hub.h"
#include "ui/kit/look.h"
#include "ui/kit/places.h"
#include "ui/kit/surfaces.h"
#include "ui/kit/tip.h"
#include "ui/kit/wrapped_text.h"
#include "ui/meeting/banners.h"
#include "ui/meeting/full_title.h"
#include "ui/meeting/head_actions.h"
#include "ui/meeting/meet_dash.h"
#include "ui/meeting/meeting_place.h"
#include "ui/meeting/pending_view.h"
#include "ui/meeting/player_bar.h"
#include "ui/meeting/tab_card.h"
#include "ui/meeting/view_switch.h"
#include "ui/split/split_view.h"

namespace nork {

namespace {

// The file name beside the chips: it gives way to them, cut short with "…",
// instead of squeezing them below their own width.
class GivingLine : public QLabel {
 public:
  using QLabel::QLabel;
  // A zero minimum width lets the row shrink this label below its text, so the chips keep their
  // size; the height stays that of QLabel.
  QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

 protected:
  // The text is cut to the width at hand on every paint, while text() keeps the full name, so
  // widening the row brings the rest back.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setPen(palette().color(foregroundRole()));
    const QRect r = contentsRect();
    p.drawText(r, int(Qt::AlignLeft | Qt::AlignVCenter),
               fontMetrics().elidedText(text(), Qt::ElideRight, r.width()));
  }
};

QLabel* textLine(double size, QFont::Weight weight, double alpha, QWidget* parent, QLabel* label = nullptr) {
  if (!label) label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);
  label->setFont(kitFont(size, weight));
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, faded(Qt::white, alpha));
  label->setPalette(pal);
  label->setForegroundRole(QPalette::WindowText);  // inside a button it would take the button's text colour
  return label;
}

ChipLook changesLook() {
  return {kitFont(11, QFont::DemiBold), Qt::white, orange, QMargins(7, 2, 7, 2)};
}

// The meeting's name with the pencil right after it; the whole block takes
// the click. A long name shrinks down to 0.7 of its size, and what still does
// not fit in two lines ends in "…".
class TitleButton : public QAbstractButton {
 public:
  explicit TitleButton(QWidget* parent) : QAbstractButton(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    label = new WrappedText(2, kitFont(25, QFont::Bold), Qt::white, this);
    label->setToolTip(QString());
    pencil = new QLabel(this);
    pencil->setPixmap(symbolPixmap(QStringLiteral("pencil"), 12, faded(Qt::white, 0.5), devicePixelRatioF()));
    pencil->setFixedSize(12, 12);
    row->addWidget(label);
    // Level with the first line of the name.
    row->addWidget(pencil, 0, Qt::AlignTop);
    row->addStretch(1);
    setCursor(Qt::PointingHandCursor);
    setTip(this, QStringLiteral("Змінити назву"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  }
  WrappedText* label;
  QLabel* pencil;

  void setName(const QString& name) {
    if (label->text() == name) return;
    label->setText(name);
    label->setToolTip(QString());
    fit();
  }

 protected:
  // QAbstractButton leaves this pure virtual; nothing is drawn here because the label and pencil
  // children paint themselves.
  void paintEvent(QPaintEvent*) override {}
  void resizeEvent(QResizeEvent* event) override {
    QAbstractButton::resizeEvent(event);
    fit();
  }

 private:
  // Tries sizes from 25 down in steps of 0.5 and stops at the first whose wrapped text fits two
  // lines. 18 is the last size measured; if that fails too, the loop ends at 17.5, which is used
  // as it is. A 400 wide button leaves 400 - 12 - 8 = 380 for the name, and below 120 the room is
  // held at 100.
  void fit() {
    const int room = std::max(100, width() - pencil->width() - 8);
    double size = 25;
    for (; size > 25 * 0.7; size -= 0.5) {
      const QFontMetricsF metrics(kitFont(size, QFont::Bold));
      const QRectF need = metrics.boundingRect(QRectF(0, 0, room, 1e6), Qt::TextWordWrap, label->text());
      if (need.height() <= 2 * metrics.lineSpacing() + 1) break;
    }
    const QFont font = kitFont(size, QFont::Bold);
    if (label->font() != font) {
      label->setFont(font);
      label->updateGeometry();
    }
    // The 12 high symbol is pushed down by a top margin to the middle of the first line, and the
    // fixed height grows by as much: with a font height of 30 the margin is 9 and the label 21
    // high.
    pencil->setContentsMargins(0, int((QFontMetricsF(font).height() - 12) / 2), 0, 0);
    pencil->setFixedSize(12, 12 + pencil->contentsMargins().top());
  }
};

class KindButton : public QAbstractButton {
 public:
  explicit KindButton(QWidget* parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setTip(this, QStringLiteral("Змінити тип зустрічі"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  }
  // Measures with the same look that paintEvent draws with, so the two must be changed together.
  QSize sizeHint() const override { return chipSize(text(), kindTagLook(text(), true)); }
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    paintChip(p, QRectF(rect()), text(), kindTagLook(text(), true));
  }
};

QWidget* emptyPage(const QString& name, QStackedWidget* stack) {
  auto* page = markPlace(new QWidget(stack), name);
  stack->addWidget(page);
  return page;
}

}  // namespace

// The strings are also the names of the pages in tabs_, and refresh() compares against them, so a
// change here has to be made in all three places. Tabs other than overview and split share the one
// card.
QString Detail::tabBody(MeetingTab tab) {
  if (tab == MeetingTab::overview) return QStringLiteral("dash");
  if (tab == MeetingTab::split) return QStringLiteral("split");
  return QStringLiteral("card");
}

// The child widgets are made before the observers and the closing refresh(), which reads most of
// them. That first refresh runs with an empty transcript on a page not yet visible, so it loads no
// audio.
Detail::Detail(Model& m, QWidget* parent) : QWidget(parent), m_(m) {
  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(24, 44, 24, 20);
  page->setSpacing(14);
  page->setAlignment(Qt::AlignTop | Qt::AlignLeft);

  // Header row: the title block, a flexible gap, the actions block.
  auto* header = new QHBoxLayout;
  header->setSpacing(24);
  page->addLayout(header);

  auto* block = new QVBoxLayout;
  block->setSpacing(6);
  header->addLayout(block, 1);
  auto* titleButton = new TitleButton(this);
  titleButton->setObjectName(QStringLiteral("title"));
  title_ = titleButton->label;
  connect(titleButton, &QAbstractButton::clicked, this, [this] { m_.rename(txt_); });
  block->addWidget(titleButton);
  fullTitle_ = new FullTitle(m_, this);
  block->addWidget(fullTitle_);

  auto* meta = new QHBoxLayout;
  meta->setSpacing(8);
  block->addLayout(meta);
  when_ = textLine(13, QFont::Medium, 0.85, this);
  when_->setObjectName(QStringLiteral("when"));
  meta->addWidget(when_);
  auto* kind = new KindButton(this);
  kind->setObjectName(QStringLiteral("kind"));
  connect(kind, &QAbstractButton::clicked, this,
          [this, kind] { kindMenu()->popup(kind->mapToGlobal(QPoint(0, kind->height()))); });
  kindButton_ = kind;
  meta->addWidget(kind);
  auto* chip = new ChipLabel(this);
  chip->setObjectName(QStringLiteral("hub"));
  hubChip_ = chip;
  meta->addWidget(chip);
  fileName_ = textLine(12, QFont::Normal, 0.5, this, new GivingLine(this));
  fileName_->setObjectName(QStringLiteral("fileName"));
  fileName_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  meta->addWidget(fileName_, 1);
  meta->addStretch(0);  // takes the room while the file name is hidden

  actions_ = new QWidget(this);
  actions_->setObjectName(QStringLiteral("actions"));
  auto* actionRows = new QVBoxLayout(actions_);
  actionRows->setContentsMargins(0, 0, 0, 0);
  actionRows->setSpacing(8);
  QWidget* headSlot = makePlace(QStringLiteral("headButtons"), actions_);
  actionRows->addWidget(headSlot);
  head_ = new HeadButtons(m_, headSlot);
  headSlot->layout()->addWidget(head_);
  headSlot->show();
  auto* second = new QHBoxLayout;
  second->setSpacing(8);
  actionRows->addLayout(second);
  generate_ = new GenerateAll(m_, actions_);
  second->addWidget(generate_);
  switch_ = new ViewSwitch(m_, actions_);
  second->addWidget(switch_, 1);
  header->addWidget(actions_, 0, Qt::AlignTop);

  QWidget* placeSlot = makePlace(QStringLiteral("placeRow"), this);
  page->addWidget(placeSlot);
  placeRow_ = new PlaceRow(m_, txt_, false, placeSlot);
  placeSlot->layout()->addWidget(placeRow_);
  placeSlot->show();
  QWidget* failedSlot = makePlace(QStringLiteral("failedAudio"), this);
  page->addWidget(failedSlot);
  failed_ = new FailedAudioBanner(m_, failedSlot);
  failedSlot->layout()->addWidget(failed_);

  top_ = new QBoxLayout(QBoxLayout::LeftToRight);
  top_->setSpacing(14);
  page->addLayout(top_);
  playerCard_ = new Card(this);
  playerCard_->setObjectName(QStringLiteral("playerCard"));
  playerCard_->setMinimumHeight(62);
  auto* cardLayout = new QVBoxLayout(playerCard_);
  cardLayout->setContentsMargins(0, 0, 0, 0);
  bar_ = new PlayerBar(*m_.player, playerCard_);
  // The player is stopped before the audio is removed, and emptied only when no recording of the
  // meeting is left.
  bar_->setRemove([this] {
    m_.player->stop();
    m_.removeAudio(txt_);
    if (m_.audioFiles(txt_).isEmpty()) m_.player->load(std::nullopt);
  });
  cardLayout->addWidget(bar_, 0, Qt::AlignVCenter);
  // Beside the banners the card keeps its own height at the row's top.
  top_->addWidget(playerCard_, 1, Qt::AlignTop);
  QWidget* bannerSlot = makePlace(QStringLiteral("banners"), this);
  top_->addWidget(bannerSlot, 1);
  banners_ = new MeetingBanners(m_, bannerSlot);
  bannerSlot->layout()->addWidget(banners_);

  body_ = new QStackedWidget(this);
  body_->setObjectName(QStringLiteral("body"));
  // The pages are added in the order of Mode: pending is 0, filing 1 and tabs_ 2. refresh() casts
  // the mode to the index, so the two orders must stay equal.
  QWidget* pendingPage = emptyPage(QStringLiteral("pending"), body_);
  auto* pendingBox = new QVBoxLayout(pendingPage);
  pendingBox->setContentsMargins(0, 0, 0, 0);
  pending_ = new PendingView(m_, pendingPage);
  pendingBox->addWidget(pending_);
  filing_ = std::make_unique<MeetingPlace<SyncPanel>>(emptyPage(QStringLiteral("filing"), body_));
  tabs_ = new QStackedWidget(body_);
  tabs_->setObjectName(QStringLiteral("tab"));
  body_->addWidget(tabs_);
  QWidget* cardPage = emptyPage(QStringLiteral("card"), tabs_);
  auto* cardBox = new QVBoxLayout(cardPage);
  cardBox->setContentsMargins(0, 0, 0, 0);
  card_ = new TabCard(m_, cardPage);
  cardBox->addWidget(card_);
  dash_ = std::make_unique<MeetingPlace<MeetDash>>(emptyPage(QStringLiteral("dash"), tabs_));
  split_ = std::make_unique<MeetingPlace<SplitView>>(emptyPage(QStringLiteral("split"), tabs_));
  page->addWidget(body_, 1);

  observe(&m_,
          {ModelField::titles, ModelField::synced, ModelField::syncing, ModelField::tab, ModelField::items,
           ModelField::importing, ModelField::working, ModelField::lib, ModelField::tick, ModelField::heard},
          this, [this] { refresh(); });
  // A new tab eases in rather than jumping.
  observe(&m_, {ModelField::tab}, this, [this] {
    // Only a tab body on top is faded: in the pending and filing modes tabs_ is not the current
    // page.
    if (isVisible() && mode() == Mode::tab) fadeIn(tabs_, 160);
  });
  refresh();
}

// Defined here because the header only forward-declares MeetingPlace, and the unique_ptr members
// need its full type to delete it.
Detail::~Detail() = default;

MeetDash* Detail::dash() const {
  return dash_->view();
}

SplitView* Detail::splitView() const {
  return split_->view();
}

QWidget* Detail::slot(const QString& name) const {
  return findChild<QWidget*>(name);
}

// The full title and the place row get the transcript here; the other children that take one get
// it in refresh(), some only when their view is on top. txt_ is changed first, since refresh()
// reads it.
void Detail::setTranscript(const TranscriptPath& txt) {
  if (txt == txt_) return;
  txt_ = txt;
  fullTitle_->setTranscript(txt);
  placeRow_->setTranscript(txt);
  refresh();
}

// Pending wins over filing: a pending meeting keeps its own view even while syncing is set.
Detail::Mode Detail::mode() const {
  if (m_.isPending(txt_)) return Mode::pending;
  if (m_.syncing()) return Mode::filing;
  return Mode::tab;
}

bool Detail::hasAudio() const {
  // heard names the hub's audio file that listen loaded for the meeting on screen.
  return !m_.audioFiles(txt_).isEmpty() || (m_.heard() && m_.player->file() == m_.heard());
}

// Joins the path, the number of recordings and the linked hub audio, for example "a.txt#2#" with
// two recordings and no hub link. A change in any of them makes refresh() open the audio again.
// The # signs keep the result from ever being empty, so a cleared opened_ never matches.
QString Detail::identity() const {
  const auto link = m_.synced().constFind(fileNameOf(txt_));
  const QString audio = link != m_.synced().cend() ? link->audio.value_or(QString()) : QString();
  return txt_ + "#" + QString::number(m_.audioFiles(txt_).size()) + "#" + audio;
}

void Detail::refresh() {
  // title_ is the label inside the TitleButton, and its direct parent must stay that button for
  // this cast to hold.
  static_cast<TitleButton*>(title_->parentWidget())->setName(m_.name(txt_));
  const RowParts parts = rowParts(txt_);
  when_->setText(parts.when);
  auto* kind = static_cast<KindButton*>(kindButton_);
  const QString kindName = m_.meetKind(txt_);
  if (kind->text() != kindName) {
    kind->setText(kindName);
    kind->updateGeometry();
  }

  const QString name = fileNameOf(txt_);
  const auto link = m_.synced().constFind(name);
  auto* chip = static_cast<ChipLabel*>(hubChip_);
  // Hidden first and shown again only in the branches below, so a meeting without a hub link, or
  // an unchanged one under isKalyn, ends without a chip.
  chip->hide();
  if (link != m_.synced().cend()) {
    const QString at = QLocale(QLocale::Ukrainian, QLocale::Ukraine)
                           .toString(link->at.toLocalTime(), QStringLiteral("d.MM, H:mm"));
    chip->setToolTip("«" + link->title + "», " + at);
    if (m_.hasChanges(txt_, *link)) {
      chip->setText(globals().isKalyn ? QStringLiteral("Синхронізується…")
                                      : QStringLiteral("Є зміни, не внесені в НОРК"));
      chip->setLook(changesLook());
      chip->show();
    } else if (!globals().isKalyn) {
      chip->setText(inHubText());
      chip->setLook(inHubLook());
      chip->show();
    }
  }
  fileName_->setVisible(m_.titles().contains(name));
  fileName_->setText(parts.name);

  const Mode now = mode();
  // Each opening of the filing panel starts from a fresh state; a send still
  // running when it closes finishes on its own.
  if (now != Mode::filing) filing_->clear();
  actions_->setVisible(now == Mode::tab);
  body_->setCurrentIndex(int(now));
  tabs_->setCurrentWidget(tabs_->findChild<QWidget*>(tabBody(m_.tab())));
  bar_->setName(m_.name(txt_));
  playerCard_->setVisible(hasAudio());

  head_->setTranscript(txt_);
  generate_->setTranscript(txt_);
  failed_->setTranscript(txt_);
  // The slot is hidden rather than the banner alone, since an empty visible slot would still take
  // the page's 14 of spacing.
  failed_->parentWidget()->setVisible(!txt_.isEmpty() && !m_.failedAudio(txt_).isEmpty());
  banners_->setTranscript(txt_);
  banners_->refresh();
  banners_->parentWidget()->setVisible(banners_->any());
  // Comes after the card's visibility is set and the banners are refreshed, as the direction is
  // worked out from both.
  arrangeTop();
  if (now == Mode::pending) {
    pending_->setTranscript(txt_);
    pending_->refresh();
  } else if (now == Mode::filing) {
    filing_->place(txt_, [this](const TranscriptPath& t) { return new SyncPanel(m_, SyncState::make(t)); });
  } else if (tabBody(m_.tab()) == QLatin1String("card")) {
    card_->setTranscript(txt_);
    card_->refresh();
  } else if (tabBody(m_.tab()) == QLatin1String("split")) {
    // refresh() never clears split_, so, unlike the dashboard and the filing panel, it is not
    // dropped here when another tab or mode comes up.
    split_->place(txt_, [this](const TranscriptPath& t) { return new SplitView(m_, t); });
  }
  // The dashboard lives while the overview shows, and starts afresh each time.
  if (now == Mode::tab && m_.tab() == MeetingTab::overview)
    dash_->place(txt_, [this](const TranscriptPath& t) { return new MeetDash(m_, t); });
  else
    dash_->clear();

  // Left to a visible page, so a meeting set while the page is hidden loads nothing yet;
  // showEvent() calls refresh() again and the audio is opened then.
  if (isVisible() && identity() != opened_) openAudio();
}

// One QMenu is kept and refilled at each call, so the list and the check mark follow the Model.
// The kind is captured by value, as the loop variable is gone when the item is chosen.
QMenu* Detail::kindMenu() {
  if (!menu_) menu_ = new QMenu(this);
  menu_->clear();
  const QString current = m_.meetKind(txt_);
  for (const QString& kind : m_.allKinds()) {
    const QString title = kind == current ? QStringLiteral("✓ ") + kind : kind;
    menu_->addAction(title, this, [this, kind] { m_.setKind(txt_, kind); });
  }
  menu_->addSeparator();
  menu_->addAction(QStringLiteral("Новий тип…"), this, [this] {
    if (const std::optional<QString> kind = askName(QStringLiteral("Новий тип зустрічі"), QString()))
      m_.setKind(txt_, *kind);
  });
  return menu_;
}

void Detail::openAudio() {
  // Noted before loading, so a refresh() set off by load() or listen() finds the identity already
  // opened and does not load a second time.
  opened_ = identity();
  const QStringList files = m_.audioFiles(txt_);
  // Only the first recording is loaded; without one the player is emptied, so audio of the
  // previous meeting does not stay in it.
  m_.player->load(files.isEmpty() ? std::nullopt : std::optional<QString>(files.constFirst()));
  m_.listen(txt_);  // runs on by itself; it loads the hub's copy only while this meeting is selected
}

void Detail::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  refresh();
}

// This turns true at a width of 862, where 862 - 48 = 814.
bool Detail::sideBySide() const {
  // Both at least 400 wide with 14 between them, inside the page's side margins.
  return width() - 48 >= 400 + 14 + 400;
}

void Detail::arrangeTop() {
  // isVisibleTo() asks whether the card would show if the page did, so the answer also holds while
  // the page is still hidden. With only one of the two showing, the direction makes no difference
  // and stays LeftToRight.
  const bool both = playerCard_->isVisibleTo(this) && banners_->any();
  const bool side = both && sideBySide();
  top_->setDirection(side || !both ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
  top_->setSpacing(side ? 14 : 10);
  // No minimum widths: the choice itself keeps each at least 400 wide, and a
  // minimum would hold the page from narrowing into the stacked arrangement.
}

void Detail::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  arrangeTop();
}

void Detail::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  m_.player->stop();
  opened_.clear();  // shown again, the page opens its audio again
}

}  // namespace nork
