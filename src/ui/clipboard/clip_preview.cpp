/*
 * Shows the controller's previewed entry on a card over the dimmed panel, as text or as a picture.
 * The controller's preview field decides whether it is up: observed changes run refresh(), which
 * fills the card or hides the whole widget, and a click beside the card only clears that field.
 * Geometry comes from cardRect(), which the child placement, the painting and the click test
 * share, so the three agree. A resize of the parent reaches place() through an event filter.
 */
#include "ui/clipboard/clip_preview.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QVBoxLayout>

#include "clipboard/clip.h"
#include "clipboard/clip_kinds.h"
#include "ui/clipboard/clip_card_paint.h"
#include "ui/clipboard/clip_panel_palette.h"
#include "ui/kit/colors.h"
#include "ui/kit/look.h"
#include "ui/kit/plain_edit.h"
#include "ui/kit/shapes.h"

namespace nork {

namespace {

constexpr int previewHeight = 150;
constexpr int widest = 900;

bool pictureKind(const QString& kind) {
  return kind == QStringLiteral("shot") || kind == QStringLiteral("image");
}

// The accent-filled button that starts text recognition of the entry.
class RecognizeButton : public QAbstractButton {
 public:
  explicit RecognizeButton(QWidget* parent) : QAbstractButton(parent) {
    setFont(kitFont(11.5, QFont::Medium));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
  }

  QSize sizeHint() const override {
    const QFontMetricsF fm(font());
    return {int(std::ceil(10 + 13 + 5 + fm.horizontalAdvance(text()) + 10)),
            int(std::ceil(4 + std::max(13.0, fm.height()) + 4))};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) p.setOpacity(0.5);
    p.fillPath(continuousRect(rect(), 6), CC::accent());
    const QPixmap mark = symbolPixmap(QStringLiteral("text.viewfinder"), 13, Qt::white, devicePixelRatioF());
    p.drawPixmap(QRectF(10, (height() - 13) / 2.0, 13, 13), mark, QRectF(mark.rect()));
    p.setPen(Qt::white);
    p.setFont(font());
    // The text starts at 28 = 10 + 13 + 5, the left padding, symbol and gap that sizeHint() adds
    // up, so the two must change together.
    p.drawText(QRectF(10 + 13 + 5, 0, width() - 28, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
  }
};

}  // namespace

// The whole picture, scaled to fit and centred.
class ClipPictureView : public QWidget {
 public:
  explicit ClipPictureView(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  }
  void setImage(const QImage& image) {
    image_ = image;
    update();
  }
  const QImage& image() const { return image_; }
  // Where the picture is drawn inside the view.
  QRectF shown() const {
    if (image_.isNull()) return {};
    // Small pictures are scaled up as well as large ones down. A 400 x 200 picture in an 800 x 100
    // view becomes 200 x 100 and sits at x = 300, y = 0.
    const QSizeF size = QSizeF(image_.size()).scaled(QSizeF(this->size()), Qt::KeepAspectRatio);
    return {QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (image_.isNull()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(shown(), image_);
  }

 private:
  QImage image_;
};

// The other widgets are created as children of card_, so card_ has to stay declared ahead of them
// in the class. The parent must not be null, since the body installs an event filter on it.
ClipPreview::ClipPreview(Clip& clip, QWidget* parent)
    : QWidget(parent),
      clip_(clip),
      card_(new QWidget(this)),
      icon_(new QLabel(card_)),
      meta_(plainLabel(QString(), kitFont(12), CC::dim(), card_)),
      recognize_(new RecognizeButton(card_)),
      keys_(plainLabel(QStringLiteral("пробіл — закрити · ↩ вставити"), kitFont(11), CC::dim(), card_)),
      text_(new PlainEdit(card_)),
      picture_(new ClipPictureView(card_)) {
  setAttribute(Qt::WA_NoSystemBackground);
  icon_->setFixedSize(16, 16);
  recognize_->setToolTip(QStringLiteral("Ctrl+T"));
  // The entry is read at the click, not captured, so the button acts on whatever is previewed
  // then.
  connect(recognize_, &QAbstractButton::clicked, this, [this] {
    if (clip_.preview()) clip_.recognize(*clip_.preview());
  });

  text_->setReadOnly(true);
  text_->setFrameShape(QFrame::NoFrame);
  // Selectable and copyable by mouse; the panel's keys stay with the panel.
  text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  text_->setFocusPolicy(Qt::NoFocus);
  // A bar that is always there keeps the wrap width the same for short and long texts.
  text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  text_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  text_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  QPalette pal = text_->palette();
  pal.setColor(QPalette::Base, Qt::transparent);
  pal.setColor(QPalette::Text, Qt::white);
  text_->setPalette(pal);
  text_->viewport()->setAutoFillBackground(false);
  // A thin light handle on no track, as on the dark panel.
  text_->verticalScrollBar()->setStyleSheet(QStringLiteral(
      "QScrollBar:vertical { background: transparent; width: 8px; margin: 0; }"
      "QScrollBar::handle:vertical { background: rgba(255, 255, 255, 0.28); border-radius: 3px;"
      " min-height: 24px; margin: 0 1px; }"
      "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
      "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"));

  auto* header = new QHBoxLayout;
  header->setContentsMargins(0, 0, 0, 0);
  header->addWidget(icon_);
  header->addWidget(meta_);
  header->addStretch(1);
  header->addWidget(recognize_);
  header->addWidget(keys_);
  auto* column = new QVBoxLayout(card_);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(10);
  column->addLayout(header);
  column->addWidget(text_, 1);
  column->addWidget(picture_, 1);

  parent->installEventFilter(this);
  // A picture can arrive after the card is up; without the pictures field here its place would
  // stay empty.
  observe(&clip, {ClipField::preview, ClipField::ocrBusy, ClipField::pictures, ClipField::icons}, this,
          [this] { refresh(); });
  place();
  refresh();
}

// A panel 1000 wide gives 700, one 1400 wide gives 1100 cut to 900, and one 250 wide gives 0.
int ClipPreview::cardWidthFor(int panelWidth) {
  // A panel too narrow for the formula gets no card rather than a negative one.
  return std::clamp(panelWidth - 300, 0, widest);
}

QRect ClipPreview::cardRect() const {
  const int w = cardWidthFor(width());
  return {(width() - w) / 2, (height() - previewHeight) / 2, w, previewHeight};
}

QAbstractButton* ClipPreview::recognizeButton() const {
  return recognize_;
}

QWidget* ClipPreview::pictureView() const {
  return picture_;
}

void ClipPreview::place() {
  // The resize comes first because cardRect() reads this widget's own size.
  if (parentWidget()) setGeometry(parentWidget()->rect());
  const QRect card = cardRect();
  card_->setGeometry(card);
  card_->setVisible(card.width() > 0);
}

bool ClipPreview::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) place();
  return QWidget::eventFilter(watched, event);
}

void ClipPreview::refresh() {
  const std::optional<ClipItem>& item = clip_.preview();
  if (!item) {
    hide();
    return;
  }
  const std::optional<QImage> icon = clip_.icon(item->bundle);
  icon_->setVisible(icon.has_value());
  if (icon) {
    // Scaled in device pixels and then tagged with the ratio: at ratio 2 the icon has up to 32
    // pixels a side but still fills 16 units of the label.
    QPixmap pixmap = QPixmap::fromImage(
        icon->scaled(QSize(16, 16) * devicePixelRatioF(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    pixmap.setDevicePixelRatio(devicePixelRatioF());
    icon_->setPixmap(pixmap);
  }
  QStringList meta;
  for (const QString& part : {item->app, clipAgo(item->at)})
    if (!part.isEmpty()) meta.append(part);
  meta_->setText(meta.join(QStringLiteral(" · ")));

  const bool picture = pictureKind(item->kind);
  recognize_->setVisible(picture);
  // The busy label is for the entry being recognised, but the button is disabled while any entry
  // is, so previewing another one meanwhile shows the usual label, greyed.
  recognize_->setText(clip_.ocrBusy() == item->id ? QStringLiteral("Розпізнаю…")
                                                  : QStringLiteral("Розпізнати текст"));
  recognize_->setEnabled(!clip_.ocrBusy());
  recognize_->updateGeometry();

  // Three outcomes: a picture at hand, a picture awaited, or text. A picture entry with neither
  // falls through to its text.
  const std::optional<QImage> image = picture ? clip_.picture(*item) : std::nullopt;
  // A picture on its way keeps its place, empty, until it arrives.
  const bool waiting = !image && picture && clip_.pictureWaiting(*item);
  picture_->setVisible(image || waiting);
  text_->setVisible(!image && !waiting);
  if (image) {
    // Copies of one image share a cache key, so a refresh for another reason does not repaint the
    // same picture.
    if (image->cacheKey() != picture_->image().cacheKey()) picture_->setImage(*image);
  } else if (waiting) {
    picture_->setImage({});
  } else {
    const bool code = item->kind == QStringLiteral("code") || item->kind == QStringLiteral("term");
    text_->setFont(code ? cardMonoFont(12) : kitFont(13.5));
    // The same text again keeps its scroll and selection.
    if (text_->toPlainText() != item->text) text_->setPlainText(item->text);
  }
  place();
  show();
  // Siblings created later would otherwise lie above the preview.
  raise();
}

void ClipPreview::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(rect(), faded(Qt::black, 0.45));
  const QRect card = cardRect();
  if (card.width() <= 0) return;
  p.fillPath(continuousRect(card, 14), CC::bg());
  innerStroke(p, card, 14, faded(Qt::white, 0.15), 1);
}

// A press left unhandled by a child of the card travels up to here, hence the test. The base
// handler is not called, so the press goes no further to the panel behind. A zero-width card
// contains no point, so then any click closes.
void ClipPreview::mousePressEvent(QMouseEvent* event) {
  // Clicks inside the card stay there; beside it they close the preview.
  if (!cardRect().contains(event->position().toPoint())) clip_.preview.set(std::nullopt);
}

}  // namespace nork
