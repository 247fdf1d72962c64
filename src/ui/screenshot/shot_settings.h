#pragma once

// The screenshot block of the settings: Return's destination, a share link's
// lifetime and audience, the folder of saved pictures, and a line on the keys.

#include <QWidget>
#include <functional>
#include <optional>

class QAbstractButton;
class QComboBox;
class QLabel;

namespace nork {

// `path` with the account's home written as "~".
QString tildePath(const QString& path);

class ShotSettings : public QWidget {
 public:
  explicit ShotSettings(QWidget* parent = nullptr);

  // Asks for a folder; none when cancelled. The system's folder chooser unless a test sets another.
  std::function<std::optional<QString>()> chooseFolder;

  QAbstractButton* destButton(const QString& dest) const;
  QComboBox* daysPicker() const { return days_; }
  QComboBox* privPicker() const { return priv_; }
  QLabel* folderLabel() const { return folder_; }
  QAbstractButton* changeButton() const { return change_; }
  QLabel* hint() const { return hint_; }

  // Brings every control up to the stored values.
  void refresh();

  // A settings row's label.
  static QLabel* row(const QString& text, QWidget* parent);

 private:
  QList<std::pair<QString, QAbstractButton*>> dest_;
  QComboBox* days_ = nullptr;
  QComboBox* priv_ = nullptr;
  QLabel* folder_ = nullptr;
  QAbstractButton* change_ = nullptr;
  QLabel* hint_ = nullptr;
};

}  // namespace nork
