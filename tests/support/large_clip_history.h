#pragma once

// A clipboard history file far larger than any test would build in memory,
// written entry by entry, and the process's resident memory to weigh its load.

#include <QFile>
#include <QString>

#include "clipboard/clip_records.h"

namespace nork::test {

// Writes `entries` entries of `chars` characters each (Ukrainian text with
// spaces and punctuation), newest first, as the store writes them; returns
// the file's size, or -1.
inline qint64 writeLargeClipHistory(const QString& path, int entries, int chars) {
  const QString phrase = QStringLiteral("Нотатки з наради — рядок 12, стовпчик 7; ");
  QString text;
  text.reserve(chars);
  while (text.size() < chars) text.append(phrase);
  text.truncate(chars);
  QFile out(path);
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return -1;
  const QDateTime now = QDateTime::currentDateTimeUtc();
  out.write(R"({"folders":[],"items":[)");
  for (int i = 0; i < entries; ++i) {
    ClipItem item;
    item.id = QStringLiteral("ENTRY-%1").arg(i, 5, 10, QLatin1Char('0'));
    item.text = QString::number(i) + text.left(chars - 6);
    item.app = QStringLiteral("Нотатки");
    item.at = now.addSecs(-i);
    if (i) out.write(",");
    out.write(encodeClipItem(item));
  }
  out.write(R"(],"tags":[]})");
  return out.error() == QFile::NoError && out.flush() ? out.size() : -1;
}

// The resident memory now and its peak since the last resetPeakMemory, in bytes.
inline qint64 residentMemory(const char* field = "VmRSS:") {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly | QIODevice::Text)) return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith(field))
      return line.mid(qstrlen(field)).trimmed().split(' ').first().toLongLong() << 10;
  return -1;
}
inline qint64 peakMemory() {
  return residentMemory("VmHWM:");
}
// The peak starts again from what is resident now.
inline bool resetPeakMemory() {
  QFile clear(QStringLiteral("/proc/self/clear_refs"));
  return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

}  // namespace nork::test
