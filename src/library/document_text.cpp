#include "library/document_text.h"

#include <iconv.h>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <cerrno>

#include "core/constants.h"
#include "core/stored_files.h"
#include "library/import_names.h"
#include "platform/pdf_text.h"
#include "platform/word_text.h"

namespace nork {

namespace {

std::optional<QString> strictly(QStringDecoder::Encoding encoding, const QByteArray& bytes) {
  QStringDecoder decode(encoding, QStringDecoder::Flag::Stateless);
  QString text = decode(bytes);
  if (decode.hasError()) return std::nullopt;
  return text;
}

// Qt has no Windows-1251 codec of its own; glibc's iconv has.
std::optional<QString> fromWindows1251(const QByteArray& bytes) {
  const iconv_t cd = ::iconv_open("UTF-8", "WINDOWS-1251");
  if (cd == iconv_t(-1)) return std::nullopt;
  // Every byte becomes at most three bytes of UTF-8.
  QByteArray out(bytes.size() * 3, Qt::Uninitialized);
  char* in = const_cast<char*>(bytes.constData());
  size_t inLeft = size_t(bytes.size());
  char* to = out.data();
  size_t outLeft = size_t(out.size());
  const size_t done = ::iconv(cd, &in, &inLeft, &to, &outLeft);
  ::iconv_close(cd);
  if (done == size_t(-1) || inLeft != 0) return std::nullopt;
  out.truncate(out.size() - qsizetype(outLeft));
  return QString::fromUtf8(out);
}

}  // namespace

std::optional<QString> decodeText(const QByteArray& bytes) {
  if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
    // The decoder reads the mark, takes the byte order from it and drops it;
    // it lets a last odd byte pass, so that is checked here.
    if (bytes.size() % 2 != 0) return std::nullopt;
    return strictly(QStringDecoder::Utf16, bytes);
  }
  if (std::optional<QString> text = strictly(QStringDecoder::Utf8, bytes)) {
    if (text->startsWith(QChar(0xFEFF))) text->remove(0, 1);
    return text;
  }
  return fromWindows1251(bytes);
}

std::optional<QString> documentText(const QString& path) {
  const QString ext = importExtension(QFileInfo(path).fileName()).toLower();
  if (ext == QLatin1String("pdf")) return pdfText(path);
  if (wordExts.contains(ext)) return wordText(path);
  const std::optional<QByteArray> bytes = readBytes(path);
  if (!bytes) return std::nullopt;
  return decodeText(*bytes);
}

}  // namespace nork
