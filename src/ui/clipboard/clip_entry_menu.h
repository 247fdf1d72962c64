#pragma once

// The menu of one clipboard card: paste, copy, preview, text recognition,
// pin, the entry's folders and tags with their creation, delete. Built from
// the entry and the store as they are when it opens; every item acts through
// the controller.

class QMenu;
class QWidget;

namespace nork {

class Clip;
struct ClipItem;

// A new menu owned by `parent`; the caller shows it and deletes it after.
QMenu* clipEntryMenu(Clip& clip, const ClipItem& item, QWidget* parent);

}  // namespace nork
