#pragma once

// The tag block of the sidebar's library list: a foldable "Теги" head with a
// new-tag button, and a sideways-scrolling row of chips that filter the
// meeting list: the unsplit chip while some meetings are badly formed, then
// one chip per library tag. A tag's chip deletes it from its context menu.

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include "core/meeting_id.h"
#include "ui/kit/keyed_rows.h"
#include "ui/kit/popover.h"

class QHBoxLayout;
class QMenu;
class QScrollArea;

namespace nork {

class Model;
class BlockHead;
class TagChip;

// The unsplit chip's label: "Нерозділена · " and the number of meetings with problems.
QString unsplitLabel(int problems);

class TagBar : public QWidget {
 public:
  explicit TagBar(Model& m, QWidget* parent = nullptr);

  // Brings head and chips up to date in place, keyed by tag id.
  void refresh();
  bool folded() const;
  void setFolded(bool folded);
  // The number of listed meetings with formatting problems, as last counted.
  int problems() const { return problems_; }

  BlockHead* head() const { return head_; }
  // Whether the chip row is shown at all.
  bool chipsShown() const;
  TagChip* unsplitChip() const { return unsplit_; }
  // The tag chips in the order shown.
  QList<TagChip*> chips() const;
  TagChip* chip(const QString& id) const { return chips_.row(id); }
  void fillMenu(QMenu& menu, const QString& tagId) const;
  // The new-tag popover while it is open.
  Popover* adding() const { return adding_; }
  void openAdding();

 protected:
  bool eventFilter(QObject* object, QEvent* event) override;

 private:
  void toggle(const QString& id);

  Model& m_;
  BlockHead* head_;
  QScrollArea* scroll_;
  QHBoxLayout* row_;
  TagChip* unsplit_;
  KeyedRows<QString, TagChip> chips_;
  int problems_ = 0;
  QPointer<Popover> adding_;
};

}  // namespace nork
