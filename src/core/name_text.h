#pragma once

// Text from outside (a hub's title or key, a file's name, another program's
// window title or class) on its way into a file name.

#include <QString>
#include <QStringView>

namespace nork {

// Control characters (Unicode Cc: NUL, line breaks, tabs) and format
// characters (Cf: U+200B, the bidi marks U+202A–U+202E and U+2066–U+2069,
// U+FEFF): unseen in a name, or turning what follows them around on screen.
bool isHiddenCharacter(char32_t c);

// True when `text` holds a hidden character anywhere.
bool hasHiddenCharacter(QStringView text);

// `text` ready to be part of one file name: every hidden character, every
// "/", every U+FFFD (bytes that were not UTF-8) and every character of `also`
// becomes one blank.
QString blankForFileName(const QString& text, QStringView also = {});

// `text` with every hidden character taken out.
QString withoutHidden(const QString& text);

// True when `name`, handed to us by another program, may stand for one file
// name: not empty, no '/', not "." and no "..", no hidden character, at most
// a file name's 255 bytes.
bool isPlainFileName(const QString& name);

}  // namespace nork
