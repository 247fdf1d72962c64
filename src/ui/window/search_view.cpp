/*
 * Turns the model's query into a scrolling list of result cards, and a press on a hit into a move
 * to its place in the program. A changed query cancels the running search, raises a generation
 * number and restarts a timer; when the timer fires, the search starts, and its hits are shown
 * only if the number is still the same. The hits are then grouped into cards, each text wrapped in
 * a HitText that remembers its layout for one width. The delegate paints the cards, measures them
 * and finds the hit under the pointer from the same constants and helpers, so a change to one of
 * these must reach the others.
 */
#include "ui/window/search_view.h"

#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "core/async.h"
#include "core/constants.h"
#include "core/globals.h"
#include "library/day_groups.h"
#include "model/model.h"
#include "ui/kit/colors.h"
#include "ui/kit/look.h"
#include "ui/kit/shapes.h"
#include "ui/kit/surfaces.h"
#include "ui/window/all_tasks_button.h"

namespace nork {

namespace {

// The measures inside one hit: side and top padding, the column of kinds, the gap after it and the
// limit of lines. The text starts 6 + 100 + 10 = 116 points from the hit's left edge and is 122
// points narrower than the hit, as the right padding counts too.
constexpr int padX = 6;
constexpr int padY = 5;
constexpr int kindWidth = 100;
constexpr int kindGap = 10;
constexpr int maxLines = 2;

QFont kindFont() {
  return kitFont(11, QFont::DemiBold);
}
QFont textFont() {
  return kitFont(13);
}

// The card's frame: padding, the gap under the head and between lines, the
// page's sides and the gap between cards.
constexpr int cardPad = 16;
constexpr int lineGap = 4;
constexpr int pageSide = 24;
constexpr int pageTop = 10;
constexpr int pageBottom = 24;
constexpr int cardGap = 14;
constexpr int headGap = 8;

QFont titleFont() {
  return kitFont(15, QFont::Bold);
}
QFont whenFont() {
  return kitFont(12);
}
// Title and date share one line, so the taller of the two fonts sets its height.
int headHeight() {
  return std::max(QFontMetrics(titleFont()).height(), QFontMetrics(whenFont()).height());
}
// The width is that of the whole hit, not of its text. A hit is never lower than its kind label,
// and fractions are rounded up so the last line is not cut: a text 32.4 high gives 33 + 10 = 43.
int hitHeight(const HitText& text, int width) {
  const double lines =
      std::max(text.height(width - 2 * padX - kindWidth - kindGap), QFontMetricsF(kindFont()).height());
  return int(std::ceil(lines)) + 2 * padY;
}

}  // namespace

// For the text "план і План" the query "план" gives {0, 4} and {7, 4}. The search goes on behind
// each find, so one word's ranges do not overlap: "ana" in "banana" is marked once, at 1.
QList<TextRange> markRanges(const QString& text, const QString& query) {
  QList<TextRange> ranges;
  // Dropping empty pieces is essential: an empty piece is found everywhere and has length 0, so
  // the inner loop would stay at one position for good.
  for (const QString& piece : query.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    for (qsizetype at = text.indexOf(piece, 0, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(piece, at + piece.size(), Qt::CaseInsensitive))
      ranges.append({int(at), int(piece.size())});
  }
  return ranges;
}

// The first number is the size of the whole hit list, not of what the cards have room for. Only
// the groups are counted for the second, so one hit per group is asked for. Seven hits in two
// meetings and the loose list read as 7 and 2.
QString searchSubtitle(bool ready, const QList<Hit>& hits, const QString& looseTasks) {
  if (!ready) return QStringLiteral("Шукаю…");
  if (hits.isEmpty()) return QStringLiteral("Нічого не знайдено");
  int meetings = 0;
  for (const HitGroup& group : groupHits(hits, 1))
    if (group.t != looseTasks) ++meetings;
  return QStringLiteral("Знайдено: %1, зустрічей: %2").arg(hits.size()).arg(meetings);
}

QString meetingLabel(const Model& m, const QString& t) {
  return t == globals().looseTasks ? QStringLiteral("Без зустрічі") : m.name(t);
}

// ---- HitText

HitText::HitText(const QString& text, const QList<TextRange>& marks) : text_(text), marks_(marks) {}

HitText::~HitText() = default;

// The layout, its width and the shown text are set together and reused while the width stays the
// same, since measuring and painting ask for them repeatedly. The returned reference holds only
// until a call with another width replaces the layout.
const QTextLayout& HitText::layoutFor(int width) const {
  width = std::max(1, width);
  if (layout_ && width == width_) return *layout_;
  QTextCharFormat marked;
  marked.setFontWeight(QFont::Bold);
  marked.setForeground(navy);
  QList<QTextLayout::FormatRange> formats;
  // Lays a text out in at most two lines and tells whether something was left over. It serves the
  // full text first and then each shortened try, so both wrap by the same rules.
  const auto build = [&](const QString& text) {
    auto layout = std::make_unique<QTextLayout>(text, textFont());
    formats.clear();
    for (const TextRange& r : marks_) {
      // The marks were found in the full text and may reach past a shortened one. In a try of 50
      // characters a mark {46, 8} becomes {46, 4}, and one that starts at 60 is dropped.
      if (r.start >= text.size()) continue;
      formats.append({r.start, int(std::min<qsizetype>(r.length, text.size() - r.start)), marked});
    }
    layout->setFormats(formats);
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout->setTextOption(option);
    layout->beginLayout();
    double y = 0;
    int lines = 0;
    bool more = false;
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
      // A third line is asked for only to learn that text remains; it is neither sized nor placed.
      if (lines == maxLines) {
        more = true;
        break;
      }
      line.setLineWidth(width);
      line.setPosition(QPointF(0, y));
      y += line.height();
      ++lines;
    }
    layout->endLayout();
    return std::make_pair(std::move(layout), more);
  };
  auto [layout, more] = build(text_);
  shown_ = text_;
  if (more) {
    // Too long for two lines: cut it back until it fits with "…" after it.
    const QTextLine last = layout->lineAt(maxLines - 1);
    // Nothing behind the second line could show, so the cutting starts at its end. If that line
    // ends at character 90, the first try is 89 characters and "…". Each failed try drops one more
    // and wraps anew, because the "…" needs room of its own.
    qsizetype keep = last.textStart() + last.textLength();
    while (keep > 0) {
      --keep;
      const QString cut = text_.left(keep).trimmed() + QStringLiteral("…");
      auto [shorter, over] = build(cut);
      if (!over) {
        layout = std::move(shorter);
        shown_ = cut;
        break;
      }
    }
  }
  layout_ = std::move(layout);
  width_ = width;
  return *layout_;
}

QString HitText::shown(int width) const {
  // Called for its side effect: it brings shown_ up to date for this width.
  layoutFor(width);
  return shown_;
}

double HitText::height(int width) const {
  const QTextLayout& layout = layoutFor(width);
  double h = 0;
  for (int i = 0; i < layout.lineCount(); ++i) h += layout.lineAt(i).height();
  return h;
}

void HitText::draw(QPainter& p, const QPointF& at, int width) const {
  layoutFor(width).draw(&p, at);
}

// ---- SearchResults

void SearchResults::setCards(const QList<ResultCard>& cards) {
  // New hits are new rows; nothing in the list keeps state worth saving.
  beginResetModel();
  cards_ = cards;
  endResetModel();
}

// The list is flat: a valid parent is a card, and cards have no child rows.
int SearchResults::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(cards_.size());
}

// The title is the one thing offered through the model; the delegate reads the full cards straight
// from the results object.
QVariant SearchResults::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= cards_.size()) return {};
  if (role == Qt::DisplayRole) return cards_.at(index.row()).title;
  return {};
}

// ---- HitCardDelegate

HitCardDelegate::HitCardDelegate(const SearchResults& results, QListView& view,
                                 std::function<void(const Hit&)> open)
    : QStyledItemDelegate(&view), results_(results), view_(view), open_(std::move(open)) {}

// A row includes the air around its card. The first row has 10 points above, the last 24 below,
// the others 14 below, and a lone card gets both ends. A row 852 wide at x 0 holds a card 804 wide
// at x 24. sizeHint adds the same amounts back.
QRect HitCardDelegate::cardRect(const QRect& rowRect, int row) const {
  const int top = row == 0 ? pageTop : 0;
  const int bottom = row == results_.rowCount() - 1 ? pageBottom : cardGap;
  return rowRect.adjusted(pageSide, top, -pageSide, -bottom);
}

// Hits differ in height, so the ones before are summed up. With the card's top at 0, a head of 20
// and hits of 26 and 42, y starts at 16 + 20 + 4 = 40; the first hit stands at 44, and the second
// at 40 + 4 + 26 + 4 = 74.
QRect HitCardDelegate::hitRect(const QRect& card, int row, int hit) const {
  const ResultCard& c = results_.cards().at(row);
  const int width = card.width() - 2 * cardPad;
  int y = card.top() + cardPad + headHeight() + lineGap;
  for (int i = 0; i < hit; ++i) y += lineGap + hitHeight(*c.texts.at(i), width);
  return {card.left() + cardPad, y + lineGap, width, hitHeight(*c.texts.at(hit), width)};
}

// Must agree with hitRect: a head of 20 and hits of 26 and 42 give 32 + 20 + 4 + 30 + 46 = 132,
// which is the second hit's end at 116 and the lower padding of 16.
int HitCardDelegate::cardHeight(int row, int width) const {
  const ResultCard& c = results_.cards().at(row);
  int h = 2 * cardPad + headHeight() + lineGap;
  for (const auto& text : c.texts) h += lineGap + hitHeight(*text, width - 2 * cardPad);
  return h;
}

QSize HitCardDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
  const int row = index.row();
  // The width comes from the viewport, as the heights depend on how the texts wrap in it. It stays
  // at least 1 while the list is still narrower than the page's sides.
  const int width = std::max(1, view_.viewport()->width() - 2 * pageSide);
  const int top = row == 0 ? pageTop : 0;
  const int bottom = row == results_.rowCount() - 1 ? pageBottom : cardGap;
  return {width + 2 * pageSide, cardHeight(row, width) + top + bottom};
}

void HitCardDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const int row = index.row();
  const ResultCard& c = results_.cards().at(row);
  const QRect card = cardRect(option.rect, row);
  p->save();
  p->setRenderHint(QPainter::Antialiasing);
  p->setRenderHint(QPainter::TextAntialiasing);
  paintLift(*p, QRectF(card), cardCorner, 2);
  paintCard(*p, QRectF(card));

  // The head: the title, cut with "…" when it does not fit, then the when.
  const QRect head(card.left() + cardPad, card.top() + cardPad, card.width() - 2 * cardPad, headHeight());
  const QFontMetrics whenMetrics(whenFont());
  // The date's room is set aside first, so a long title is cut and the date stays whole. In a head
  // 600 wide, a date of 80 takes 88 with its gap and leaves 512 for the title.
  const int whenWidth = c.when.isEmpty() ? 0 : whenMetrics.horizontalAdvance(c.when) + headGap;
  const QFontMetrics titleMetrics(titleFont());
  const QString title =
      titleMetrics.elidedText(c.title, Qt::ElideRight, std::max(0, head.width() - whenWidth));
  p->setFont(titleFont());
  p->setPen(navy);
  p->drawText(head, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title);
  if (!c.when.isEmpty()) {
    p->setFont(whenFont());
    p->setPen(muted);
    // The date follows the title as drawn, after the cutting, and does not stand at the card's
    // right edge.
    p->drawText(head.adjusted(titleMetrics.horizontalAdvance(title) + headGap, 0, 0, 0),
                Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, c.when);
  }

  for (int i = 0; i < c.hits.size(); ++i) {
    const QRect line = hitRect(card, row, i);
    if (hoverRow_ == index && hoverHit_ == i)
      p->fillPath(continuousRect(QRectF(line), corner), faded(navy, 0.05));
    // Has to equal the width hitHeight measures with; another value would wrap the text
    // differently from the room it was given, and would make HitText lay it out again at each
    // switch.
    const int textWidth = line.width() - 2 * padX - kindWidth - kindGap;
    p->setPen(ink2);
    c.texts.at(i)->draw(*p, QPointF(line.left() + padX + kindWidth + kindGap, line.top() + padY), textWidth);
    // The kind stands on the first line's baseline.
    const QFontMetricsF kindMetrics(kindFont());
    p->setFont(kindFont());
    p->setPen(muted);
    p->drawText(QPointF(line.left() + padX, line.top() + padY + kindMetrics.ascent()),
                kindMetrics.elidedText(c.hits.at(i).kind, Qt::ElideRight, kindWidth));
  }
  p->restore();
}

// Gives -1 on the head, the padding and the gaps between hits, which callers take as nothing to
// press.
int HitCardDelegate::hitAt(const QRect& card, int row, const QPoint& pos) const {
  for (int i = 0; i < results_.cards().at(row).hits.size(); ++i)
    if (hitRect(card, row, i).contains(pos)) return i;
  return -1;
}

void HitCardDelegate::leave() {
  // The repaint of the old row has to be asked for before its index is forgotten, or the glow
  // would stay on the screen.
  if (hoverRow_.isValid()) view_.viewport()->update(view_.visualRect(hoverRow_));
  hoverRow_ = QPersistentModelIndex();
  hoverHit_ = -1;
  view_.viewport()->unsetCursor();
}

bool HitCardDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) {
  // Only these two kinds are handled, and both are mouse events, which makes the cast below valid.
  if (event->type() != QEvent::MouseMove && event->type() != QEvent::MouseButtonRelease) return false;
  const auto* mouse = static_cast<QMouseEvent*>(event);
  const int hit = hitAt(cardRect(option.rect, index.row()), index.row(), mouse->position().toPoint());
  if (event->type() == QEvent::MouseMove) {
    // A move inside the same hit changes nothing and costs no repaint. The row is remembered even
    // with hit -1, so moving along a card's head is quiet too. leave() first wipes the old glow
    // and cursor, then the new ones are set.
    if (hoverRow_ != index || hoverHit_ != hit) {
      leave();
      hoverRow_ = index;
      hoverHit_ = hit;
      view_.viewport()->update(option.rect);
      if (hit >= 0) view_.viewport()->setCursor(Qt::PointingHandCursor);
    }
    return false;
  }
  if (mouse->button() != Qt::LeftButton || hit < 0) return false;
  // Taken as a copy, so it does not depend on the cards while open_ changes the model.
  const Hit chosen = results_.cards().at(index.row()).hits.at(hit);
  open_(chosen);
  return true;
}

// ---- SearchView

SearchView::SearchView(Model& m, QWidget* parent)
    : QWidget(parent), m_(m), run_([&m](const QString& query) { return m.searchLater(query); }) {
  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(0, 44, 0, 20);
  page->setSpacing(12);

  auto* heading = new QVBoxLayout;
  heading->setContentsMargins(24, 0, 24, 0);
  heading->setSpacing(3);
  heading->addWidget(plainLabel(QStringLiteral("Пошук"), kitFont(25, QFont::Bold), Qt::white, this));
  subtitle_ = plainLabel(QString(), kitFont(13), faded(Qt::white, 0.8), this);
  heading->addWidget(subtitle_);
  page->addLayout(heading);

  // The list reaches past the heading's margin so the cards' shadows are not cut.
  list_ = new QListView(this);
  list_->setFrameShape(QFrame::NoFrame);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  // The rows are laid out again when the list's width changes, because the wrapped texts then need
  // other heights.
  list_->setResizeMode(QListView::Adjust);
  list_->setSelectionMode(QAbstractItemView::NoSelection);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The keyboard stays with the search field while the results are scrolled and pressed.
  list_->setFocusPolicy(Qt::NoFocus);
  // Without tracking, moves would arrive only with a button held, and hovering would show nothing.
  list_->setMouseTracking(true);
  QPalette clear = list_->palette();
  clear.setColor(QPalette::Base, Qt::transparent);
  list_->setPalette(clear);
  list_->viewport()->setAutoFillBackground(false);
  list_->viewport()->setGraphicsEffect(new FadeEdges(10, 26, list_));
  // The pointer's events go to the viewport, not to the list itself, so the filter belongs there.
  list_->viewport()->installEventFilter(this);
  results_ = new SearchResults(list_);
  list_->setModel(results_);
  delegate_ = new HitCardDelegate(*results_, *list_, [this](const Hit& hit) { open(hit); });
  list_->setItemDelegate(delegate_);
  page->addWidget(list_, 1);

  debounce_ = new QTimer(this);
  debounce_->setObjectName(QStringLiteral("debounce"));
  // Starting a running timer begins its wait anew, so the search comes 200 ms after the last
  // change: keys at 0, 120 and 250 ms lead to one search at 450.
  debounce_->setSingleShot(true);
  debounce_->setInterval(debounceMs);
  debounce_->setTimerType(Qt::PreciseTimer);
  connect(debounce_, &QTimer::timeout, this, &SearchView::run);
  observe(&m_, {ModelField::query}, this, [this] { queryChanged(); });
  showHits({});
  // showHits has just marked the page as ready with no hits, which would read as nothing found.
  // That is taken back before the first search, which queryChanged starts if a query is already
  // there.
  ready_ = false;
  subtitle_->setText(searchSubtitle(false, {}, globals().looseTasks));
  queryChanged();
}

SearchView::~SearchView() {
  running_.cancel();
}

// Uses the delegate's own geometry, so the answer is where the hit is painted, in the viewport's
// coordinates and with the scrolling counted in.
QRect SearchView::hitRect(int card, int hit) const {
  const QModelIndex index = results_->index(card);
  return delegate_->hitRect(delegate_->cardRect(list_->visualRect(index), card), card, hit);
}

QString SearchView::shownText(int card, int hit) const {
  const int width = hitRect(card, hit).width() - 2 * padX - kindWidth - kindGap;
  return results_->cards().at(card).texts.at(hit)->shown(width);
}

bool SearchView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_->viewport()) {
    // Between the cards no row hears the pointer.
    if (event->type() == QEvent::Leave ||
        (event->type() == QEvent::MouseMove &&
         !list_->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint()).isValid()))
      delegate_->leave();
  }
  return QWidget::eventFilter(watched, event);
}

void SearchView::queryChanged() {
  // An empty query takes the page away; nothing to search for.
  if (m_.query().isEmpty()) return;
  // The number backs up the cancelling below: a result already on its way can still arrive, and
  // the older number tells it apart.
  ++generation_;
  running_.cancel();
  ready_ = false;
  // The old hits and their cards stay in view until the new ones come; only the heading says that
  // a search is on.
  subtitle_->setText(searchSubtitle(false, hits_, globals().looseTasks));
  debounce_->start();
}

void SearchView::run() {
  // Remembered by value for this run. If it starts as 3 and a key raises the member to 4, its hits
  // are dropped on arrival.
  const quint64 generation = generation_;
  running_ = run_(m_.query());
  onResultReady(running_, this, [this, generation](const QList<Hit>& hits) {
    // A newer query has moved on: these hits are stale.
    if (generation == generation_) showHits(hits);
  });
}

void SearchView::showHits(const QList<Hit>& hits) {
  hits_ = hits;
  ready_ = true;
  subtitle_->setText(searchSubtitle(true, hits_, globals().looseTasks));

  const QString query = m_.query();
  QList<ResultCard> cards;
  for (const HitGroup& group : groupHits(hits_, perCard)) {
    ResultCard card;
    card.t = group.t;
    card.title = meetingLabel(m_, group.t);
    if (group.t != globals().looseTasks) card.when = rowParts(group.t).when;
    // The hits and the texts added below must stay in step: the delegate uses one number for both
    // lists.
    card.hits = group.hits;
    for (const Hit& hit : group.hits)
      card.texts << std::make_shared<HitText>(hit.text, markRanges(hit.text, query));
    cards << card;
  }
  // Done before the reset, while the hovered row's index still leads to a row that can be
  // repainted.
  delegate_->leave();
  // A model reset loses the scroll position, so it is read before and put back after. The scroll
  // bar bounds the value to its range when the new list is shorter.
  const int scrolled = list_->verticalScrollBar()->value();
  results_->setCards(cards);
  list_->verticalScrollBar()->setValue(scrolled);
}

void SearchView::open(const Hit& hit) {
  // Emptying the query ends the search before the model is sent to the hit's place; queryChanged
  // ignores an empty query, so no new search starts.
  m_.query.set(QString());
  if (hit.t == globals().looseTasks) {
    m_.openTasks(std::nullopt);
  } else {
    m_.open(hit.t);
    // Set after the meeting is opened, so that the hit's tab has the last word.
    m_.tab.set(hit.tab);
  }
  if (hit.task) m_.card.set(CardRef{hit.t, *hit.task});
}

}  // namespace nork
