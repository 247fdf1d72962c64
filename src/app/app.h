#pragma once

#include <QObject>
#include <memory>

class QMainWindow;
class QTimer;

namespace nork {

// The application's delegate: owns the main window for the life of the process.
class App : public QObject {
  Q_OBJECT
 public:
  App();
  ~App() override;

  // Runs once the event loop is about to start.
  void launch();

  QMainWindow* window() const { return window_.get(); }

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void placeWindow();
  void rememberFrame();

  std::unique_ptr<QMainWindow> window_;
  QTimer* frameSave_ = nullptr;
};

}  // namespace nork
