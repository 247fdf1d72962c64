#pragma once

// The settings sheet of the main window: two columns of titled blocks. Every
// control writes its own store the moment it changes; nothing is saved on
// closing and nothing needs a relaunch. Built anew at every opening.

#include <QWidget>
#include <functional>

#include "ui/window/quarantine_rows.h"
#include "ui/window/settings_rows.h"

class QVBoxLayout;
class QCheckBox;
class QDialog;
class QLabel;
class QListView;

namespace nork {

class Model;
class Stepper;

// The recording block's line of hot keys, ending with the screenshot and
// clipboard slots' keys.
QString hotKeyLine(const QString& shotKey, const QString& clipKey);

// Minutes per recorded chunk and the system-audio switch, in the user defaults.
class PartSetting : public QWidget {
 public:
  explicit PartSetting(QWidget* parent = nullptr);
  Stepper* minutes() const { return minutes_; }
  QCheckBox* system() const { return system_; }

 private:
  Stepper* minutes_;
  QCheckBox* system_;
};

// Start at login. The box always shows what the session will do, read back
// after each change; a failed change shows its reason in red under it.
class LoginToggle : public QWidget {
 public:
  explicit LoginToggle(QWidget* parent = nullptr);
  QCheckBox* box() const { return box_; }
  QString problem() const;

  // The program the entry starts; the running one unless a test sets another.
  static QString program();

 private:
  void change(bool on);

  QCheckBox* box_;
  QLabel* problem_;
};

class SettingsSheet : public QWidget {
 public:
  // Days from quarantine-days.txt.
  explicit SettingsSheet(Model& m, SettingsRows rows = {}, QWidget* parent = nullptr);
  SettingsSheet(Model& m, qint64 days, SettingsRows rows = {}, QWidget* parent = nullptr);
  ~SettingsSheet() override;

  // The fixed width and the height its wrapped texts need at that width.
  QSize sizeHint() const override;

  qint64 days() const { return days_; }
  // The audio countdown as shown; empty in the remote workspace.
  QList<QuarantineRow> rows() const { return rows_; }
  // Whether the audio folder is being read now.
  bool listing() const { return listing_; }

  Stepper* daysStepper() const { return daysStepper_; }
  QListView* audioList() const { return list_; }

 private:
  // The sheet's place `name` with the blocks the tools offer for it.
  // A block of the sheet: its own or a tool's, filled into the card of its heading.
  struct Part {
    QString heading;
    SheetColumn column;
    int order;
    std::function<void(QVBoxLayout* content, QWidget* block)> fill;
  };
  QList<Part> ownParts();
  QWidget* offeredPlace(const SettingsBlock& block, QWidget* parent);
  // The column's cards: the sheet's own and the offered blocks, by order.
  QWidget* column(SheetColumn which, int width);
  void fillQuarantine(QVBoxLayout* content, QWidget* quarantine);
  QWidget* area(const QString& id, const QString& badge, const QString& description, bool on);
  void listAudioLater();
  void showRows();
  void setDays(int days);

  Model& m_;
  qint64 days_;
  SettingsRows fill_;
  QList<AudioEntry> entries_;
  QList<QuarantineRow> rows_;
  bool listing_ = false;
  bool relist_ = false;
  QList<std::pair<QString, QLabel*>> names_;  // workspace id, its name label
  Stepper* daysStepper_ = nullptr;
  QListView* list_ = nullptr;
};

// The sheet in a dialog of its own, as the window opens it.
QDialog* settingsDialog(Model& m, const SettingsRows& rows, QWidget* parent);

}  // namespace nork
