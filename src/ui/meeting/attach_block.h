#pragma once

// The files and web links attached to a meeting or to one of its tasks: one
// row each (icon, name, the task it belongs to, an inline photo preview, the
// remove button), the add buttons, and a drop target for files and links.
// The rows are read afresh from the meeting's index on every tick.

#include <QWidget>
#include <optional>

#include "core/meeting_id.h"
#include "library/attachments.h"
#include "ui/kit/keyed_rows.h"

class QAbstractButton;
class QLabel;
class QHBoxLayout;
class QVBoxLayout;

namespace nork {

class Model;

// A file whose name ends in a photo extension, in any letter case; never a link.
bool isPhoto(const Attachment& a);

class AttachRow : public QWidget {
 public:
  AttachRow(Model& m, const TranscriptPath& t, const Attachment& a, bool showTask, bool live,
            QWidget* parent = nullptr);

  // Takes the entry as the index now has it; the preview keeps its state.
  void set(const Attachment& a);
  void refresh();
  void setOpen(bool open);
  bool open() const { return open_; }

  const Attachment& attachment() const { return a_; }
  // The chevron of a photo, the link or document mark otherwise.
  QWidget* icon() const { return icon_; }
  QAbstractButton* name() const { return name_; }
  QLabel* task() const { return task_; }
  QAbstractButton* remove() const { return remove_; }
  // The photo shown while open; hidden when nothing loads.
  QAbstractButton* preview() const { return preview_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void syncIcon();
  void loadPreview();

  Model& m_;
  TranscriptPath t_;
  Attachment a_;
  bool showTask_;
  bool live_;
  bool open_ = false;
  QHBoxLayout* line_;
  QWidget* icon_ = nullptr;
  QAbstractButton* name_;
  QLabel* task_;
  QAbstractButton* remove_;
  QAbstractButton* preview_;
  int loads_ = 0;  // so a load that ends after a newer one is dropped
};

class AttachBlock : public QWidget {
 public:
  AttachBlock(Model& m, const TranscriptPath& t, const std::optional<QString>& task, bool live,
              QWidget* parent = nullptr);
  void refresh();

  QList<AttachRow*> rows() const { return rows_.rows(); }
  QAbstractButton* fileButton() const { return file_; }
  QAbstractButton* linkButton() const { return link_; }
  QLabel* hint() const { return hint_; }
  bool over() const { return over_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void setOver(bool over);

  Model& m_;
  TranscriptPath t_;
  std::optional<QString> task_;
  bool live_;
  bool over_ = false;
  QVBoxLayout* column_;
  KeyedRows<QString, AttachRow> rows_;
  QAbstractButton* file_;
  QAbstractButton* link_;
  QLabel* hint_;
};

}  // namespace nork
