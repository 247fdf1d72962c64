#pragma once

// The shell script that puts a downloaded build in place of the installed one
// once this process has ended, and starts the program again.

#include <QString>

namespace nork {

// `text` as one word for a POSIX shell: in single quotes, each single quote
// inside written as '\''.
QString shellQuoted(const QString& text);

// Where the installed program's files live: the install prefix for a program
// in a "bin" folder (<prefix>/bin/nork), else the program's own folder.
QString installedRoot(const QString& program);

struct UpdateScriptPlan {
  qint64 pid = 0;   // the running program, waited for
  QString program;  // the installed program, started again at the end
  QString root;     // installedRoot(program)
  QString package;  // the verified archive: a top folder "nork" laid out as root
  QString work;     // a private folder for unpacking and the backup
};

// The script, lines joined by a line feed, none after the last. It waits for
// the process to end, unpacks the archive and, when it holds the program at
// its place, backs up the files it will replace and copies the new ones over;
// a failed copy puts the backup back. Whatever happened, the archive goes and
// the program at `program` starts.
QString updateScript(const UpdateScriptPlan& plan);

}  // namespace nork
