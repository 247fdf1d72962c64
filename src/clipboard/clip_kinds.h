#pragma once

// What kind of thing a copy is: the fifteen kinds, the tests that tell them
// apart, and the small labels the cards show. Counts are of what a person
// sees as one character, and "\r\n" is one such character, so lines split at
// a lone line feed only.

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace nork {

struct ClipKindInfo {
  QString id;
  QString title;
  QString icon;  // the symbol name, mapped to a theme icon by the views
};

// In the order the panel and the settings list them.
const QList<ClipKindInfo>& clipKinds();
// The kinds that come from pictures and files.
const QSet<QString>& clipMediaKinds();
// First words of a command line, with exact case.
const QSet<QString>& clipShellCmds();

QString clipKind(const QString& text);
QString clipFileKind(const QStringList& paths);
bool clipIsTerminal(const QString& text);
bool clipIsRequisite(const QString& text);

// The colour a hexadecimal colour literal names; none for anything else.
std::optional<QColor> clipColor(const QString& text);
// How long ago, as the cards say it.
QString clipAgo(const QDateTime& when, const QDateTime& now = QDateTime::currentDateTime());

}  // namespace nork
