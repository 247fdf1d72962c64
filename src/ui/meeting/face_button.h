#pragma once

// The plain buttons of the meeting page's header and banners: a text and/or a
// symbol on glass or on a solid rounded fill, sized by their content.

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <functional>

namespace nork {

struct Face {
  QString text;
  QString symbol;  // a symbol name of the kit, or empty
  int symbolSize = 13;
  QFont font;
  QColor ink = Qt::white;
  double glass = 0;  // glass strength; 0 means the solid fill below
  QColor fill = Qt::white;
  int padding = 12;  // left and right
  int height = 34;
  int square = 0;  // a fixed square size, for symbol-only buttons
};

class FaceButton : public QAbstractButton {
 public:
  FaceButton(const Face& face, std::function<void()> action, QWidget* parent = nullptr);
  void setFace(const Face& face);
  const Face& face() const { return face_; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Face face_;
};

}  // namespace nork
