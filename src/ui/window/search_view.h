#pragma once

// The results page of the global search: the heading with its count, then one
// card per meeting with the meeting's first hits, the query's words marked.
// The library is searched off the main thread once the query has stood still
// for a moment; a newer query drops the older one's results.

#include <QAbstractButton>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

#include "model/search.h"

class QFutureWatcherBase;
class QLabel;
class QScrollArea;
class QTextLayout;
template <typename T>
class QFuture;

namespace nork {

class Debounce;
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

// One hit: its kind in a narrow column, then its text, marked, in at most two
// lines. Pressing it opens the hit.
class HitRow : public QAbstractButton {
  Q_OBJECT
 public:
  HitRow(const Hit& hit, const QString& query, QWidget* parent = nullptr);
  ~HitRow() override;

  const Hit& hit() const { return hit_; }
  // The text as drawn: outside text is never read as markup.
  QString shownText() const;
  const QList<TextRange>& marks() const { return marks_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // The text laid out in the column's width, cut to two lines with "…".
  const QTextLayout& layoutFor(int width) const;

  Hit hit_;
  QList<TextRange> marks_;
  mutable std::unique_ptr<QTextLayout> layout_;
  mutable int layoutWidth_ = -1;
  mutable QString shown_;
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
  // The result cards in order.
  QList<QWidget*> cards() const;
  // The wait between the last change of the query and its search.
  Debounce& debounce() const { return *debounce_; }

 private:
  void queryChanged();
  void run();
  void showHits(const QList<Hit>& hits);

  Model& m_;
  Runner run_;
  QList<Hit> hits_;
  bool ready_ = false;
  quint64 generation_ = 0;
  Debounce* debounce_;
  QPointer<QFutureWatcherBase> running_;
  QLabel* subtitle_;
  QScrollArea* scroll_;
  QWidget* content_ = nullptr;
};

}  // namespace nork
