// Outside text on its way into a file name: control and format characters
// (U+202E turns a name around on screen, U+200B hides in it) are blanked like
// "/", wherever in the plane they lie, and a name another program hands us
// counts as one file name only without them.
#include <gtest/gtest.h>

#include "core/name_text.h"

namespace nork {
namespace {

const QString kTag = QString::fromUcs4(U"\U000E0041");  // a language tag: Cf outside the first plane
const QString kThumb = QString::fromUtf8("👍");          // So outside the first plane: kept

TEST(NameText, ControlAndFormatCharactersBecomeBlanks) {
  const struct {
    const char* what;
    QString text;
    QString blanked;
    QString without;
  } cases[] = {
      {"plain Cyrillic and an em dash", "Нарада — бюджет", "Нарада — бюджет", "Нарада — бюджет"},
      {"right-to-left override", "звіт\u202Efdp.exe", "звіт fdp.exe", "звітfdp.exe"},
      {"zero-width space", "Нара\u200Bда", "Нара да", "Нарада"},
      {"isolates", "\u2066а\u2067б\u2068в\u2069", " а б в ", "абв"},
      {"byte-order mark", QChar(0xFEFF) + QString("План"), " План", "План"},
      {"soft hyphen", "Пла\u00ADн", "Пла н", "План"},
      {"control characters", QString("а\nб\tв") + QChar(0) + "г\u0085", "а б в г ", "абвг"},
      {"a slash", "а/б", "а б", "а/б"},
      {"a format character outside the first plane is one blank", "а" + kTag + "б", "а б", "аб"},
      {"other characters outside the first plane stay", kThumb + "а", kThumb + "а", kThumb + "а"},
      {"a lone surrogate is no character", QString("а") + QChar(0xD800) + "б", "а б",
       QString("а") + QChar(0xD800) + "б"},
      {"U+FFFD, the mark of bytes that were not UTF-8", "а\uFFFDб", "а б", "а\uFFFDб"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(blankForFileName(c.text), c.blanked);
    EXPECT_EQ(withoutHidden(c.text), c.without);
    EXPECT_EQ(hasHiddenCharacter(c.text), c.without != c.text);
  }
  EXPECT_EQ(blankForFileName("а:б*в", u":*"), "а б в");
}

TEST(NameText, APlainFileNameHasNoHiddenCharacterAndFitsTheFileSystem) {
  const struct {
    QString name;
    bool plain;
  } cases[] = {
      {"org.gnome.TextEditor", true},
      {"нотатки", true},
      {QString(255, u'a'), true},
      {QString(256, u'a'), false},
      {QString(127, u'ж') + "a", true},  // 255 bytes
      {QString(128, u'ж'), false},       // 256 bytes
      {"", false},
      {".", false},
      {"..", false},
      {"a/b", false},
      {QString("a") + QChar(0), false},
      {"fire\u202Efox", false},
      {"fire\u200Bfox", false},
      {"firefox" + kTag, false},
      {"firefox" + kThumb, true},
  };
  for (const auto& c : cases) EXPECT_EQ(isPlainFileName(c.name), c.plain) << c.name.left(40).toStdString();
}

}  // namespace
}  // namespace nork
