/*
 * Maps each report section to its Ukrainian title and back. The reverse lookup walks the ordered
 * list and compares against the same title function, so the two directions cannot drift apart.
 */
#include "pdf/pdf_section.h"

namespace nork {

const QList<PdfSection>& allPdfSections() {
  static const QList<PdfSection> all = {PdfSection::Short, PdfSection::Long,  PdfSection::Problems,
                                        PdfSection::Tasks, PdfSection::Notes, PdfSection::Transcript};
  return all;
}

QString pdfSectionTitle(PdfSection section) {
  // There is no default label, so a compiler can warn when a new section has no title here.
  switch (section) {
    case PdfSection::Short:
      return QStringLiteral("Короткий опис");
    case PdfSection::Long:
      return QStringLiteral("Довгий опис");
    case PdfSection::Problems:
      return QStringLiteral("Проблеми");
    case PdfSection::Tasks:
      return QStringLiteral("Задачі й важливе");
    case PdfSection::Notes:
      return QStringLiteral("Примітки");
    case PdfSection::Transcript:
      return QStringLiteral("Транскрибація");
  }
  return {};
}

std::optional<PdfSection> pdfSectionFrom(const QString& title) {
  // A section missing from allPdfSections() would not be found, even with a title.
  for (PdfSection section : allPdfSections())
    if (pdfSectionTitle(section) == title) return section;
  return std::nullopt;
}

}  // namespace nork
