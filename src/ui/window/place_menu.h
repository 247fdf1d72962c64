#pragma once

// The menus that file one meeting into the library's organisation. Each fills
// a QMenu with the library and the meeting's placement as they are now (the
// owner fills it anew each time it opens); every choice changes the library
// at once and saves it. An entry that can be on or off starts with "✓ " when
// it is on.

#include <QStringList>
#include <functional>

#include "core/meeting_id.h"

class QMenu;

namespace nork {

class Model;

// The other meetings that may be given to the AI as context, newest stem
// first, at most 40: file paths in the order offered.
QStringList linkCandidates(const QStringList& items, const TranscriptPath& t);

// A text as a menu entry's title: "&" shown as itself, never as a mnemonic.
QString menuTitle(const QString& text);

// Other meetings as context of `t`.
void fillLinkItems(QMenu& menu, Model& m, const TranscriptPath& t);
// The folders, "Прибрати з усіх папок" while the meeting is in any, and "Нова папка…".
void fillFolderItems(QMenu& menu, Model& m, const TranscriptPath& t);
// The tags and "Новий тег…", which runs `adding` (the owner opens the new-tag form).
void fillTagItems(QMenu& menu, Model& m, const TranscriptPath& t, std::function<void()> adding);
// The "Папки" and "Теги" submenus of a meeting row of the sidebar.
void fillPlaceMenu(QMenu& menu, Model& m, const TranscriptPath& t);

}  // namespace nork
