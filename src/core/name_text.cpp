#include "core/name_text.h"

namespace nork {

namespace {

// Calls `each` with every code point of `text` and the span of code units it
// takes; a lone surrogate stands for itself.
template <typename Each>
void forEachCodePoint(QStringView text, Each each) {
  for (qsizetype i = 0; i < text.size();) {
    const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
    const char32_t c = pair ? QChar::surrogateToUcs4(text[i], text[i + 1]) : text[i].unicode();
    const qsizetype units = pair ? 2 : 1;
    each(c, text.mid(i, units));
    i += units;
  }
}

}  // namespace

bool isHiddenCharacter(char32_t c) {
  const QChar::Category category = QChar::category(c);
  return category == QChar::Other_Control || category == QChar::Other_Format;
}

bool hasHiddenCharacter(QStringView text) {
  bool found = false;
  forEachCodePoint(text, [&](char32_t c, QStringView) { found = found || isHiddenCharacter(c); });
  return found;
}

QString blankForFileName(const QString& text, QStringView also) {
  QString out;
  out.reserve(text.size());
  forEachCodePoint(text, [&](char32_t c, QStringView units) {
    // A lone surrogate has no UTF-8 form: no file name can hold it.
    const bool blank = isHiddenCharacter(c) || QChar::isSurrogate(c) || c == u'/' ||
                       c == QChar::ReplacementCharacter || (c < 0x10000 && also.contains(QChar(char16_t(c))));
    if (blank)
      out += QLatin1Char(' ');
    else
      out += units;
  });
  return out;
}

QString withoutHidden(const QString& text) {
  QString out;
  out.reserve(text.size());
  forEachCodePoint(text, [&](char32_t c, QStringView units) {
    if (!isHiddenCharacter(c)) out += units;
  });
  return out;
}

bool isPlainFileName(const QString& name) {
  if (name.isEmpty() || name == QLatin1String(".") || name.contains(QLatin1String("..")) ||
      name.contains(QLatin1Char('/')) || name.toUtf8().size() > 255)
    return false;
  return !hasHiddenCharacter(name);
}

}  // namespace nork
