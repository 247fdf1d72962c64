#pragma once

// The editor over one screen: the frozen capture dimmed outside the selection,
// the marks, the selection's outline, handles and pixel size, a text field while
// a text is typed, and beside the selection a tools bar and an actions bar. The
// mouse makes selections, window picks, moves, corner resizes, marks and text
// positions; every key but typing goes to the controller.

#include <QPointF>
#include <QRectF>
#include <QWidget>
#include <optional>

class QAbstractButton;
class QTimer;
class QLineEdit;

namespace nork {

class ShotBtn;
class ShotModel;

// The rectangle spanned by two points.
QRectF norm(QPointF a, QPointF b);
// "tl", "tr", "bl" or "br": the first corner of `r` closer than 10 points to `p`.
std::optional<QString> corner(QPointF p, const QRectF& r);
// Where the bars go for the selection `r` on a screen of `size`: the tools bar's
// top-left corner, and the top-left of the 400-point frame the actions bar ends in.
QPointF toolsOrigin(const QRectF& r, QSizeF size);
QPointF actionsOrigin(const QRectF& r, QSizeF size);

class ShotView : public QWidget {
 public:
  explicit ShotView(ShotModel& m, QWidget* parent = nullptr);

  ShotModel& model() const { return m_; }
  // The gesture in progress: its mode, or empty between gestures.
  QString dragMode() const { return drag_ ? drag_->mode : QString(); }
  QWidget* toolsBar() const { return tools_; }
  QWidget* actionsBar() const { return actions_; }
  QLineEdit* textField() const { return field_; }
  ShotBtn* toolButton(int index) const;
  QAbstractButton* colorButton() const { return colorButton_; }
  ShotBtn* actionButton(const QString& action) const;
  // A short message on the overlay itself, where no toast window is seen.
  void showNotice(const QString& text, double seconds);
  QString notice() const { return notice_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  struct Drag {
    QPointF start;
    QString mode;
    std::optional<QRectF> base;
  };

  QPointF clampPt(QPointF p) const;
  void change(QPointF location);
  void end(QPointF location);
  void begin(QPointF s);
  void refresh();
  void buildTools();
  void buildActions();
  void paintSelectionDecor(QPainter& p, const QRectF& r);
  void paintHint(QPainter& p);
  void paintCapsule(QPainter& p, const QString& text, qreal top);

  ShotModel& m_;
  std::optional<Drag> drag_;
  QPointF pressAt_;
  bool pressed_ = false;
  QWidget* tools_ = nullptr;
  QWidget* actions_ = nullptr;
  QList<ShotBtn*> toolButtons_;
  QAbstractButton* colorButton_ = nullptr;
  QList<std::pair<QString, ShotBtn*>> actionButtons_;
  QLineEdit* field_ = nullptr;
  bool wasTyping_ = false;
  QString notice_;
  QTimer* noticeTimer_ = nullptr;
};

}  // namespace nork
