#pragma once

// The six sections a meeting report can hold, in their fixed order.

#include <QList>
#include <QString>
#include <optional>

namespace nork {

enum class PdfSection { Short, Long, Problems, Tasks, Notes, Transcript };

// Every section in the fixed order.
const QList<PdfSection>& allPdfSections();

// The section's title, which also names it: "Короткий опис", "Довгий опис",
// "Проблеми", "Задачі й важливе", "Примітки", "Транскрибація".
QString pdfSectionTitle(PdfSection section);

// Exactly one of the six titles; none for any other text.
std::optional<PdfSection> pdfSectionFrom(const QString& title);

inline size_t qHash(PdfSection section, size_t seed = 0) noexcept {
  return ::qHash(int(section), seed);
}

}  // namespace nork
