/*
 * Turns the open record in the model into widgets that cover a window, and sends each action back
 * through the model. ViewerHost watches the record and builds, updates or drops one FileViewer;
 * that viewer asks pickContent what the file can be shown as, makes a matching frame and lays it
 * out. Closing and stepping only write the record, and the change returns through the host's
 * refresh. Inside the viewer the order is fixed: pick first, then the content widget, then its
 * placement, since each step reads what the one before left.
 */
#include "ui/meeting/viewer.h"

#include <QAbstractButton>
#include <QAudioOutput>
#include <QClipboard>
#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMediaPlayer>
#include <QMimeDatabase>
#include <QMouseEvent>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfView>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStringDecoder>
#include <QTimer>
#include <QVBoxLayout>
#include <QVideoWidget>
#include <algorithm>

#include "core/async.h"
#include "core/constants.h"
#include "core/dialogs.h"
#include "core/file_moves.h"
#include "core/log.h"
#include "core/stored_files.h"
#include "meeting/player.h"
#include "model/model.h"
#include "platform/audio_playback.h"
#include "platform/sound_output.h"
#include "ui/kit/colors.h"
#include "ui/kit/fade.h"
#include "ui/kit/look.h"
#include "ui/kit/plain_edit.h"
#include "ui/kit/shapes.h"
#include "ui/meeting/web_frame.h"

namespace nork {

// ---- what is shown

int viewedIndex(const Viewer& v) {
  // An empty list has to leave first: the clamp below would get an upper bound of -1, under its
  // lower one, which is undefined. With three files an index of 7 becomes 2, and -1 becomes 0.
  if (v.files.isEmpty()) return 0;
  return std::clamp(v.index, 0, int(v.files.size()) - 1);
}

QString viewedFile(const Viewer& v) {
  // A web address wins even when the record also lists files.
  if (v.web) return v.web->toString();
  if (v.files.isEmpty()) return {};
  return v.files.at(viewedIndex(v));
}

QString viewerTitle(const Viewer& v) {
  QString title = v.web ? QStringLiteral("Хаб") : QFileInfo(viewedFile(v)).fileName();
  // Index 1 of 3 files adds "2 з 3"; a single file gets no count.
  if (v.files.size() > 1) title += QStringLiteral("  ·  %1 з %2").arg(viewedIndex(v) + 1).arg(v.files.size());
  return title;
}

bool hostShows(const std::optional<Viewer>& v, bool live) {
  // Both hosts look at the same record, so each refuses the one meant for the other window.
  if (!v || v->live != live) return false;
  // Only http and https pages open; any other address shows nothing.
  if (v->web) return isWebAddress(*v->web);
  return !v->files.isEmpty();
}

namespace {

// Looks a type up by extension alone: the name "x." plus the extension is made up and no file is
// read. An unknown extension gives the database's default type, which the callers test for before
// they trust the name.
QMimeType mimeOf(const QString& ext) {
  static const QMimeDatabase db;
  return db.mimeTypeForFile(QStringLiteral("x.") + ext, QMimeDatabase::MatchExtension);
}

}  // namespace

bool claimsImage(const QString& ext) {
  // The listed extensions are accepted whatever the MIME database on this machine knows. The
  // comparison is case-sensitive, so callers pass the extension in lower case, as pickContent
  // does.
  static const QStringList named{"png", "jpg", "jpeg", "heic", "gif", "webp", "tiff", "tif", "bmp"};
  if (named.contains(ext)) return true;
  const QMimeType type = mimeOf(ext);
  return !type.isDefault() && type.name().startsWith(QLatin1String("image/"));
}

bool claimsMedia(const QString& ext) {
  const QMimeType type = mimeOf(ext);
  if (type.isDefault()) return false;
  return type.name().startsWith(QLatin1String("audio/")) || type.name().startsWith(QLatin1String("video/"));
}

bool claimsText(const QString& ext) {
  static const QStringList named{"txt", "md", "srt", "vtt", "json", "csv", "tsv", "log"};
  if (named.contains(ext)) return true;
  const QMimeType type = mimeOf(ext);
  // inherits() also accepts types derived from plain text, so many source and markup formats count
  // as text without being listed.
  return !type.isDefault() && type.inherits(QStringLiteral("text/plain"));
}

std::optional<QString> utf8Text(const QString& path) {
  const std::optional<QByteArray> bytes = readBytes(path, textLimit);
  if (!bytes) return std::nullopt;
  // Stateless makes a multi-byte character cut off at the end of the data an error, instead of
  // something kept for a next call.
  QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  // The decoding happens in this conversion to QString, so the error flag means something only
  // after it.
  QString text = decode(*bytes);
  if (decode.hasError()) return std::nullopt;
  return text;
}

// Walks the kinds in a fixed order and returns at the first that holds. Pictures and text are
// really read here, and the result is kept in the pick so that the widgets need not read the file
// again; PDF and media are chosen by extension only and opened later by their frames.
ViewerPick pickContent(const Viewer& v) {
  ViewerPick pick;
  pick.file = viewedFile(v);
  pick.ext = QFileInfo(pick.file).suffix().toLower();
  if (v.web) {
    // The suffix of an address, such as "html", says nothing about a local file.
    pick.ext.clear();
    pick.content = ViewerContent::web;
    return pick;
  }
  // Only a regular file is opened at all: a FIFO would hold the window for
  // ever, a device would never end.
  const Result<std::unique_ptr<QFile>> opened = openRegular(pick.file);
  if (!opened) {
    // A refusal is kept only for something that is there but was not opened; for a missing file it
    // stays empty and the card shows its general note.
    if (entryExists(pick.file)) pick.refusal = opened.error();
    pick.content = ViewerContent::card;
    return pick;
  }
  // A file that claims a kind but does not read as one falls through to the next rule.
  if (claimsImage(pick.ext)) {
    // The reader borrows the device already opened above, so the path is not opened a second time;
    // `opened` owns it until the function returns.
    QImageReader reader(opened->get());
    // Applies the orientation stored in the picture, so a photo taken sideways is shown upright.
    reader.setAutoTransform(true);
    pick.image = reader.read();
    // A broken .png gets a null image here, claims neither text, PDF nor media below, and so ends
    // as a card.
    if (!pick.image.isNull()) {
      pick.content = ViewerContent::image;
      return pick;
    }
  }
  if (claimsText(pick.ext)) {
    pick.text = utf8Text(pick.file);
    if (pick.text) {
      pick.content = ViewerContent::text;
      return pick;
    }
  }
  if (pick.ext == QLatin1String("pdf"))
    pick.content = ViewerContent::pdf;
  else if (claimsMedia(pick.ext))
    pick.content = ViewerContent::media;
  else
    pick.content = ViewerContent::card;
  return pick;
}

Done saveViewedCopy(const QString& source, const QString& dest) {
  // Saving a file onto itself would leave nothing to copy from: it is already there.
  if (sameFile(source, dest)) return {};
  const Done done = copyOver(source, dest);
  if (done) return done;
  // copyOver speaks of a recording; here it is any file.
  QString why = done.error();
  why = why.mid(why.indexOf(QLatin1String(": ")) + 2);
  return Failure{QStringLiteral("Не вдалося зберегти копію файлу: ") + why};
}

namespace {

// ---- pieces of the viewer

// The round-cornered square icon button: the white symbol on navy.
class IconButton : public QAbstractButton {
 public:
  IconButton(const QString& symbolName, const QString& help, QWidget* parent)
      : QAbstractButton(parent), symbol_(symbolName) {
    setToolTip(help);
    setAccessibleName(help);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(38, 38);
    // The buttons never take the keyboard focus from the viewer or from the text being read in it.
    setFocusPolicy(Qt::NoFocus);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(continuousRect(QRectF(rect()), corner), faded(navy, isDown() ? 0.75 : 0.9));
    const int side = 18;
    // The symbol is asked for at the screen's pixel ratio and drawn into an 18-unit square in the
    // middle: (38 - 18) / 2 leaves 10 on each side.
    const QPixmap icon = symbolPixmap(symbol_, side, Qt::white, devicePixelRatioF());
    p.drawPixmap(QRect((width() - side) / 2, (height() - side) / 2, side, side), icon);
  }

 private:
  QString symbol_;
};

// One line of white text, shortened in the middle when it does not fit.
class TitleLabel : public QLabel {
 public:
  explicit TitleLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setFont(kitFont(13, QFont::DemiBold));
    // Ignored width keeps a long file name from widening the bar; the label takes what the layout
    // has left.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setMinimumWidth(0);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setFont(font());
    p.setPen(Qt::white);
    // Shortened at each paint, so text() keeps the whole title and a resize fits it afresh.
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideMiddle, width());
    p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, shown);
  }
};

// A click anywhere on the widget runs `onClick`; the click goes no further.
class ClickArea : public QWidget {
 public:
  ClickArea(std::function<void()> onClick, QWidget* parent) : QWidget(parent), onClick_(std::move(onClick)) {
    // Without this the press would travel up to FileViewer, whose mousePressEvent closes the
    // viewer.
    setAttribute(Qt::WA_NoMousePropagation);
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    // Acts on release and only inside the widget, so dragging off before letting go cancels the
    // click.
    if (event->button() == Qt::LeftButton && rect().contains(event->pos())) onClick_();
  }

 private:
  std::function<void()> onClick_;
};

// The picture scaled to fit, clipped to the rounded rectangle.
class FittedImage : public ClickArea {
 public:
  FittedImage(const QImage& image, std::function<void()> onClick, QWidget* parent)
      : ClickArea(std::move(onClick), parent), image_(image) {
    setToolTip(QStringLiteral("Клік — збільшити"));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    p.setClipPath(continuousRect(QRectF(rect()), corner));
    // Stretches the image over the whole widget; the proportions hold because FileViewer::place()
    // gives the widget a size scaled with the aspect ratio kept.
    p.drawImage(QRectF(rect()), image_);
  }

 private:
  QImage image_;
};

// The picture at its natural size.
class NaturalImage : public ClickArea {
 public:
  NaturalImage(const QImage& image, std::function<void()> onClick, QWidget* parent)
      : ClickArea(std::move(onClick), parent), image_(image) {
    setToolTip(QStringLiteral("Клік — зменшити"));
    // The size is in device-independent units: 2000 × 1000 pixels at a ratio of 2 take 1000 × 500.
    // Being fixed, it makes the surrounding scroll area scroll rather than shrink the picture.
    setFixedSize(image_.deviceIndependentSize().toSize());
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.drawImage(QRectF(rect()), image_);
  }

 private:
  QImage image_;
};

// The audio or video file, playing while it is on screen. Sound alone plays
// through the program's own playback, which opens any name and finds a sound
// server that came back; a video goes through Qt's player, reading the file
// through a device opened here (Qt cannot open a path that holds Cyrillic).
class MediaFrame : public QWidget {
 public:
  // Creates either sound_ with its label or video_, never both, and the other methods choose their
  // path by sound_. Nothing is opened here; that waits for the first showEvent.
  MediaFrame(const QString& url, bool soundOnly, QWidget* parent) : QWidget(parent), url_(url) {
    setAttribute(Qt::WA_NoMousePropagation);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(24, 24, 24, 24);
    if (soundOnly) {
      sound_ = std::make_unique<AudioPlayback>();
      note_ = plainLabel(QFileInfo(url).fileName(), kitFont(15, QFont::DemiBold), Qt::white, this);
      note_->setAlignment(Qt::AlignCenter);
      note_->setWordWrap(true);
      box->addWidget(note_);
    } else {
      box->setContentsMargins(0, 0, 0, 0);
      video_ = new QVideoWidget(this);
      box->addWidget(video_);
    }
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::black);
    setPalette(palette);
    setAutoFillBackground(true);
  }
  QMediaPlayer* player() const { return player_; }
  bool playing() const {
    // player_ is null until the video frame is first shown, which counts as not playing.
    return sound_ ? sound_->playing() : player_ && player_->playbackState() == QMediaPlayer::PlayingState;
  }
  double position() const {
    // Qt's player counts in milliseconds: 2500 becomes 2.5.
    return sound_ ? sound_->position() : player_ ? double(player_->position()) / 1000.0 : 0;
  }

 protected:
  // Runs at each show, but opens the file only until that has worked once; later shows resume what
  // hideEvent paused.
  void showEvent(QShowEvent*) override {
    if (sound_) {
      // A failed open leaves opened_ false, so the next show tries again.
      if (!opened_) opened_ = sound_->open(url_);
      if (opened_ && !sound_->play(1.0)) note_->setText(noSoundText());
      return;
    }
    if (!player_) {
      player_ = new QMediaPlayer(this);
      // Without a working sound output the picture still plays; an output
      // to a server that is not there would take the program down.
      if (soundOutputWorks()) {
        output_ = new QAudioOutput(this);
        player_->setAudioOutput(output_);
      }
      player_->setVideoOutput(video_);
      // An attachment may be anything: only a regular file is played.
      if (Result<std::unique_ptr<QFile>> opened = openRegular(url_)) {
        // setSourceDevice does not take ownership, and the player reads from the device for as
        // long as it plays. The file therefore becomes a child of the frame instead of ending with
        // this block.
        source_ = opened->release();
        source_->setParent(this);
        player_->setSourceDevice(source_);
      }
    }
    player_->play();
  }
  // ViewerHost hides a viewer before its delayed deletion, so this silences the file at once
  // instead of when the event loop gets to deleting it.
  void hideEvent(QHideEvent*) override {
    if (sound_) sound_->pause();
    if (player_) player_->pause();
  }

 private:
  QString url_;
  std::unique_ptr<AudioPlayback> sound_;
  bool opened_ = false;
  QLabel* note_ = nullptr;
  QVideoWidget* video_ = nullptr;
  QMediaPlayer* player_ = nullptr;
  QAudioOutput* output_ = nullptr;
  QFile* source_ = nullptr;
};

// The PDF in single pages, one continuous column, on light grey.
class PdfFrame : public QPdfView {
 public:
  PdfFrame(const QString& url, QWidget* parent) : QPdfView(parent), url_(url) {
    setAttribute(Qt::WA_NoMousePropagation);
    document_ = new QPdfDocument(this);
    setDocument(document_);
    setPageMode(QPdfView::PageMode::MultiPage);
    setZoomMode(QPdfView::ZoomMode::FitToWidth);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Dark, QColor::fromRgbF(0.93f, 0.93f, 0.93f));
    palette.setColor(QPalette::Window, QColor::fromRgbF(0.93f, 0.93f, 0.93f));
    setPalette(palette);
    reread();
  }
  // The view listens to its document: it lets go before the document goes.
  ~PdfFrame() override {
    setDocument(nullptr);
    // The document reads from file_, a member destroyed right after this body. Left to the
    // parent-child cleanup in the base class, the document would outlive its file.
    delete document_;
  }
  // Reads the document again unless it already reads from the file. Only a
  // regular file is opened: a FIFO put in its place would hold the window.
  void reread() {
    // A loaded document is left alone, so setViewer() can call this on each change of the record;
    // one that failed or was never loaded gets another try.
    if (document_->status() == QPdfDocument::Status::Ready) return;
    Result<std::unique_ptr<QFile>> opened = openRegular(url_);
    if (!opened) return;
    // The document reads its pages from the file while it is shown: it lets
    // go of the earlier one first.
    document_->close();
    // This assignment destroys the earlier file, hence the close() before it. load() only borrows
    // the new one, which file_ keeps alive.
    file_ = std::move(*opened);
    document_->load(file_.get());
  }

 private:
  QString url_;
  QPdfDocument* document_;
  std::unique_ptr<QFile> file_;
};

// The card of a file the viewer cannot show; `refusal` says why it was not opened.
QWidget* fileCard(const QString& file, const QString& refusal, std::function<void()> save, QWidget* parent) {
  auto* card = new QWidget(parent);
  card->setAttribute(Qt::WA_NoMousePropagation);
  card->setObjectName(QStringLiteral("fileCard"));
  QPalette palette = card->palette();
  palette.setColor(QPalette::Window, Qt::white);
  card->setPalette(palette);
  card->setAutoFillBackground(true);
  card->setFixedWidth(340);
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(28, 28, 28, 28);
  column->setSpacing(14);
  const QFileInfo info(file);
  auto* icon = new QLabel(card);
  icon->setObjectName(QStringLiteral("fileIcon"));
  icon->setPixmap(QFileIconProvider().icon(info).pixmap(72, 72));
  icon->setFixedSize(72, 72);
  // The icon provider may return a smaller pixmap than asked for; it is stretched to the fixed 72
  // × 72.
  icon->setScaledContents(true);
  column->addWidget(icon, 0, Qt::AlignHCenter);
  auto* name = plainLabel(info.fileName(), kitFont(15, QFont::DemiBold), ink, card);
  name->setObjectName(QStringLiteral("fileName"));
  name->setWordWrap(true);
  name->setAlignment(Qt::AlignHCenter);
  column->addWidget(name);
  // A missing entry or a folder has no useful size, so the line is left out.
  if (info.exists() && info.isFile()) {
    const QString size = QLocale(QLocale::Ukrainian, QLocale::Ukraine)
                             .formattedDataSize(info.size(), 1, QLocale::DataSizeSIFormat);
    auto* sizeLabel = plainLabel(size, kitFont(12), muted, card);
    sizeLabel->setObjectName(QStringLiteral("fileSize"));
    sizeLabel->setAlignment(Qt::AlignHCenter);
    column->addWidget(sizeLabel);
  }
  auto* note = plainLabel(refusal.isEmpty() ? QStringLiteral("Цей файл не переглядається тут") : refusal,
                          kitFont(12), muted, card);
  note->setObjectName(QStringLiteral("fileNote"));
  note->setWordWrap(true);
  note->setAlignment(Qt::AlignHCenter);
  column->addWidget(note);

  // "Завантажити": white on navy, padded 18 × 9.
  class SaveButton : public QAbstractButton {
   public:
    explicit SaveButton(QWidget* parent) : QAbstractButton(parent) {
      setText(QStringLiteral("Завантажити"));
      setFont(kitFont(13, QFont::DemiBold));
      setCursor(Qt::PointingHandCursor);
    }
    QSize sizeHint() const override {
      const QFontMetrics fm(font());
      // The 36 and 18 are the padding counted on both sides: 2 × 18 across and 2 × 9 down.
      return {fm.horizontalAdvance(text()) + 36, fm.height() + 18};
    }

   protected:
    void paintEvent(QPaintEvent*) override {
      QPainter p(this);
      p.setRenderHint(QPainter::Antialiasing);
      p.fillPath(continuousRect(QRectF(rect()), corner), isDown() ? navy2 : navy);
      p.setPen(Qt::white);
      p.setFont(font());
      p.drawText(rect(), Qt::AlignCenter, text());
    }
  };
  auto* button = new SaveButton(card);
  button->setObjectName(QStringLiteral("cardSave"));
  QObject::connect(button, &QAbstractButton::clicked, card, std::move(save));
  column->addWidget(button, 0, Qt::AlignHCenter);
  return card;
}

}  // namespace

// ---- the viewer

FileViewer::FileViewer(Model& m, const Viewer& v, QWidget* parent) : QWidget(parent), m_(m), v_(v) {
  // Lets ViewerHost give the viewer the keyboard focus with setFocus().
  setFocusPolicy(Qt::StrongFocus);
  bar_ = new QWidget(this);
  auto* row = new QHBoxLayout(bar_);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  title_ = new TitleLabel(bar_);
  title_->setObjectName(QStringLiteral("viewerTitle"));
  row->addWidget(title_, 1);
  copy_ = new IconButton(QStringLiteral("doc.on.doc"), QStringLiteral("Копіювати текст"), bar_);
  save_ = new IconButton(QStringLiteral("arrow.down.to.line"), QStringLiteral("Завантажити копію"), bar_);
  close_ = new IconButton(QStringLiteral("xmark"), QStringLiteral("Закрити, Esc"), bar_);
  row->addWidget(copy_);
  row->addWidget(save_);
  row->addWidget(close_);
  previous_ = new IconButton(QStringLiteral("chevron.left"), QStringLiteral("Попереднє, ←"), this);
  next_ = new IconButton(QStringLiteral("chevron.right"), QStringLiteral("Наступне, →"), this);
  connect(copy_, &QAbstractButton::clicked, this, [this] { copyText(); });
  connect(save_, &QAbstractButton::clicked, this, [this] { save(); });
  connect(close_, &QAbstractButton::clicked, this, [this] { close(); });
  connect(previous_, &QAbstractButton::clicked, this, [this] { step(-1); });
  connect(next_, &QAbstractButton::clicked, this, [this] { step(1); });

  const auto key = [this](Qt::Key k, std::function<void()> action) {
    auto* shortcut = new QShortcut(QKeySequence(k), this);
    // The keys work wherever the focus is in the window, also inside the text or the PDF frame.
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, std::move(action));
  };
  key(Qt::Key_Escape, [this] { close(); });
  key(Qt::Key_Left, [this] {
    if (many()) step(-1);
  });
  key(Qt::Key_Right, [this] {
    if (many()) step(1);
  });
  // Comes last: build() sets the title, shows or hides the buttons and raises them over the
  // content, so they must all exist.
  build();
}

void FileViewer::setViewer(const Viewer& v) {
  // Compared before v_ is overwritten. The second test tells a file path apart from a web address
  // that happens to read the same.
  const bool sameShown = viewedFile(v) == viewedFile(v_) && bool(v.web) == bool(v_.web);
  v_ = v;
  if (!sameShown) {
    // A newly shown file starts fitted to the window.
    zoom_ = false;
    build();
    return;
  }
  title_->setText(viewerTitle(v_));
  if (auto* pdf = dynamic_cast<PdfFrame*>(content_)) pdf->reread();
  if (pick_.content == ViewerContent::web) loadWebFrame(content_, *v_.web);
  // The number of files may have changed, and available() keeps wider side margins when there are
  // several.
  place();
}

void FileViewer::build() {
  pick_ = pickContent(v_);
  title_->setText(viewerTitle(v_));
  // Copying is offered only when pickContent really decoded the text, not merely for a text
  // extension.
  copy_->setVisible(pick_.text.has_value());
  save_->setVisible(!v_.web);
  previous_->setVisible(many());
  next_->setVisible(many());
  makeContent();
  place();
}

// Builds the widget from pick_ without reading the record's file kind again, which is why
// setZoom() can call it alone to swap the two picture widgets.
void FileViewer::makeContent() {
  delete content_;
  // The web case can return without a widget, and the other methods take null to mean there is no
  // content.
  content_ = nullptr;
  switch (pick_.content) {
    case ViewerContent::web: {
      content_ = makeWebFrame(this);
      if (!content_) {
        // No web engine here: the page goes to the browser instead, and the
        // user is told why it is not shown here.
        const QUrl url = *v_.web;
        flash(QStringLiteral("Вбудований переглядач сторінок не запустився — сторінку відкрито в браузері"),
              5);
        // Put off to the event loop because this may run inside the constructor, before the host
        // has stored its viewer_; closing now would change the record while the viewer is half
        // built. With `this` as context, the call is dropped if the viewer goes first.
        QTimer::singleShot(0, this, [this, url] {
          openUrl(url);
          close();
        });
        return;
      }
      content_->setAttribute(Qt::WA_NoMousePropagation);
      loadWebFrame(content_, *v_.web);
      break;
    }
    case ViewerContent::image:
      if (zoom_) {
        auto* scroll = new QScrollArea(this);
        scroll->setAttribute(Qt::WA_NoMousePropagation);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setAlignment(Qt::AlignCenter);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // Keeps the dimmed background visible around a picture smaller than the scroll area.
        scroll->setStyleSheet(
            QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
        scroll->setWidget(new NaturalImage(
            pick_.image, [this] { setZoom(false); }, scroll));
        content_ = scroll;
      } else {
        content_ = new FittedImage(
            pick_.image, [this] { setZoom(true); }, this);
      }
      break;
    case ViewerContent::text: {
      auto* text = new PlainEdit(this);
      text->setAttribute(Qt::WA_NoMousePropagation);
      text->setReadOnly(true);
      // Must follow setReadOnly(), which sets the interaction flags itself and would undo this
      // choice.
      text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
      text->setFrameShape(QFrame::NoFrame);
      text->setFont(kitFont(13));
      text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
      QPalette palette = text->palette();
      palette.setColor(QPalette::Base, Qt::white);
      palette.setColor(QPalette::Text, ink);
      text->setPalette(palette);
      text->document()->setDocumentMargin(20);
      text->setPlainText(*pick_.text);
      content_ = text;
      break;
    }
    case ViewerContent::pdf:
      content_ = new PdfFrame(pick_.file, this);
      break;
    case ViewerContent::media:
      content_ =
          new MediaFrame(pick_.file, mimeOf(pick_.ext).name().startsWith(QLatin1String("audio/")), this);
      break;
    case ViewerContent::card:
      content_ = fileCard(
          pick_.file, pick_.refusal, [this] { save(); }, this);
      break;
  }
  content_->setObjectName(QStringLiteral("viewerContent"));
  // A child made after its parent is on screen stays hidden until shown. For MediaFrame this also
  // leads to the showEvent that starts playing.
  content_->show();
  // A new child is stacked above its siblings, so the bar and the arrows are lifted back over the
  // content each time.
  bar_->raise();
  previous_->raise();
  next_->raise();
}

bool FileViewer::mediaPlaying() const {
  // The cast gives null for another kind of content and for no content at all; both count as not
  // playing.
  const auto* frame = dynamic_cast<const MediaFrame*>(content_);
  return frame && frame->playing();
}

double FileViewer::mediaPosition() const {
  const auto* frame = dynamic_cast<const MediaFrame*>(content_);
  return frame ? frame->position() : 0;
}

std::optional<int> FileViewer::widest(ViewerContent content) {
  switch (content) {
    case ViewerContent::web:
      return 1200;
    case ViewerContent::text:
      return 900;
    case ViewerContent::pdf:
      return 980;
    case ViewerContent::media:
      return 1100;
    case ViewerContent::image:
    case ViewerContent::card:
      return std::nullopt;
  }
  return std::nullopt;
}

// The top margin of 58 clears the bar, which ends at 10 + 38 = 48; the side margin of 64 clears an
// arrow, which ends at 12 + 38 = 50. With several files, a 1000 × 700 viewer leaves 872 × 618.
QRect FileViewer::available() const {
  const int side = many() ? 64 : 24;
  return rect().adjusted(side, 58, -side, -24);
}

void FileViewer::place() {
  bar_->setGeometry(12, 10, std::max(0, width() - 24), 38);
  previous_->move(12, (height() - previous_->height()) / 2);
  next_->move(width() - 12 - next_->width(), (height() - next_->height()) / 2);
  if (!content_) return;
  const QRect room = available();
  QRect frame = room;
  if (pick_.content == ViewerContent::image && !zoom_) {
    const QSize fitted =
        pick_.image.deviceIndependentSize().toSize().scaled(room.size(), Qt::KeepAspectRatio);
    frame = QRect(QPoint(), fitted);
    frame.moveCenter(room.center());
  } else if (pick_.content == ViewerContent::card) {
    // The name and the note wrap, so the height depends on the width; the size hint serves when
    // the layout reports no such height.
    frame = QRect(QPoint(), QSize(340, content_->heightForWidth(340) > 0 ? content_->heightForWidth(340)
                                                                         : content_->sizeHint().height()));
    frame.moveCenter(room.center());
  } else if (const auto most = widest(pick_.content)) {
    frame.setWidth(std::min(room.width(), *most));
    // Centres the narrowed frame. In a viewer 1400 wide with several files the room is 1272 from x
    // = 64, so a PDF of 980 starts at 64 + 146 = 210.
    frame.moveLeft(room.left() + (room.width() - frame.width()) / 2);
  }
  content_->setGeometry(frame);
  // Every frame is clipped to the rounded rectangle; the painted picture clips itself.
  if (pick_.content != ViewerContent::image || zoom_) {
    // A mask is in the widget's own coordinates, so the path starts at the origin and not at the
    // frame's position.
    const QPainterPath path = continuousRect(QRectF(QPointF(), QSizeF(frame.size())), corner);
    content_->setMask(QRegion(path.toFillPolygon().toPolygon()));
  }
}

void FileViewer::setZoom(bool zoom) {
  if (zoom == zoom_ || pick_.content != ViewerContent::image) return;
  zoom_ = zoom;
  makeContent();
  place();
}

void FileViewer::close() {
  // Only clears the record; the host sees the change and removes this widget.
  m_.viewer.set(std::nullopt);
}

void FileViewer::step(int delta) {
  if (v_.files.size() < 2) return;
  // Steps from the model's present record rather than from the copy in v_, so a change made
  // meanwhile is not overwritten.
  std::optional<Viewer> current = m_.viewer();
  if (!current) return;
  const int count = int(current->files.size());
  // Wraps at both ends. C++ keeps the sign in %, so from index 0 of 3 a step of -1 gives -1, then
  // + 3 and % 3 make it 2.
  current->index = ((current->index + delta) % count + count) % count;
  zoom_ = false;
  // The record keeps its id, so the host hands it to this same viewer through setViewer() instead
  // of building another.
  m_.viewer.set(current);
}

// Leaves with an already finished, successful future when there is nothing to save or the person
// cancels the dialog, so a caller can wait on it in every case.
QFuture<Done> FileViewer::save() {
  const auto nothing = [] { return QtFuture::makeReadyFuture(Done()); };
  if (v_.web || pick_.file.isEmpty()) return nothing();
  const QString source = pick_.file;
  const std::optional<QString> dest =
      askSavePath(QFileInfo(source).fileName(), QStringLiteral("Завантажити"));
  if (!dest || dest->isEmpty()) return nothing();
  // The paths are captured by value: the worker must not touch pick_, which changes when the
  // viewer steps on during the copy.
  QFuture<Done> copying = asyncRun([source, to = *dest] { return saveViewedCopy(source, to); });
  return onResultReady(copying, this, [](const Done& done) {
    if (!done) dialogs().inform(done.error());
    return done;
  });
}

void FileViewer::copyText() {
  if (!pick_.text) return;
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->clear();
  clipboard->setText(*pick_.text);
}

void FileViewer::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor::fromRgbF(0, 0, 0, 0.84f));
}

// The empty parts of the bar let their presses through to here too, so they close the viewer as
// well.
void FileViewer::mousePressEvent(QMouseEvent* event) {
  // The dimmed area closes the viewer; the frames keep their own clicks.
  if (event->button() == Qt::LeftButton) close();
}

void FileViewer::resizeEvent(QResizeEvent*) {
  place();
}

// ---- the host

ViewerHost::ViewerHost(Model& m, bool live, QWidget* parent) : QWidget(parent), m_(m), live_(live) {
  setObjectName(QStringLiteral("viewerHost"));
  if (parent) {
    // The host is not in a layout of its parent, so it follows the parent's size by watching its
    // resize events.
    parent->installEventFilter(this);
    setGeometry(parent->rect());
  }
  observe(&m_, {ModelField::viewer}, this, [this] { refresh(); });
  // Picks up a record that was already open before the host existed.
  refresh();
}

bool ViewerHost::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
  // The event is passed on, so the parent still handles its own resize.
  return QWidget::eventFilter(watched, event);
}

// Has three outcomes: nothing to show hides the host, the same record id updates the present
// viewer, and another id replaces it.
void ViewerHost::refresh() {
  const std::optional<Viewer> v = m_.viewer();
  // The viewer goes later: a close comes from its own buttons and keys.
  const auto drop = [this] {
    if (!viewer_) return;
    viewer_->hide();
    viewer_->deleteLater();
    // Cleared at once, although the widget lives until the event loop deletes it, so that a
    // further refresh does not use the outgoing viewer.
    viewer_ = nullptr;
  };
  if (!hostShows(v, live_)) {
    drop();
    hide();
    return;
  }
  if (viewer_ && viewer_->viewer().id == v->id) {
    viewer_->setViewer(*v);
    return;
  }
  drop();
  // The layout is kept for the next viewer. The cast holds because the only layout set here is a
  // QVBoxLayout.
  auto* box = layout() ? static_cast<QVBoxLayout*>(layout()) : new QVBoxLayout(this);
  box->setContentsMargins(0, 0, 0, 0);
  viewer_ = new FileViewer(m_, *v, this);
  box->addWidget(viewer_);
  show();
  raise();
  viewer_->setFocus();
  // Fades in, except over frames that draw outside the widget painter.
  const ViewerContent content = viewer_->content();
  if (content != ViewerContent::web && content != ViewerContent::media) {
    fadeIn(viewer_, 180);
  }
}

}  // namespace nork
