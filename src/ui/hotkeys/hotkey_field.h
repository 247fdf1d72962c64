#pragma once

// The recorder of a hot-key slot: click the key cap, press the combination.
// While it records, the slot's grab is withdrawn so its own key reaches the
// field, and every key press of the program's windows goes to the field alone.

#include <QWidget>

class QAbstractButton;
class QLabel;
class QPushButton;

namespace nork {

class KeyCap;

class HotKeyField : public QWidget {
 public:
  explicit HotKeyField(const QString& name, QWidget* parent = nullptr);
  ~HotKeyField() override;

  void start();
  // Ends recording; with `reRegister` a recording under way is called off and
  // the slot's key is grabbed again.
  void stop(bool reRegister);

  bool recording() const { return rec_; }
  QString capText() const;
  QString warning() const { return warn_; }
  QAbstractButton* cap() const;
  QPushButton* resetButton() const { return reset_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void keyPressed(const QKeyEvent& event);
  void resetToDefault();
  void refresh();
  // Makes the window tall enough for the content, the warning's lines included.
  void growWindowToFit();

  QString name_;
  bool rec_ = false;
  QString cur_;
  bool monitoring_ = false;
  QString warn_;

  KeyCap* cap_;
  QPushButton* reset_;
  QLabel* warnLabel_;
};

// The three recorders and the instruction under them: the "Клавіші" block of
// the settings sheet.
class HotKeySettings : public QWidget {
 public:
  explicit HotKeySettings(QWidget* parent = nullptr);
};

// The texts the recorder shows.
namespace hotKeyTexts {
inline const char* const recording = "Натисніть клавішу…";
inline const char* const capTip = "Клікніть і натисніть потрібне поєднання або одну клавішу";
inline const char* const reset = "Як було";
inline const char* const plainWarning =
    "Одна звичайна літера/цифра більше не друкуватиметься — її забере Nork. Краще ґ, §, F-клавіша або з "
    "Ctrl/Alt/Super.";
inline const char* const notAKey = "Ця клавіша не може бути гарячою — лишається ";
inline const char* const instruction =
    "Клікніть на клавішу й натисніть свою: поєднання (Ctrl+ґ, Shift+Super+2) або одну клавішу (ґ, §, F5).";
}  // namespace hotKeyTexts

}  // namespace nork
