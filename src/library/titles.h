#pragma once

// Meeting titles: fitting a title to the limit, titles.json and
// full-titles.json, and the file name of a meeting's PDF report.

#include <QByteArray>
#include <QMap>
#include <QString>

namespace nork {

// At most `limit` user-perceived characters: the words that fit, in order, a
// word too long skipped; the title's first `limit` characters when none fits.
QString fitTitle(const QString& title, int limit);
// With the program's title limit.
QString fitTitle(const QString& title);

// titles.json and full-titles.json: transcript file name to text, compact.
QByteArray encodeTitles(const QMap<QString, QString>& titles);

// "<kind> <d.M> <name>", cut to 120 characters, then ".pdf". Characters that
// cannot stand in a file name become blanks.
QString pdfFileName(const QString& stem, const QString& name, const QString& kind);

}  // namespace nork
