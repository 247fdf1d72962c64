#pragma once

// The wide "Усі задачі" button at the top of the sidebar: the number of open
// tasks across the library, and the task board, filtered to the open meeting
// on the first press and unfiltered on the next.

#include <QAbstractButton>
#include <optional>

namespace nork {

class Model;

// The meeting the board is filtered to on a press: the selected one, while the
// board is not shown yet and the meeting is still listed.
std::optional<QString> taskBoardFilter(const Model& m);

class AllTasksButton : public QAbstractButton {
 public:
  explicit AllTasksButton(Model& m, QWidget* parent = nullptr);
  // The count shown.
  int count() const { return count_; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Model& m_;
  int count_ = 0;
};

}  // namespace nork
