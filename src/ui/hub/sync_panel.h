#pragma once

// The hub filing sheet "Куди внести": the hub's meetings on the left, the
// chosen meeting or the new-meeting form on the right, cancel and send below.
// Shows one SyncState and starts its load when first shown.

#include <QWidget>
#include <functional>
#include <memory>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QVBoxLayout;

namespace nork {

class Action;
class Model;
class SyncState;

// A caption over a text field that grows from `lines` to at most 8 lines.
class Field : public QWidget {
 public:
  Field(const QString& label, int lines, std::function<void(const QString&)> edited,
        QWidget* parent = nullptr);
  QString text() const;
  // Replaces the text only when it differs, so typing is never disturbed.
  void setText(const QString& text);
  QPlainTextEdit* edit() const { return edit_; }

 private:
  void fit();
  QPlainTextEdit* edit_;
  int lines_;
};

class SyncPanel : public QWidget {
  Q_OBJECT
 public:
  SyncPanel(Model& m, std::shared_ptr<SyncState> s, QWidget* parent = nullptr);
  ~SyncPanel() override;

  SyncState& state() const { return *s_; }
  void refresh();

  // What tests and snapshots read.
  QList<QAbstractButton*> choices() const;
  Action* sendButton() const { return send_; }
  QLabel* errorLabel() const { return error_; }
  QLabel* sendingLabel() const { return sending_; }
  Field* field(const QString& label) const;
  QComboBox* kindPicker() const { return kindPicker_; }
  QList<QCheckBox*> peopleBoxes() const;
  QWidget* chosenBlock() const { return chosenBlock_; }
  QWidget* formBlock() const { return formBlock_; }
  QLabel* filledWarning() const { return filled_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void refreshList();
  void refreshDetail();
  void refreshBar();

  Model& m_;
  std::shared_ptr<SyncState> s_;
  QVBoxLayout* list_;
  QWidget* chosenBlock_;
  QLabel* chosenName_;
  QLabel* chosenWhen_;
  QLabel* filled_;
  QWidget* chosenThinking_;
  QWidget* formBlock_;
  QWidget* formThinking_;
  QList<Field*> fields_;
  QComboBox* kindPicker_;
  QVBoxLayout* peopleList_;
  QList<QCheckBox*> people_;
  QLabel* error_;
  QWidget* sendingRow_;
  QLabel* sending_;
  Action* send_;
  QString listKey_;
};

}  // namespace nork
