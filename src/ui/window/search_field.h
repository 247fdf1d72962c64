#pragma once

// The sidebar's way into the global search: the magnifier beside the
// all-tasks button, which opens and closes the field and answers Ctrl+F, and
// the field under that row, whose text is the model's query.

#include <QAbstractButton>
#include <QWidget>

class QLineEdit;
class QShortcut;

namespace nork {

class Model;

// Opens the field, or closes it and ends the search.
void toggleSearch(Model& m);

class SearchIcon : public QAbstractButton {
  Q_OBJECT
 public:
  explicit SearchIcon(Model& m, QWidget* parent = nullptr);
  QSize sizeHint() const override { return {40, 38}; }
  QShortcut* shortcut() const { return shortcut_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Model& m_;
  QShortcut* shortcut_;
};

class SearchField : public QWidget {
  Q_OBJECT
 public:
  explicit SearchField(Model& m, QWidget* parent = nullptr);

  QLineEdit* edit() const { return edit_; }
  QAbstractButton* closeButton() const { return close_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* object, QEvent* event) override;

 private:
  void refresh();

  Model& m_;
  QLineEdit* edit_;
  QAbstractButton* close_;
};

}  // namespace nork
