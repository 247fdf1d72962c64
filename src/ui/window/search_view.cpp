#include "ui/window/search_view.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextLayout>
#include <QVBoxLayout>
#include <cmath>

#include "core/globals.h"
#include "library/day_groups.h"
#include "model/model.h"
#include "ui/kit/colors.h"
#include "ui/kit/debounce.h"
#include "ui/kit/hover.h"
#include "ui/kit/look.h"
#include "ui/kit/surfaces.h"
#include "ui/window/all_tasks_button.h"

namespace nork {

namespace {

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

// A one-line label that ends in "…" when it does not fit; its text is never markup.
class OneLine : public QLabel {
 public:
  OneLine(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
      : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setText(text);
    setFont(font);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, color);
    setPalette(p);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  }
  QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setFont(font());
    p.setPen(palette().color(QPalette::WindowText));
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, width());
    p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
  }
};

}  // namespace

QList<TextRange> markRanges(const QString& text, const QString& query) {
  QList<TextRange> ranges;
  for (const QString& piece : query.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    for (qsizetype at = text.indexOf(piece, 0, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(piece, at + piece.size(), Qt::CaseInsensitive))
      ranges.append({int(at), int(piece.size())});
  }
  return ranges;
}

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

// ---- HitRow

HitRow::HitRow(const Hit& hit, const QString& query, QWidget* parent)
    : QAbstractButton(parent), hit_(hit), marks_(markRanges(hit.text, query)) {
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  setText(hit.text);
  hoverFill(this, faded(navy, 0.05));
}

HitRow::~HitRow() = default;

const QTextLayout& HitRow::layoutFor(int width) const {
  width = std::max(1, width);
  if (layout_ && width == layoutWidth_) return *layout_;
  QTextCharFormat marked;
  marked.setFontWeight(QFont::Bold);
  marked.setForeground(navy);
  QList<QTextLayout::FormatRange> formats;
  const auto build = [&](const QString& text) {
    auto layout = std::make_unique<QTextLayout>(text, textFont());
    formats.clear();
    for (const TextRange& r : marks_) {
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
  const QString full = hit_.text;
  auto [layout, more] = build(full);
  shown_ = full;
  if (more) {
    // Too long for two lines: cut it back until it fits with "…" after it.
    const QTextLine last = layout->lineAt(maxLines - 1);
    qsizetype keep = last.textStart() + last.textLength();
    while (keep > 0) {
      --keep;
      const QString cut = full.left(keep).trimmed() + QStringLiteral("…");
      auto [shorter, over] = build(cut);
      if (!over) {
        layout = std::move(shorter);
        shown_ = cut;
        break;
      }
    }
  }
  layout_ = std::move(layout);
  layoutWidth_ = width;
  return *layout_;
}

QString HitRow::shownText() const {
  layoutFor(width() - 2 * padX - kindWidth - kindGap);
  return shown_;
}

int HitRow::heightForWidth(int width) const {
  const QTextLayout& layout = layoutFor(width - 2 * padX - kindWidth - kindGap);
  double h = 0;
  for (int i = 0; i < layout.lineCount(); ++i) h += layout.lineAt(i).height();
  h = std::max(h, QFontMetricsF(kindFont()).height());
  return int(std::ceil(h)) + 2 * padY;
}

QSize HitRow::sizeHint() const {
  const int w = std::max(width(), 400);
  return {w, heightForWidth(w)};
}

QSize HitRow::minimumSizeHint() const {
  return {2 * padX + kindWidth + kindGap + 40, heightForWidth(2 * padX + kindWidth + kindGap + 40)};
}

void HitRow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::TextAntialiasing);
  const QTextLayout& layout = layoutFor(width() - 2 * padX - kindWidth - kindGap);
  const QPointF at(padX + kindWidth + kindGap, padY);
  p.setPen(ink2);
  layout.draw(&p, at);

  // The kind stands on the first line's baseline.
  const QFontMetricsF kindMetrics(kindFont());
  const double baseline = padY + (layout.lineCount() > 0 ? layout.lineAt(0).ascent() : kindMetrics.ascent());
  p.setFont(kindFont());
  p.setPen(muted);
  const QString kind = kindMetrics.elidedText(hit_.kind, Qt::ElideRight, kindWidth);
  p.drawText(QPointF(padX, baseline), kind);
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
  scroll_ = new QScrollArea(this);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setStyleSheet(
      QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
  scroll_->viewport()->setAutoFillBackground(false);
  scroll_->viewport()->setGraphicsEffect(new FadeEdges(10, 26, scroll_));
  page->addWidget(scroll_, 1);

  debounce_ = new Debounce(
      std::chrono::milliseconds(debounceMs), [this] { run(); }, this);
  connect(&m_, &Model::changed, this, [this](ModelField field) {
    if (field == ModelField::query) queryChanged();
  });
  showHits({});
  ready_ = false;
  subtitle_->setText(searchSubtitle(false, {}, globals().looseTasks));
  queryChanged();
}

SearchView::~SearchView() {
  if (running_) running_->cancel();
}

QList<QWidget*> SearchView::cards() const {
  QList<QWidget*> out;
  if (!content_) return out;
  for (QWidget* w : content_->findChildren<QWidget*>(QStringLiteral("card"), Qt::FindDirectChildrenOnly))
    out << w;
  return out;
}

void SearchView::queryChanged() {
  // An empty query takes the page away; nothing to search for.
  if (m_.query().isEmpty()) return;
  ++generation_;
  if (running_) running_->cancel();
  ready_ = false;
  subtitle_->setText(searchSubtitle(false, hits_, globals().looseTasks));
  debounce_->poke();
}

void SearchView::run() {
  const quint64 generation = generation_;
  const QFuture<QList<Hit>> future = run_(m_.query());
  auto* watcher = new QFutureWatcher<QList<Hit>>(this);
  connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation] {
    watcher->deleteLater();
    const QFuture<QList<Hit>> done = watcher->future();
    // A newer query has moved on, or this one was called off: its hits are stale.
    if (generation != generation_ || done.isCanceled() || done.resultCount() == 0) return;
    showHits(done.result());
  });
  watcher->setFuture(future);
  running_ = watcher;
}

void SearchView::showHits(const QList<Hit>& hits) {
  hits_ = hits;
  ready_ = true;
  subtitle_->setText(searchSubtitle(true, hits_, globals().looseTasks));

  // New hits are new rows; nothing in the list keeps state worth saving.
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(24, 10, 24, 24);
  column->setSpacing(14);
  const QString query = m_.query();
  for (const HitGroup& group : groupHits(hits_, perCard)) {
    auto* card = new Card(content);
    card->setObjectName(QStringLiteral("card"));
    auto* lines = new QVBoxLayout(card);
    lines->setContentsMargins(16, 16, 16, 16);
    lines->setSpacing(4);
    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    head->setContentsMargins(0, 0, 0, 4);
    auto* title = new OneLine(meetingLabel(m_, group.t), kitFont(15, QFont::Bold), navy, card);
    title->setObjectName(QStringLiteral("title"));
    head->addWidget(title, 0);
    if (group.t != globals().looseTasks) {
      auto* when = plainLabel(rowParts(group.t).when, kitFont(12), muted, card);
      when->setObjectName(QStringLiteral("when"));
      head->addWidget(when, 0);
    }
    head->addStretch(1);
    lines->addLayout(head);
    for (const Hit& hit : group.hits) {
      auto* row = new HitRow(hit, query, card);
      connect(row, &QAbstractButton::clicked, this, [this, hit] { open(hit); });
      lines->addWidget(row);
    }
    column->addWidget(card);
  }
  column->addStretch(1);
  const int scrolled = scroll_->verticalScrollBar()->value();
  scroll_->setWidget(content);  // the old list goes with it
  scroll_->verticalScrollBar()->setValue(scrolled);
  content_ = content;
}

void SearchView::open(const Hit& hit) {
  m_.query.set(QString());
  if (hit.t == globals().looseTasks) {
    openTaskBoard(m_, std::nullopt);
  } else {
    m_.open(hit.t);
    m_.tab.set(hit.tab);
  }
  if (hit.task) m_.card.set(CardRef{hit.t, *hit.task});
}

}  // namespace nork
