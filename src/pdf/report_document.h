#pragma once

// The whole printable report of one meeting as one HTML text: the style
// sheet, the header, the stamp line, four tiles and the chosen sections.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include "core/meeting_id.h"
#include "pdf/pdf_section.h"

namespace nork {

// What the shared state knows of the meeting that its files do not say.
struct ReportHead {
  QString name;              // the display name
  QString kind;              // the meeting's kind name
  QStringList participants;  // the owner first
};

// The report's only styling, 28 lines.
const QString& reportCss();

// `sections` in printing order; `fileName` opens the stamp line; `now` is the
// stamp's time and its day the one deadlines are judged against.
QString pdfHtml(const ReportHead& head, const TranscriptPath& txt, const QList<PdfSection>& sections,
                const QString& fileName, const QDateTime& now = QDateTime::currentDateTime());

}  // namespace nork
