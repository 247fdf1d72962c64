// Attachments of meetings and tasks: adding files and links, opening and
// removing them.

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <variant>

#include "core/dialogs.h"
#include "core/file_moves.h"
#include "core/meeting_id.h"
#include "library/attachments.h"
#include "library/meeting_files.h"
#include "model/model.h"

namespace nork {

namespace {

// One item of an attach call, in the caller's order, as it ends.
struct Added {
  std::optional<Attachment> entry;
  QString failure;  // the text for importError when nothing was added
};

// A file of the call: where it comes from and the name its copy got.
struct FileCopy {
  QString source;
  std::optional<QString> name;
};

}  // namespace

QList<Attachment> Model::attachments(const QString& transcript) const {
  return nork::attachments(transcript);
}

void Model::saveAttachments(const QString& transcript, const QList<Attachment>& list) {
  reportSave(nork::saveAttachments(transcript, list));
  tick.set(tick() + 1);
}

QFuture<void> Model::attach(const QString& transcript, const QList<QUrl>& urls,
                            const std::optional<QString>& task) {
  const std::optional<double> at = liveAt(transcript);
  // Links and refused files are settled here; files wait for their copies.
  QList<std::variant<Added, qsizetype>> plan;
  QList<FileCopy> copies;
  for (const QUrl& url : urls) {
    if (url.isLocalFile()) {
      const QString path = url.toLocalFile();
      const QString name = QFileInfo(path).fileName();
      if (isAudioVisual(name)) {
        plan << Added{std::nullopt, audioVisualText(name)};
      } else {
        plan << copies.size();
        copies << FileCopy{path, std::nullopt};
      }
    } else if (auto link = linkAttachment(url, task, at)) {
      plan << Added{link, {}};
    } else {
      plan << Added{std::nullopt, onlyWebLinksText()};
    }
  }

  // Read the index only now: other changes may have landed during the copies.
  auto finish = [this, transcript, task, at, plan](const QList<FileCopy>& done) {
    QList<Attachment> list = nork::attachments(transcript);
    const qsizetype before = list.size();
    QString failure;
    for (const auto& step : plan) {
      Added added;
      if (const auto* settled = std::get_if<Added>(&step)) {
        added = *settled;
      } else {
        const FileCopy& copy = done[std::get<qsizetype>(step)];
        if (copy.name)
          added.entry = Attachment(*copy.name, std::nullopt, task, at);
        else
          added.failure = notAddedText(QFileInfo(copy.source).fileName());
      }
      if (added.entry) list << *added.entry;
      if (!added.failure.isEmpty()) failure = added.failure;
    }
    if (!failure.isEmpty()) importError.set(failure);
    // A call that added nothing leaves the index as it is (a damaged one too).
    if (list.size() == before)
      tick.set(tick() + 1);
    else
      saveAttachments(transcript, list);
  };

  if (copies.isEmpty()) {
    finish({});
    return QtFuture::makeReadyFuture();
  }
  const QString box = attachBox(transcript);
  return QtConcurrent::run([box, copies]() mutable {
           if (!box.isEmpty() && makeFolder(box).ok()) {
             for (FileCopy& copy : copies) copy.name = copyIntoFolder(box, copy.source);
           }
           return copies;
         })
      .then(this, finish);
}

std::optional<double> Model::liveAt(const QString& transcript) const {
  if (!recorder->started() || recorder->stem != stemOf(transcript)) return std::nullopt;
  const Recorder::SecRange shown = recorder->secRange(recorder->view());
  return liveSecond(shown.start, shown.end,
                    shown.end ? 0.0 : recorder->elapsed(QDateTime::currentDateTime()));
}

void Model::chooseAttachments(const QString& transcript, const std::optional<QString>& task) {
  const QList<QUrl> urls = openFiles(QString(), QStringLiteral("Додати"));
  if (urls.isEmpty()) return;
  attach(transcript, urls, task);
}

void Model::addLink(const QString& transcript, const std::optional<QString>& task) {
  const auto text = askName(QStringLiteral("Посилання"), QString());
  if (!text) return;
  const auto url = linkFromText(*text);
  if (!url) return;
  attach(transcript, {*url}, task);
}

void Model::openAttachment(const QString& transcript, const Attachment& attachment, bool live) {
  if (attachment.url) {
    const QUrl url(*attachment.url);
    const QString scheme = url.scheme().toLower();
    if (url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))) openUrl(url);
    return;
  }
  // A name that could lead outside the folder is never opened.
  if (attachmentPath(transcript, attachment).isEmpty()) return;
  QStringList files;
  int index = -1;
  for (const Attachment& other : nork::attachments(transcript)) {
    if (other.url || other.task != attachment.task) continue;
    const QString path = attachmentPath(transcript, other);
    if (path.isEmpty()) continue;
    if (index < 0 && other.id == attachment.id) index = int(files.size());
    files << path;
  }
  viewer.set(Viewer(files, std::max(index, 0), live));
}

void Model::removeAttachment(const QString& transcript, const Attachment& attachment) {
  if (!attachment.url) {
    const QString path = attachmentPath(transcript, attachment);
    if (!path.isEmpty() && entryExists(path)) moveToUserTrash(path);  // a failure is not reported
  }
  QList<Attachment> list = nork::attachments(transcript);
  list.removeIf([&](const Attachment& a) { return a.id == attachment.id; });
  saveAttachments(transcript, list);
}

}  // namespace nork
