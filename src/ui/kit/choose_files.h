#pragma once

// The open panel for files: several may be chosen, folders cannot, no type
// filter. Logic asks through here so tests can answer instead.

#include <QString>
#include <QStringList>
#include <functional>

namespace nork {

// The chosen files' absolute paths, in the panel's order; empty when the
// person cancelled. `prompt` labels the accepting button. Main thread only.
QStringList chooseFiles(const QString& prompt);

// Replaces the panel (tests answer from a script); an empty function brings the
// panel back. Returns the chooser it replaced.
using FileChooser = std::function<QStringList(const QString& prompt)>;
FileChooser setFileChooser(FileChooser chooser);

}  // namespace nork
