/*
 * Gathers a meeting's name, kind and participants from the model into the report header, then
 * gives startPdf a callback that builds the HTML around it and the caller's completion callback;
 * the test export takes the same path.
 */
#include "model/model_pdf.h"

#include "model/model.h"

namespace nork {

ReportHead reportHead(const Model& m, const TranscriptPath& txt) {
  return {m.name(txt), m.meetKind(txt), m.participants(txt)};
}

void makePdf(const Model& m, const TranscriptPath& txt, const QList<PdfSection>& sections,
             const QString& dest, PdfMaker::OnDone done) {
  const ReportHead head = reportHead(m, txt);
  startPdf(
      dest, [&](const QString& fileName) { return pdfHtml(head, txt, sections, fileName); }, std::move(done));
}

void pdfTest(const Model& m, const QString& out) {
  for (const TranscriptPath& txt : m.items()) {
    if (!fileNameOf(txt).contains(QStringLiteral("120335"))) continue;
    makePdf(m, txt, {PdfSection::Short, PdfSection::Problems, PdfSection::Tasks}, out, [](bool) {});
    return;
  }
}

}  // namespace nork
