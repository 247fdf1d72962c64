#pragma once

// The results page of the global search: the heading with its count, then one
// card per meeting with the meeting's first hits, the query's words marked.
// The cards are the rows of a list model, drawn by a delegate; a hit under
// the pointer is tinted and a press opens it. The library is searched off the
// main thread once the query has stood still for a moment; a newer query
// drops the older one's results.

#include <QAbstractListModel>
#include <QFuture>
#include <QList>
#include <QString>
#include <QStyledItemDelegate>
#include <QWidget>
#include <functional>
#include <memory>

#include "model/search.h"

class QLabel;
class QListView;
class QTextLayout;
class QTimer;

namespace nork {

class Model;

// Where the query's words stand in a text: for each word in query order,
// every occurrence from the start, letter case ignored. The query splits at
// single blanks; empty pieces are dropped. Ranges of two words may overlap.
struct TextRange {
  int start = 0;
  int length = 0;
  bool operator==(const TextRange&) const = default;
};
QList<TextRange> markRanges(const QString& text, const QString& query);

// "Шукаю…", "Нічого не знайдено" or "Знайдено: N, зустрічей: M"; the
// loose-task list is not a meeting.
QString searchSubtitle(bool ready, const QList<Hit>& hits, const QString& looseTasks);

// The title of a result card: "Без зустрічі" for the loose-task list, else the
// meeting's name.
QString meetingLabel(const Model& m, const QString& t);

// One hit's text laid out in its column: the query's words marked, at most
// two lines, cut back with "…" when it is longer. Outside text is never read
// as markup.
class HitText {
 public:
  HitText(const QString& text, const QList<TextRange>& marks);
  ~HitText();

  const QList<TextRange>& marks() const { return marks_; }
  // The text as laid out in `width`, and the height of its lines.
  QString shown(int width) const;
  double height(int width) const;
  void draw(QPainter& p, const QPointF& at, int width) const;

 private:
  const QTextLayout& layoutFor(int width) const;

  QString text_;
  QList<TextRange> marks_;
  mutable std::unique_ptr<QTextLayout> layout_;
  mutable int width_ = -1;
  mutable QString shown_;
};

// One card of results: a meeting, or the loose-task list, with its first hits.
struct ResultCard {
  QString t;
  QString title;
  QString when;  // the meeting's day and time; none for the loose-task list
  QList<Hit> hits;
  QList<std::shared_ptr<HitText>> texts;  // one per hit
};

class SearchResults : public QAbstractListModel {
 public:
  using QAbstractListModel::QAbstractListModel;
  void setCards(const QList<ResultCard>& cards);
  const QList<ResultCard>& cards() const { return cards_; }
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  QList<ResultCard> cards_;
};

// Draws the cards; tints the hit under the pointer and opens a pressed one.
class HitCardDelegate : public QStyledItemDelegate {
 public:
  HitCardDelegate(const SearchResults& results, QListView& view, std::function<void(const Hit&)> open);

  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

  // A row's card in the row's rectangle, and a hit's line in the card.
  QRect cardRect(const QRect& rowRect, int row) const;
  QRect hitRect(const QRect& card, int row, int hit) const;
  // The pointer left the list.
  void leave();

 private:
  int hitAt(const QRect& card, int row, const QPoint& pos) const;
  int cardHeight(int row, int width) const;

  const SearchResults& results_;
  QListView& view_;
  std::function<void(const Hit&)> open_;
  QPersistentModelIndex hoverRow_;
  int hoverHit_ = -1;
};

class SearchView : public QWidget {
  Q_OBJECT
 public:
  // Starts a search of the library for a query and hands its hits back later.
  using Runner = std::function<QFuture<QList<Hit>>(const QString& query)>;

  static constexpr int debounceMs = 200;
  static constexpr int perCard = 8;

  explicit SearchView(Model& m, QWidget* parent = nullptr);
  ~SearchView() override;

  // In place of the model's own search (tests count and hold searches).
  void setRunner(Runner run) { run_ = std::move(run); }

  // Gives way to the hit: the meeting on the hit's tab, or the task board for
  // a loose task, and the task's card when the hit names one.
  void open(const Hit& hit);

  const QList<Hit>& hits() const { return hits_; }
  bool ready() const { return ready_; }
  QLabel* subtitle() const { return subtitle_; }
  // The result cards in order, and where each hit stands in the list's
  // viewport with its text as drawn there.
  const QList<ResultCard>& cards() const { return results_->cards(); }
  QListView* list() const { return list_; }
  QRect hitRect(int card, int hit) const;
  QString shownText(int card, int hit) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void queryChanged();
  void run();
  void showHits(const QList<Hit>& hits);

  Model& m_;
  Runner run_;
  QList<Hit> hits_;
  bool ready_ = false;
  quint64 generation_ = 0;
  QTimer* debounce_;
  QFuture<QList<Hit>> running_;
  QLabel* subtitle_;
  QListView* list_;
  SearchResults* results_;
  HitCardDelegate* delegate_;
};

}  // namespace nork
