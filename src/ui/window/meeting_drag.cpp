#include "ui/window/meeting_drag.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMimeData>

namespace nork {

QMimeData* meetingDragData(const QList<TranscriptName>& names) {
  auto* data = new QMimeData;
  data->setText(names.join(QLatin1Char('\n')));
  data->setData(QString::fromLatin1(meetingNamesMime),
                QJsonDocument(QJsonArray::fromStringList(names)).toJson(QJsonDocument::Compact));
  return data;
}

QList<TranscriptName> droppedMeetings(const QMimeData* data) {
  QList<TranscriptName> out;
  if (!data) return out;
  const auto own = QString::fromLatin1(meetingNamesMime);
  if (data->hasFormat(own)) {
    // A file name may hold a line break, so the own format keeps the names apart exactly.
    for (const auto& v : QJsonDocument::fromJson(data->data(own)).array())
      if (v.isString() && !v.toString().isEmpty()) out.append(v.toString());
    return out;
  }
  if (!data->hasText()) return out;
  for (const QString& line : data->text().split(QLatin1Char('\n'))) {
    const QString name = line.endsWith(QLatin1Char('\r')) ? line.chopped(1) : line;
    if (!name.trimmed().isEmpty()) out.append(name);
  }
  return out;
}

bool mayCarryMeetings(const QMimeData* data) {
  if (!data) return false;
  if (data->hasFormat(QString::fromLatin1(meetingNamesMime))) return true;
  // Dragged files pass on to the window, which imports them.
  return data->hasText() && !data->hasUrls();
}

}  // namespace nork
