#pragma once

// Plain text out of the documents a person imports: PDF, word-processor and
// text files.

#include <QByteArray>
#include <QString>
#include <optional>

namespace nork {

// The text of the document by its lower-cased extension: "pdf" through the
// PDF reader, a word-processor extension through the converter, anything else
// read as a text file. None when it cannot be read. Blocking; off the main
// thread only.
std::optional<QString> documentText(const QString& path);

// The bytes of a text file as text: UTF-16 when they begin with a byte-order
// mark (FF FE or FE FF), else UTF-8 (a UTF-8 mark is dropped), else
// Windows-1251. None when the chosen decoding fails.
std::optional<QString> decodeText(const QByteArray& bytes);

}  // namespace nork
