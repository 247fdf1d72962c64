#pragma once

// The text of word-processor documents (doc, docx, odt, rtf), through
// LibreOffice run headless as a converter.

#include <QString>
#include <optional>

namespace nork {

// The document's plain text, or none when the converter is missing, fails,
// runs past `timeoutMs` or gives text that is not UTF-8. Each run has its own
// private work folder and LibreOffice profile, so runs may overlap. Blocking;
// never call it on the main thread. The limit only stops a converter that
// hangs: a first start with a fresh profile on a busy two-core machine alone
// can take two minutes.
std::optional<QString> wordText(const QString& path, int timeoutMs = 300'000);

// The converter program: "soffice" from PATH unless set. Tests point it at a
// stand-in; an empty value brings the default back.
void setWordConverter(const QString& program);

}  // namespace nork
