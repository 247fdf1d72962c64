#pragma once

// The file chooser: a modal dialog that picks one or more existing files.
// Tests answer it from a script.

#include <QList>
#include <QString>
#include <QUrl>
#include <functional>

namespace nork {

// The chosen files in the dialog's order; empty when the person cancelled.
// `message` heads the dialog and `prompt` is its accept button. Main thread
// only; returns when closed.
QList<QUrl> openFiles(const QString& message, const QString& prompt);

using OpenPanel = std::function<QList<QUrl>(const QString& message, const QString& prompt)>;

// Replaces the dialog (tests answer from a script); an empty panel brings the
// dialog back. Returns the panel it replaced.
OpenPanel setOpenPanel(OpenPanel panel);

// The real dialog: several files, no folders, no type filter.
QList<QUrl> runOpenPanel(const QString& message, const QString& prompt);

}  // namespace nork
