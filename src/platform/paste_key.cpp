#include "platform/paste_key.h"

#include <QStringList>

#include "platform/paste_desk.h"

namespace nork {

PasteKey pasteKeyFor(const QString& windowClass) {
  static const QStringList shifted{"gnome-terminal",
                                   "gnome-terminal-server",
                                   "konsole",
                                   "xfce4-terminal",
                                   "terminator",
                                   "tilix",
                                   "alacritty",
                                   "kitty",
                                   "qterminal",
                                   "lxterminal",
                                   "mate-terminal",
                                   "org.wezfurlong.wezterm",
                                   "terminology",
                                   "st-256color",
                                   "sakura",
                                   "guake",
                                   "tilda",
                                   "deepin-terminal",
                                   "kgx",
                                   "ptyxis"};
  // They take neither Ctrl+V nor Ctrl+Shift+V.
  static const QStringList keyless{"xterm", "uxterm", "urxvt", "rxvt", "urxvt-unicode", "rxvt-unicode"};
  if (shifted.contains(windowClass, Qt::CaseInsensitive)) return PasteKey::ctrlShiftV;
  if (keyless.contains(windowClass, Qt::CaseInsensitive)) return PasteKey::none;
  return PasteKey::ctrlV;
}

QString pasteKeyLabel(PasteKey key) {
  switch (key) {
    case PasteKey::ctrlV:
      return QStringLiteral("Ctrl+V");
    case PasteKey::ctrlShiftV:
      return QStringLiteral("Ctrl+Shift+V");
    case PasteKey::none:
      break;
  }
  return QStringLiteral("-");
}

void pressPasteKey(PasteDesk& desk, PasteKey key) {
  if (key == PasteKey::ctrlV)
    desk.pressPaste();
  else if (key == PasteKey::ctrlShiftV)
    desk.pressTerminalPaste();
}

}  // namespace nork
