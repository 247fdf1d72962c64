#pragma once

// The control strip of the meeting's audio: play and pause, skips of 15
// seconds, position and slider, length, speed, a copy to save and the removal
// of the audio. It follows the shared player and changes it only by its calls.

#include <QAbstractButton>
#include <QColor>
#include <QWidget>
#include <functional>

class QLabel;
class QSlider;

namespace nork {

class Player;

// A plain button showing a symbol or a short text, optionally on a filled
// rounded square; the whole frame takes clicks.
class GlyphButton : public QAbstractButton {
 public:
  struct Look {
    QString symbol;  // empty: the text is shown
    int symbolSize = 13;
    QColor color;
    QColor fill = Qt::transparent;
    QSize frame{28, 28};
  };
  GlyphButton(const Look& look, std::function<void()> action, QWidget* parent = nullptr);
  void setLook(const Look& look);
  const Look& look() const { return look_; }
  QSize sizeHint() const override { return look_.frame; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Look look_;
};

class PlayerBar : public QWidget {
 public:
  PlayerBar(Player& player, QWidget* parent = nullptr);

  // The meeting's name, offered as the name of a saved copy.
  void setName(const QString& name) { name_ = name; }
  QString name() const { return name_; }
  // Run by the delete button; nothing is asked here.
  void setRemove(std::function<void()> remove) { remove_ = std::move(remove); }

  // Brings every control in line with the player.
  void refresh();

  GlyphButton* playButton() const { return play_; }
  GlyphButton* speedButton() const { return speed_; }
  QLabel* positionText() const { return position_; }
  QLabel* lengthText() const { return length_; }
  QSlider* slider() const { return slider_; }
  // Why the last press of play did not play; hidden while there is nothing to say.
  QLabel* failureText() const { return failure_; }
  GlyphButton* removeButton() const { return remove_button_; }

  // "1×", "1,5×" or "2×".
  static QString speedLabel(double speed);

 private:
  Player& p_;
  QString name_ = QStringLiteral("Запис");
  std::function<void()> remove_;
  GlyphButton* play_;
  GlyphButton* speed_;
  QLabel* position_;
  QLabel* length_;
  QLabel* failure_;
  QSlider* slider_;
  GlyphButton* remove_button_ = nullptr;
};

}  // namespace nork
