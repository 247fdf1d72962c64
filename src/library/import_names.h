#pragma once

// Names an imported file takes in the library: the meeting's stem and the base
// name of its audio, both built from the file's modification time and a
// cleaned file name.

#include <QDateTime>
#include <QSet>
#include <QString>

namespace nork {

// The file name's last extension as written ("" when there is none; a name
// that only begins with a dot has none).
QString importExtension(const QString& fileName);

// The cleaned display name of the file: its name without the extension in
// canonical composition, with "/", ":" and line feeds turned into blanks and
// " — " into " - ", blanks trimmed, at most 80 characters;
// "Завантажений файл" when nothing is left.
QString importName(const QString& path);

// The source's modification time, or now when it has none.
QDateTime importDate(const QString& path);

struct ImportStems {
  QString stem;  // "yyyy-MM-dd HH-mm — name": the coming transcript
  QString base;  // "yyyyMMdd HHmmss — name": the audio file without extension

  bool operator==(const ImportStems&) const = default;
};

// Stems and audio bases that imports still running hold, before any file of
// theirs lies in place.
struct ImportClaims {
  QSet<QString> stems;
  QSet<QString> bases;
};

// The stem and base for the file, with " 2", " 3", … after the name until no
// transcript has the stem, no audio file in any of the audio extensions has
// the base, and no claim holds either.
ImportStems importStems(const QString& path, const ImportClaims& claimed = {});

}  // namespace nork
