#pragma once

// The sidebar's upload tile: opens the file chooser of the import, whether or
// not a recording runs.

#include <QAbstractButton>

namespace nork {

class Model;

class UploadButton : public QAbstractButton {
 public:
  explicit UploadButton(Model& m, QWidget* parent = nullptr);
  QSize sizeHint() const override { return {40, 39}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace nork
