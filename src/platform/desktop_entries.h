#pragma once

// The installed applications' desktop entries, for what the user calls a
// program: a window's class ("telegram-desktop") leads to its entry by the
// entry's file name or its StartupWMClass, and so to its name and icon.

#include <QString>
#include <QStringList>
#include <optional>

namespace nork {

struct DesktopEntry {
  QString path;
  QString name;  // in Ukrainian where the entry has it
  QString icon;
};

// The first entry whose desktop id or StartupWMClass equals one of `ids`,
// ignoring case; the user's entries before the system's. Safe on any thread;
// the folders are read once and again only when they are other folders.
std::optional<DesktopEntry> desktopEntryFor(const QStringList& ids);

}  // namespace nork
