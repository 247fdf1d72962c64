#pragma once

// The folder block of the sidebar's library list: a foldable "Папки" head with
// a new-folder button, the "Усі записи" row and one row per folder with its
// meeting count. A row filters the list by its folder, takes dropped meetings
// into the folder (or, "Усі записи", out of every folder), and a folder's row
// renames or deletes it from its context menu.

#include <QAbstractButton>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>

#include "core/meeting_id.h"
#include "library/library_records.h"
#include "ui/kit/keyed_rows.h"

class QMenu;
class QVBoxLayout;

namespace nork {

class Model;
class BlockHead;
class HoverLevel;

// How many of `items` (transcript paths) each folder holds, by folder id; a
// meeting listing one id twice counts once. Ids of no folder are counted too.
QHash<QString, int> folderCounts(const Library& lib, const QStringList& items);

// Files the dropped meetings into the folder (none: out of every folder), in
// order. Only names of meetings in the list are taken: text dragged in from
// elsewhere never becomes a library entry. Returns how many were filed.
int fileDropped(Model& m, const QList<TranscriptName>& names, const std::optional<QString>& folderId);

class FolderRow : public QAbstractButton {
 public:
  FolderRow(Model& m, const std::optional<QString>& id, QWidget* parent = nullptr);

  void set(const QString& title, int count, bool on);
  std::optional<QString> id() const { return id_; }
  QString title() const { return text(); }
  int count() const { return count_; }
  bool on() const { return on_; }
  // The context menu's entries; none for "Усі записи".
  void fillMenu(QMenu& menu) const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  Model& m_;
  std::optional<QString> id_;
  int count_ = 0;
  bool on_ = false;
  HoverLevel* hover_;
};

class Folders : public QWidget {
 public:
  explicit Folders(Model& m, QWidget* parent = nullptr);

  // Brings head and rows up to date in place, keyed by folder id.
  void refresh();
  bool folded() const;
  void setFolded(bool folded);

  BlockHead* head() const { return head_; }
  FolderRow* allRow() const { return all_; }
  // The folder rows in the order shown.
  QList<FolderRow*> rows() const;
  FolderRow* row(const QString& id) const { return rows_.row(id); }

 private:
  Model& m_;
  BlockHead* head_;
  QVBoxLayout* list_;
  FolderRow* all_;
  KeyedRows<QString, FolderRow> rows_;
};

}  // namespace nork
