#pragma once

// The line that tells whether the hub answered the last check: a coloured
// dot, a sentence naming the workspace's hub and the time of the last check
// that succeeded. It only reads the model; the checking is pingHub's.

#include <QWidget>

class QLabel;

namespace nork {

class Model;

class HubStatus : public QWidget {
 public:
  explicit HubStatus(Model& m, QWidget* parent = nullptr);

  QString sentence() const;
  QColor dotColor() const;
  // Empty while no check has succeeded.
  QString checkedText() const;

 private:
  void refresh();

  Model& m_;
  QWidget* dot_;
  QLabel* sentence_;
  QLabel* checked_;
};

}  // namespace nork
