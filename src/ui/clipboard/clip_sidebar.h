#pragma once

// The clipboard panel's left column: the spaces (the whole history, the
// pinned entries, each folder and each tag) with their counts, the field in
// which a new folder or tag is named, and the buttons that start naming one.
// Folder and tag rows take cards dropped on them.

#include <QAbstractButton>
#include <QColor>
#include <QString>
#include <QWidget>
#include <optional>

#include "clipboard/clip_records.h"
#include "ui/kit/keyed_rows.h"

class QLineEdit;
class QMenu;
class QScrollArea;
class QVBoxLayout;

namespace nork {

class Clip;
class ClipSidebar;

// One selectable row of a space.
class ClipSpaceRow : public QAbstractButton {
  Q_OBJECT
 public:
  ClipSpaceRow(Clip& c, ClipSidebar& bar, ClipFilter space, std::optional<QColor> dot,
               std::optional<QString> icon, std::optional<QString> drop, QWidget* parent);

  const ClipFilter& space() const { return space_; }
  // The count badge's text; none when the row shows no badge.
  std::optional<QString> badge() const;
  bool on() const;
  // A drag is over this row.
  bool target() const;
  void refresh();
  void setDot(const QColor& dot) { dot_ = dot; }
  QSize sizeHint() const override;
  // The row's own menu (deleting a folder or tag, another colour); null for
  // the two fixed spaces.
  QMenu* makeMenu(QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  Clip& c_;
  ClipSidebar& bar_;
  ClipFilter space_;
  std::optional<QColor> dot_;
  std::optional<QString> icon_;
  std::optional<QString> drop_;
};

class ClipSidebar : public QWidget {
  Q_OBJECT
 public:
  ClipSidebar(Clip& c, QWidget* parent = nullptr);

  // Rows by space, in their order.
  QList<ClipSpaceRow*> rows() const;
  ClipSpaceRow* row(const ClipFilter& space) const;
  QLineEdit* nameField() const { return name_; }
  QAbstractButton* addFolder() const { return addFolder_; }
  QAbstractButton* addTag() const { return addTag_; }
  // The section headings shown, in order.
  QStringList headings() const;

  // The row a drag is over, by its folder or tag id; none at start.
  const std::optional<QString>& dropOn() const { return dropOn_; }
  // Reading the binding of `id`: whether the drag is over it; writing true
  // takes the highlight, writing false lets it go only while it is still `id`'s.
  bool dropBinding(const QString& id) const { return dropOn_ == id; }
  void setDropBinding(const QString& id, bool over);

  void refresh();
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Back to the top of the list, where "Історія" is: the panel opens there.
  void scrollToTop();
  QScrollArea* scrollArea() const { return scroll_; }

 private:
  Clip& c_;
  QScrollArea* scroll_ = nullptr;
  QVBoxLayout* list_ = nullptr;
  KeyedRows<QString, QWidget> rows_;
  QLineEdit* name_ = nullptr;
  QAbstractButton* addFolder_ = nullptr;
  QAbstractButton* addTag_ = nullptr;
  std::optional<QString> dropOn_;
  ClipFilter shownSpace_;
};

}  // namespace nork
