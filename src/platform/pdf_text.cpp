#include "platform/pdf_text.h"

#include <QFile>
#include <memory>
#include <mutex>

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-page.h>

namespace nork {

namespace {

// Damaged files are reported through the result; poppler's own complaints
// would only fill the terminal.
void quietPoppler() {
  static std::once_flag once;
  std::call_once(once, [] { poppler::set_debug_error_function([](const std::string&, void*) {}, nullptr); });
}

QString fromUstring(const poppler::ustring& text) {
  const poppler::byte_array utf8 = text.to_utf8();
  return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

}  // namespace

std::optional<QString> pdfText(const QString& path) {
  quietPoppler();
  const QByteArray file = QFile::encodeName(path);
  const std::unique_ptr<poppler::document> doc(
      poppler::document::load_from_file(std::string(file.constData(), size_t(file.size()))));
  if (!doc || doc->is_locked()) return std::nullopt;

  QString text;
  const int pages = doc->pages();
  for (int i = 0; i < pages; ++i) {
    const std::unique_ptr<poppler::page> page(doc->create_page(i));
    if (i > 0) text += QStringLiteral("\n\n");
    if (!page) continue;
    // Each page's text ends in a line end and a form feed; the page break is
    // the blank line between pages.
    QString part = fromUstring(page->text(poppler::rectf(), poppler::page::non_raw_non_physical_layout));
    while (!part.isEmpty() && (part.back() == QChar(0x0C) || part.back() == QLatin1Char('\n') ||
                               part.back() == QLatin1Char('\r')))
      part.chop(1);
    text += part;
  }
  text.replace(QChar(0x0C), QStringLiteral("\n\n"));
  if (text.trimmed().isEmpty()) return std::nullopt;
  return text;
}

}  // namespace nork
