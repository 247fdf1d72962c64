#pragma once

// The meeting report as the shared state sees it: the header it knows, and
// the print of the report into a file.

#include <QList>
#include <QString>

#include "core/meeting_id.h"
#include "pdf/pdf_maker.h"
#include "pdf/pdf_section.h"
#include "pdf/report_document.h"

namespace nork {

class Model;

ReportHead reportHead(const Model& m, const TranscriptPath& txt);

// Removes any file at `dest`, builds the report of `sections` and prints it
// there; `done` tells whether a PDF was written.
void makePdf(const Model& m, const TranscriptPath& txt, const QList<PdfSection>& sections,
             const QString& dest, PdfMaker::OnDone done);

// The developer's export: the first listed meeting whose transcript file name
// holds "120335", with its short description, problems and tasks, to `out`.
// Nothing happens without such a meeting; the outcome is not reported.
void pdfTest(const Model& m, const QString& out);

}  // namespace nork
