#pragma once

// The file viewer: one file, or one web page, over the whole window, with
// stepping through a set of files, a zoom for pictures, copying a text file's
// text and saving a copy. What is open is Model.viewer alone; a host shows the
// records of its own window (the main window's, or the live panel's).

#include <QFuture>
#include <QImage>
#include <QString>
#include <QWidget>
#include <optional>

#include "core/result.h"
#include "model/model_records.h"

class QAbstractButton;
class QLabel;

namespace nork {

class Model;

// What the viewer shows for a record, decided in this order.
enum class ViewerContent { web, image, text, pdf, media, card };

// The shown file: `web` when set, else the entry at `index` kept inside the
// list; empty for a record with neither.
QString viewedFile(const Viewer& v);
// The position the title counts from, kept inside the list like the file.
int viewedIndex(const Viewer& v);
// The file's name, or "Хаб" for a web page; with more than one file followed
// by "  ·  N з M".
QString viewerTitle(const Viewer& v);
// Whether a host of `live` shows the record at all.
bool hostShows(const std::optional<Viewer>& v, bool live);

// The claims a file's lower-cased extension makes.
bool claimsImage(const QString& ext);
bool claimsMedia(const QString& ext);
bool claimsText(const QString& ext);

// Text files larger than this are not read for the viewer.
inline constexpr qint64 textLimit = 5 * 1024 * 1024;
// The whole file as UTF-8, or none when it cannot be read, is too large or is
// not valid UTF-8.
std::optional<QString> utf8Text(const QString& path);

// What the record shows, reading the file as far as needed: its text for a
// text file, its picture for a picture.
struct ViewerPick {
  ViewerContent content = ViewerContent::card;
  QString file;
  QString ext;
  std::optional<QString> text;  // the text body, for text files read as UTF-8
  QImage image;                 // the picture, for pictures that load
  QString refusal;              // why a file that is not a regular file was not opened
};
ViewerPick pickContent(const Viewer& v);

// Copies `source` over `dest` through a temporary file beside it, so the place
// holds either the old file or the whole copy; the same file is left alone.
// Blocks: call off the main thread.
Done saveViewedCopy(const QString& source, const QString& dest);

// The viewer itself, over its host. Built from the record it shows; the host
// hands it every later version of the record.
class FileViewer : public QWidget {
  Q_OBJECT
 public:
  FileViewer(Model& m, const Viewer& v, QWidget* parent = nullptr);

  const Viewer& viewer() const { return v_; }
  // Takes a changed record: the content is made anew only when the shown
  // file changed, so a web page the person navigated stays.
  void setViewer(const Viewer& v);

  void close();
  void step(int delta);
  // Asks where to save a copy; the copy runs off the main thread, a failure
  // is shown. The future ends when the copy is done, failed or was not asked.
  QFuture<Done> save();
  void copyText();

  bool zoom() const { return zoom_; }
  void setZoom(bool zoom);

  ViewerContent content() const { return pick_.content; }
  const ViewerPick& pick() const { return pick_; }
  QWidget* contentWidget() const { return content_; }
  // The sound or video shown: whether it plays, and its second.
  bool mediaPlaying() const;
  double mediaPosition() const;
  QLabel* titleLabel() const { return title_; }
  QAbstractButton* copyButton() const { return copy_; }
  QAbstractButton* saveButton() const { return save_; }
  QAbstractButton* closeButton() const { return close_; }
  QAbstractButton* previousButton() const { return previous_; }
  QAbstractButton* nextButton() const { return next_; }
  bool many() const { return v_.files.size() > 1; }
  // The widest the content may be for what it shows; none for the card,
  // which has its own width.
  static std::optional<int> widest(ViewerContent content);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void build();
  void makeContent();
  void place();
  QRect available() const;

  Model& m_;
  Viewer v_;
  ViewerPick pick_;
  bool zoom_ = false;
  QWidget* content_ = nullptr;
  QWidget* bar_;
  QLabel* title_;
  QAbstractButton* copy_;
  QAbstractButton* save_;
  QAbstractButton* close_;
  QAbstractButton* previous_;
  QAbstractButton* next_;
};

// Covers its parent and shows Model.viewer while the record is for its
// window (`live`) and has a file or a web page; otherwise it is hidden.
class ViewerHost : public QWidget {
 public:
  ViewerHost(Model& m, bool live, QWidget* parent);
  FileViewer* viewer() const { return viewer_; }
  void refresh();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Model& m_;
  bool live_;
  FileViewer* viewer_ = nullptr;
};

}  // namespace nork
