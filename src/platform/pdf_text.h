#pragma once

// The text layer of a PDF file, through poppler.

#include <QString>
#include <optional>

namespace nork {

// The text of every page in reading order, pages parted by a blank line and
// every form feed inside a page turned into one. None when the file does not
// open as a PDF, is locked, or holds no text at all (a scan). Blocking.
std::optional<QString> pdfText(const QString& path);

}  // namespace nork
