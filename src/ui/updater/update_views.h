#pragma once

// The updater in front of the user: the row in the settings sheet's program
// block (the version, the check, the update and its progress) and the pill in
// the sidebar, shown while a newer version is known.

#include <QAbstractButton>
#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;

namespace nork {

class Updater;

class UpdateRow : public QWidget {
 public:
  // `recording` answers whether a meeting recording runs now.
  UpdateRow(std::function<bool()> recording, Updater& u, QWidget* parent = nullptr);

  QLabel* version() const { return version_; }
  QPushButton* checkButton() const { return check_; }
  QPushButton* updateButton() const { return update_; }
  // The spinner and the step while an installation runs.
  QWidget* progress() const { return progress_; }
  QLabel* step() const { return step_; }
  bool checking() const { return checking_; }

 private:
  void refresh();
  void runCheck();

  Updater& u_;
  std::function<bool()> recording_;
  bool checking_ = false;
  QLabel* version_;
  QWidget* progress_;
  QLabel* step_ = nullptr;
  QPushButton* update_;
  QPushButton* check_;
};

// The pill's face: a symbol and one line of white text on a rounded blue fill.
class UpdatePillButton : public QAbstractButton {
 public:
  explicit UpdatePillButton(QWidget* parent = nullptr);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

class UpdatePill : public QWidget {
 public:
  UpdatePill(std::function<bool()> recording, Updater& u, QWidget* parent = nullptr);

  // Hidden while no newer version is known; while the package is being
  // downloaded a click cancels the download.
  UpdatePillButton* button() const { return button_; }

 private:
  void refresh();

  Updater& u_;
  std::function<bool()> recording_;
  UpdatePillButton* button_;
};

}  // namespace nork
