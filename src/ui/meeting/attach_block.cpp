/*
 * Lists a meeting's attachments, all of them or those of one task, and lets the user add, open and
 * remove them. AttachBlock reads the list from the Model on each tick, matches rows to attachments
 * by id and passes the new data to AttachRow::set(). User actions go to the Model and come back
 * through that tick. A photo row can unfold a preview, which is decoded on another thread; the
 * counter loads_ decides whether a finished image is still wanted.
 */
#include "ui/meeting/attach_block.h"

#include <QDragEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

#include "core/async.h"
#include "core/constants.h"
#include "core/stored_files.h"
#include "model/model.h"
#include "ui/kit/colors.h"
#include "ui/kit/look.h"
#include "ui/kit/shapes.h"
#include "ui/kit/text_button.h"
#include "ui/kit/tip.h"

namespace nork {

namespace {

constexpr int kPreviewHigh = 280;

// Lower case and without the dot, because isPhoto() compares a lowered suffix.
const QStringList& photoExtensions() {
  static const QStringList exts{"png", "jpg", "jpeg", "heic", "gif", "webp", "tiff"};
  return exts;
}

// A one-line button whose text gives way in the middle when the row is narrow.
class ElidedButton : public QAbstractButton {
 public:
  ElidedButton(const QFont& font, const QColor& color, QWidget* parent)
      : QAbstractButton(parent), color_(color) {
    setFont(font);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  }
  QSize sizeHint() const override {
    const QFontMetrics fm(font());
    return {fm.horizontalAdvance(text()) + 2, fm.height()};
  }
  QSize minimumSizeHint() const override {
    // Four ellipses wide, far less than a long name needs, so the layout may shrink the button and
    // paintEvent() shortens the text.
    return {QFontMetrics(font()).horizontalAdvance("…") * 4, sizeHint().height()};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setPen(color_);
    p.setFont(font());
    const QString shown = QFontMetrics(font()).elidedText(text(), Qt::ElideMiddle, width());
    p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, shown);
  }

 private:
  QColor color_;
};

// A square symbol button of the row: the photo's chevron, the remove cross.
class SymbolButton : public QAbstractButton {
 public:
  SymbolButton(const QString& symbol, int pixels, const QColor& color, QSize frame, QWidget* parent)
      : QAbstractButton(parent), pixels_(pixels), color_(color) {
    setFixedSize(frame);
    setCursor(Qt::PointingHandCursor);
    setSymbol(symbol);
  }
  void setSymbol(const QString& symbol) {
    symbol_ = symbol;
    update();
  }
  QString symbolName() const { return symbol_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // The pixmap is requested for the screen's pixel ratio and drawn into a rectangle in logical
    // pixels. The symbol is centred: 9 in a frame of 18 starts at 4, as the division drops the
    // half.
    const QPixmap pix = symbolPixmap(symbol_, pixels_, color_, devicePixelRatioF());
    const QRect at(QPoint((width() - pixels_) / 2, (height() - pixels_) / 2), QSize(pixels_, pixels_));
    p.drawPixmap(at, pix);
  }

 private:
  QString symbol_;
  int pixels_;
  QColor color_;
};

// The photo, fitted to the width it gets and at most 280 high, with rounded corners.
class PhotoButton : public QAbstractButton {
 public:
  explicit PhotoButton(QWidget* parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("Відкрити повністю"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  }
  void setImage(const QImage& image) {
    image_ = image;
    // The size hint depends on the image, so the layout has to ask again.
    updateGeometry();
    update();
  }
  bool hasImage() const { return !image_.isNull(); }
  // Fits the image into the width and the height limit with its proportions kept. The width is
  // also capped at four times the image's own, so a small picture is not blown up: 100 by 50 in a
  // width of 600 becomes 400 by 200. Without an image or a width the size is empty.
  QSize fitted(int width) const {
    if (image_.isNull() || width <= 0) return {};
    return image_.size().scaled(std::min(width, image_.width() * 4), kPreviewHigh, Qt::KeepAspectRatio);
  }
  QSize sizeHint() const override { return fitted(std::max(width(), 1)); }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int w) const override { return fitted(w).height(); }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (image_.isNull()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect at(QPoint(0, 0), fitted(width()));
    p.setClipPath(continuousRect(at, corner));
    p.drawImage(at, image_);
  }

 private:
  QImage image_;
};

// Decodes off the main thread, at most twice the shown size, so a large
// photo neither stalls the window nor stays in memory whole. Only a regular
// file is read: a FIFO would hold a pool thread for ever, a device never end.
QImage loadPhoto(const QString& path) {
  // The result owns the file and must outlive the reader, which merely borrows the pointer.
  const Result<std::unique_ptr<QFile>> opened = openRegular(path);
  if (!opened) return {};
  QImageReader reader(opened->get());
  // Applies the orientation stored in the photo, so a picture taken sideways appears upright.
  reader.setAutoTransform(true);
  const QSize full = reader.size();
  // Scaling is set before read(), so the reader delivers the small image directly. A photo of 4000
  // by 3000 comes out about 747 by 560; one 500 high is read as it is, and so is one whose size
  // the reader can't tell beforehand.
  if (full.isValid() && full.height() > 2 * kPreviewHigh)
    reader.setScaledSize(full.scaled(full.width(), 2 * kPreviewHigh, Qt::KeepAspectRatio));
  return reader.read();
}

}  // namespace

// Goes by the name's extension and does not open the file. A link is not a photo even if its name
// ends in .jpg.
bool isPhoto(const Attachment& a) {
  if (a.url) return false;
  const QString ext = QFileInfo(a.name).suffix().toLower();
  return photoExtensions().contains(ext);
}

// Builds the name line and a hidden preview below it, then lets set() fill them. The click
// handlers read a_ when they run, so they act on the attachment last passed to set(). The icon is
// created by syncIcon(), since its type depends on the attachment.
AttachRow::AttachRow(Model& m, const TranscriptPath& t, const Attachment& a, bool showTask, bool live,
                     QWidget* parent)
    : QWidget(parent), m_(m), t_(t), a_(a), showTask_(showTask), live_(live) {
  setObjectName(QStringLiteral("attachRow"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  line_ = new QHBoxLayout;
  line_->setSpacing(8);
  line_->setContentsMargins(0, 0, 0, 0);
  column->addLayout(line_);

  auto* name = new ElidedButton(kitFont(13, QFont::DemiBold), navy, this);
  name->setObjectName(QStringLiteral("attachName"));
  connect(name, &QAbstractButton::clicked, this, [this] { m_.openAttachment(t_, a_, live_); });
  name_ = name;
  task_ = plainLabel(QString(), kitFont(11), muted, this);
  task_->setObjectName(QStringLiteral("attachTask"));
  task_->hide();
  auto* remove = new SymbolButton(QStringLiteral("xmark"), 9, muted, QSize(18, 18), this);
  remove->setObjectName(QStringLiteral("attachRemove"));
  setTip(remove, QStringLiteral("Прибрати"));
  connect(remove, &QAbstractButton::clicked, this, [this] { m_.removeAttachment(t_, a_); });
  remove_ = remove;
  line_->addWidget(name_, 0, Qt::AlignVCenter);
  line_->addWidget(task_, 0, Qt::AlignVCenter);
  line_->addStretch(1);
  line_->addSpacing(4);
  line_->addWidget(remove_, 0, Qt::AlignVCenter);

  auto* preview = new PhotoButton(this);
  preview->setObjectName(QStringLiteral("attachPreview"));
  connect(preview, &QAbstractButton::clicked, this, [this] { m_.openAttachment(t_, a_, live_); });
  preview->hide();
  preview_ = preview;
  column->addWidget(preview_);

  set(a);
}

void AttachRow::set(const Attachment& a) {
  // Compared before a_ is replaced; afterwards the old name is gone. A new name means another file
  // path, so an open preview is loaded again.
  const bool renamed = a.name != a_.name;
  a_ = a;
  name_->setText(a_.name);
  name_->setToolTip(a_.url ? *a_.url : QStringLiteral("Відкрити файл"));
  name_->updateGeometry();
  syncIcon();
  if (renamed && open_) loadPreview();
  refresh();
}

// Puts the right symbol before the name: a clickable chevron for a photo, a still mark for a link
// or another file. If the kind is unchanged, the existing widget is updated; otherwise it is
// replaced.
void AttachRow::syncIcon() {
  const bool photo = isPhoto(a_);
  // The object name tells which type icon_ has, and the casts below depend on it. The names given
  // at creation must stay in step with this test.
  const bool wasPhoto = icon_ && icon_->objectName() == QLatin1String("attachChevron");
  if (icon_ && photo == wasPhoto && !photo) {
    auto* mark = static_cast<QLabel*>(icon_);
    mark->setPixmap(symbolPixmap(a_.url ? "link" : "doc", 12, navy, devicePixelRatioF()));
    return;
  }
  if (icon_ && photo && wasPhoto) {
    auto* chevron = static_cast<SymbolButton*>(icon_);
    chevron->setSymbol(open_ ? "chevron.down" : "chevron.right");
    setTip(chevron, open_ ? QStringLiteral("Згорнути фото") : QStringLiteral("Показати фото тут"));
    return;
  }
  if (icon_) {
    line_->removeWidget(icon_);
    // Deletion waits for the event loop, so a widget whose event is still being handled is not
    // destroyed under it.
    icon_->deleteLater();
  }
  if (photo) {
    auto* chevron = new SymbolButton(open_ ? "chevron.down" : "chevron.right", 10, navy, QSize(16, 18), this);
    chevron->setObjectName(QStringLiteral("attachChevron"));
    setTip(chevron, open_ ? QStringLiteral("Згорнути фото") : QStringLiteral("Показати фото тут"));
    connect(chevron, &QAbstractButton::clicked, this, [this] { setOpen(!open_); });
    icon_ = chevron;
  } else {
    auto* mark = new QLabel(this);
    mark->setObjectName(QStringLiteral("attachMark"));
    mark->setFixedWidth(16);
    mark->setAlignment(Qt::AlignCenter);
    mark->setPixmap(symbolPixmap(a_.url ? "link" : "doc", 12, navy, devicePixelRatioF()));
    icon_ = mark;
  }
  // Position 0 keeps the icon left of the name, also when it replaces an earlier one.
  line_->insertWidget(0, icon_, 0, Qt::AlignVCenter);
  icon_->show();
}

void AttachRow::setOpen(bool open) {
  if (open == open_) return;
  // Set before syncIcon(), which chooses the arrow and its tip by it, and before loadPreview(),
  // whose result is dropped while open_ is false.
  open_ = open;
  syncIcon();
  if (open_) {
    loadPreview();
  } else {
    // Makes a load still under way outdated. Without it, closing and quickly opening again could
    // let the first result through as well.
    ++loads_;
    preview_->hide();
    // Frees the decoded image; resizeEvent() then leaves the hidden preview alone.
    static_cast<PhotoButton*>(preview_)->setImage({});
  }
}

// Starts a decode and shows its image if it is still the latest request. If a rename starts load 2
// while load 1 runs, the result of 1 finds loads_ at 2 and is dropped, whichever finishes first.
void AttachRow::loadPreview() {
  const int load = ++loads_;
  // A name that could lead outside the meeting's folder is never read.
  const QString path = attachmentPath(t_, a_);
  if (path.isEmpty()) return;
  // The worker gets its own copy of the path and touches no widget; the image is handed to the
  // preview in the callback, which has this row as its context.
  onResultReady(asyncRun([path] { return loadPhoto(path); }), this, [this, load](const QImage& image) {
    // A file that could not be read gives a null image, and the preview is left as it was.
    if (load != loads_ || !open_ || image.isNull()) return;
    auto* photo = static_cast<PhotoButton*>(preview_);
    photo->setImage(image);
    // The height follows from the row's width, as the column has no margins. resizeEvent() repeats
    // this when the width changes.
    photo->setFixedHeight(photo->heightForWidth(width()));
    photo->show();
  });
}

void AttachRow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  auto* photo = static_cast<PhotoButton*>(preview_);
  if (photo->hasImage()) photo->setFixedHeight(photo->heightForWidth(width()));
}

// Looks up the title of the attachment's task among the meeting's items. Without a task, without a
// match or when titles are not wanted, the label is emptied and hidden.
void AttachRow::refresh() {
  QString title;
  if (showTask_ && a_.task) {
    for (const MeetItem& item : m_.itemsOf(t_))
      if (item.id == *a_.task) {
        title = QStringLiteral("· ") + item.title;
        break;
      }
  }
  task_->setText(title);
  task_->setVisible(!title.isEmpty());
}

AttachBlock::AttachBlock(Model& m, const TranscriptPath& t, const std::optional<QString>& task, bool live,
                         QWidget* parent)
    : QWidget(parent), m_(m), t_(t), task_(task), live_(live) {
  setObjectName(QStringLiteral("attachBlockView"));
  setAcceptDrops(true);
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(4, 4, 4, 4);
  column_->setSpacing(6);
  rows_ = KeyedRows<QString, AttachRow>(column_, 0);

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(12);
  buttons->setContentsMargins(0, 0, 0, 0);
  auto* file = new TextButton(QStringLiteral("＋ Файл"), kitFont(12, QFont::DemiBold), navy, this);
  file->setObjectName(QStringLiteral("attachFile"));
  connect(file, &QAbstractButton::clicked, this, [this] { m_.chooseAttachments(t_, task_); });
  auto* link = new TextButton(QStringLiteral("＋ Посилання"), kitFont(12, QFont::DemiBold), navy, this);
  link->setObjectName(QStringLiteral("attachLink"));
  connect(link, &QAbstractButton::clicked, this, [this] { m_.addLink(t_, task_); });
  hint_ = plainLabel(QStringLiteral("або перетягніть сюди"), kitFont(11), muted, this);
  hint_->setObjectName(QStringLiteral("attachHint"));
  file_ = file;
  link_ = link;
  buttons->addWidget(file_);
  buttons->addWidget(link_);
  buttons->addWidget(hint_);
  buttons->addStretch(1);
  column_->addLayout(buttons);

  observe(&m_, {ModelField::tick}, this, [this] { refresh(); });
  refresh();
}

// Rebuilds the list from the model. A block made for a task keeps that task's attachments; one
// made without a task keeps the whole list and has its rows show the task titles, hence !task_
// below.
void AttachBlock::refresh() {
  QList<Attachment> kept;
  for (const Attachment& a : m_.attachments(t_))
    if (!task_ || a.task == task_) kept << a;
  QHash<QString, Attachment> byId;
  QList<QString> ids;
  for (const Attachment& a : kept) {
    // The first entry wins: ids a, b, a give two rows, with the data of the first a. Row keys stay
    // unique this way.
    if (byId.contains(a.id)) continue;  // a repeated id shows once
    byId.insert(a.id, a);
    ids << a.id;
  }
  rows_.sync(ids,
             [&](const QString& id) { return new AttachRow(m_, t_, byId.value(id), !task_, live_, this); });
  // Rows that already existed still hold old data, so the current attachment is passed to every
  // row, which also renews its task title.
  for (AttachRow* row : rows_.rows()) row->set(byId.value(row->attachment().id));
  hint_->setVisible(ids.isEmpty());
}

void AttachBlock::setOver(bool over) {
  if (over == over_) return;
  over_ = over;
  update();
}

void AttachBlock::paintEvent(QPaintEvent*) {
  if (!over_) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillPath(continuousRect(rect(), corner), faded(navy, 0.07));
}

// A drag without URLs is not accepted, so the block neither lights up nor receives the drop.
void AttachBlock::dragEnterEvent(QDragEnterEvent* event) {
  if (!event->mimeData()->hasUrls()) return;
  event->acceptProposedAction();
  setOver(true);
}

void AttachBlock::dragMoveEvent(QDragMoveEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void AttachBlock::dragLeaveEvent(QDragLeaveEvent*) {
  setOver(false);
}

void AttachBlock::dropEvent(QDropEvent* event) {
  // No leave event follows a drop, so the highlight has to be cleared here.
  setOver(false);
  const QList<QUrl> urls = event->mimeData()->urls();
  event->acceptProposedAction();
  // Dropped items get the block's task, as files and links added with the buttons do.
  if (!urls.isEmpty()) m_.attach(t_, urls, task_);
}

}  // namespace nork
