// Paste-back: the chosen entry goes on the clipboard and, once the window the
// user came from is in front again, that program's paste key (Ctrl+V, in a
// terminal Ctrl+Shift+V) pastes it there.

#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include "clipboard/clip.h"
#include "core/async.h"
#include "core/dialogs.h"
#include "core/log.h"
#include "core/log_files.h"
#include "platform/paste_key.h"

namespace nork {

namespace {

constexpr qint64 logLimit = 1000000;
// Tries 0 to 16 of comparing the front window with the target, 50 ms apart.
constexpr int lastTry = 16;

// The toast when the paste is left to the user: only a key that pastes there.
QString pasteByHandText(PasteKey key) {
  // A program without a paste key gets the general wording, with no key named.
  switch (key) {
    case PasteKey::ctrlV:
      return QStringLiteral("Скопійовано — вставте вручну Ctrl+V");
    case PasteKey::ctrlShiftV:
      return QStringLiteral("Скопійовано — вставте вручну Ctrl+Shift+V");
    case PasteKey::none:
      break;
  }
  return QStringLiteral("Скопійовано — вставте вручну");
}

}  // namespace

// Writes the entry to the clipboard, moves it to the front of the history, hides the panel and, if
// asked, starts the paste.
void Clip::use(const ClipItem& item, bool paste) {
  auto* data = new QMimeData;
  // Files come first, then the stored picture, then the text. A picture that cannot be read falls
  // through to the text.
  if (item.files && !item.files->isEmpty()) {
    QList<QUrl> urls;
    for (const QString& path : *item.files) urls.append(QUrl::fromLocalFile(path));
    data->setUrls(urls);
  } else if (const std::optional<QImage> image =
                 item.image ? readClipPicture(imgDir() + QLatin1Char('/') + *item.image) : std::nullopt) {
    data->setImageData(*image);
  } else {
    data->setText(item.text);
  }
  source_.write(data);
  // Read right after the write, so that lastCount_ already includes the change made here.
  lastCount_ = source_.changeCount();

  const auto at =
      std::find_if(db().items.begin(), db().items.end(), [&](const ClipItem& i) { return i.id == item.id; });
  // The entry may have left the history by now; it is still copied and pasted, only its use is not
  // counted.
  if (at != db().items.end()) {
    const qsizetype n = at - db().items.begin();
    db.update([&](ClipDB& d) {
      ClipItem used = d.items.takeAt(n);
      ++used.uses;
      used.at = QDateTime::currentDateTimeUtc();
      d.items.prepend(std::move(used));
    });
    save();
  }
  // Copied before hide() runs, so the paste does not depend on what hiding does to target.
  const std::optional<PasteWindow> to = target;
  if (hide) hide();
  if (!paste) return;
  if (to) pasteDesk().activate(*to);
  pasteWhenReady(to, 0);
}

// Calls itself through a timer until the target is in front. With no target there is nothing to
// wait for, and the key goes to whichever window is in front.
void Clip::pasteWhenReady(std::optional<PasteWindow> to, int tries) {
  PasteDesk& desk = pasteDesk();
  const std::optional<PasteWindow> front = desk.front();
  if (!to || (front && front->sameProgram(*to))) {
    // Gives the window another 120 ms after it comes to the front before the key is pressed. With
    // this as the context, the call is dropped if the controller is destroyed first.
    QTimer::singleShot(120, this, [this, to, tries] {
      PasteDesk& desk = pasteDesk();
      if (!desk.canPress()) {
        flash(QStringLiteral("Nork потрібен дозвіл «Доступність» — відкриваю параметри"), 4);
        log(QStringLiteral("вставка: немає дозволу Доступність"));
        return;
      }
      // The program's own paste key: terminals take Ctrl+Shift+V, some none.
      const std::optional<PasteWindow> into = to ? to : desk.front();
      const PasteKey key = pasteKeyFor(into ? into->bundle : QString());
      if (key == PasteKey::none) {
        flash(pasteByHandText(key), 2.5);
        log(QStringLiteral("вставка скасована: у цій програмі немає клавіші вставки, ціль=") + into->bundle);
        return;
      }
      // The key is pressed on a pool thread so that the panel does not wait for it. The front
      // window is read again right afterwards, and the log line shows it beside the target.
      const auto pressed = asyncRun([&desk, key] {
        pressPasteKey(desk, key);
        return desk.front();
      });
      onResultReady(pressed, this, [this, to, tries, key](const std::optional<PasteWindow>& front) {
        const auto name = [](const std::optional<PasteWindow>& w) {
          return w && !w->bundle.isEmpty() ? w->bundle : QStringLiteral("-");
        };
        log(QStringLiteral("вставка: доступність=true ціль=%1 попереду=%2 спроб=%3 клавіша=%4")
                .arg(name(to), name(front))
                .arg(tries)
                .arg(pasteKeyLabel(key)));
      });
    });
    return;
  }
  // Try 0 runs at once and each later one 50 ms after the last, so try 16 comes after about 800
  // ms. The target is certain to be set here, since the branch above takes the case without one.
  // The entry stays on the clipboard, and the toast leaves the paste to the user.
  if (tries >= lastTry) {
    flash(pasteByHandText(pasteKeyFor(to->bundle)), 2.5);
    log(QStringLiteral("вставка скасована: ціль не попереду, спроб=") + QString::number(tries));
    return;
  }
  QTimer::singleShot(50, this, [this, to, tries] { pasteWhenReady(to, tries + 1); });
}

// Adds one line with the UTC time in front. A failed write is passed to ignoreFailure(), so it
// does not stop the paste.
void Clip::log(const QString& text) const {
  const QString line =
      QDateTime::currentDateTimeUtc().toString(Qt::ISODate) + QLatin1Char(' ') + text + QLatin1Char('\n');
  ignoreFailure(appendLogLine(dir_ + QStringLiteral("/paste.log"), line, logLimit), lcClip, "paste.log");
}

}  // namespace nork
