/*
 * Turns a key press in the clipboard panel into changes of the controller's state; true means the
 * key is used up and the panel's event filter stops it, false lets it travel on. The modes are
 * tried in a fixed order: naming a folder or tag, closing a preview, the keys shared by browsing
 * and search, the Ctrl shortcuts, and last the plain keys, which count only outside search.
 * Letter, bracket and digit shortcuts go by key position, named keys such as Escape by Qt's code.
 */
#include "ui/clipboard/clip_panel_keys.h"

#include <QKeyEvent>
#include <algorithm>
#include <optional>

#include "clipboard/clip.h"
#include "platform/key_positions.h"

namespace nork {

namespace {

// Stored key positions (virtual key codes) of the shortcuts held with Ctrl;
// by position, so they work under any layout.
constexpr quint32 kF = 3, kT = 17, kP = 35, kClose = 30, kOpen = 33;
// The index is the digit less one, so the order matters: 23 at index 4 is the 5, and 22 after it
// is the 6.
constexpr quint32 kDigits[] = {18, 19, 20, 21, 23, 22, 26, 28, 25};  // 1 … 9

struct PositionKey {
  quint32 code;
  int qtKey;
};
// Without an X keycode (another platform, a synthetic event) the key's Qt
// code names the position.
constexpr PositionKey kPositions[] = {
    {kF, Qt::Key_F},
    {kT, Qt::Key_T},
    {kP, Qt::Key_P},
    {kClose, Qt::Key_BracketRight},
    {kOpen, Qt::Key_BracketLeft},
    {18, Qt::Key_1},
    {19, Qt::Key_2},
    {20, Qt::Key_3},
    {21, Qt::Key_4},
    {23, Qt::Key_5},
    {22, Qt::Key_6},
    {26, Qt::Key_7},
    {28, Qt::Key_8},
    {25, Qt::Key_9},
    {29, Qt::Key_0},
};

std::optional<quint32> position(const QKeyEvent& event) {
  if (event.nativeScanCode() != 0) return codeForNativeKey(event.nativeScanCode());
  for (const PositionKey& k : kPositions)
    if (k.qtKey == event.key()) return k.code;
  return std::nullopt;
}

// 1 to 9 for the digit keys of the top row; none for any other key.
std::optional<int> digit(const QKeyEvent& event) {
  const std::optional<quint32> at = position(event);
  if (!at) return std::nullopt;
  const auto found = std::find(std::begin(kDigits), std::end(kDigits), *at);
  if (found == std::end(kDigits)) return std::nullopt;
  return int(found - std::begin(kDigits)) + 1;
}

// One typed character that may start a search: a letter, a mark, a digit or
// punctuation.
bool startsSearch(const QString& text) {
  // Counted in code points, so a letter that takes two QChars still is one character; a key press
  // without text fails here.
  const QList<uint> scalars = text.toUcs4();
  if (scalars.size() != 1) return false;
  const uint c = scalars.first();
  return QChar::isLetterOrNumber(c) || QChar::isMark(c) || QChar::isPunct(c);
}

}  // namespace

void clipStep(Clip& c, int n) {
  const QList<ClipFilter> spaces = c.spaces();
  const qsizetype at = spaces.indexOf(c.filter());
  if (at < 0) {
    c.filter.set({});
    return;
  }
  const qsizetype count = spaces.size();
  // C++ keeps the sign of a remainder, so the count is added before the second one: with 4 spaces,
  // a step back from 0 gives -1, then 3. The count can't be zero, as the filter was found in the
  // list.
  c.filter.set(spaces[((at + n) % count + count) % count]);
  c.kinds.set({});
  c.app.set(std::nullopt);
}

bool clipPanelKey(Clip& c, const QKeyEvent& event) {
  const int key = event.key();
  if (c.adding()) {
    if (key != Qt::Key_Escape) return false;
    c.adding.set(std::nullopt);
    c.newName.set({});
    c.assignTo.reset();
    return true;
  }

  const Qt::KeyboardModifiers mods = event.modifiers();
  const bool command = mods & Qt::ControlModifier;
  const QList<ClipItem> list = c.visible();
  const int count = int(list.size());
  const std::optional<ClipItem> current =
      c.sel() >= 0 && c.sel() < count ? std::optional<ClipItem>(list[c.sel()]) : std::nullopt;

  if (c.preview() && (key == Qt::Key_Space || key == Qt::Key_Escape)) {
    c.preview.set(std::nullopt);
    return true;
  }
  const auto followPreview = [&] {
    if (!c.preview()) return;
    c.preview.set(c.sel() < count ? std::optional<ClipItem>(list[c.sel()]) : std::nullopt);
  };

  // Handled before the search test further down, so Return and the arrows act on the cards even
  // while the search field has the keyboard.
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Shift+Return only puts the entry on the clipboard.
      if (current) c.use(*current, !(mods & Qt::ShiftModifier));
      return true;
    case Qt::Key_Escape:
      // One press undoes one layer: the query text, then search mode, then the panel itself.
      if (c.searching() && !c.query().isEmpty())
        c.query.set({});
      else if (c.searching())
        c.searching.set(false);
      else if (c.hide)
        c.hide();
      return true;
    case Qt::Key_Left:
      c.sel.set(std::max(c.sel() - 1, 0));
      followPreview();
      return true;
    case Qt::Key_Right:
      c.sel.set(std::min(c.sel() + 1, std::max(count - 1, 0)));
      followPreview();
      return true;
  }

  if (command) {
    const std::optional<quint32> at = position(event);
    if (at == kF) {
      c.searching.set(true);
      return true;
    }
    if (at == kClose || at == kOpen) {
      clipStep(c, at == kClose ? 1 : -1);
      return true;
    }
    if (at == kP && current) {
      c.pin(current->id);
      return true;
    }
    if (at == kT && current &&
        (current->kind == QStringLiteral("shot") || current->kind == QStringLiteral("image"))) {
      c.recognize(*current);
      return true;
    }
    if (key == Qt::Key_Backspace && current) {
      c.remove(current->id);
      return true;
    }
    // A digit past the end is used up without effect: with 3 entries, Ctrl+5 pastes nothing.
    if (const std::optional<int> n = digit(event)) {
      if (*n <= count) c.use(list[*n - 1], true);
      return true;
    }
    return false;
  }

  if (c.searching()) return false;
  if (key == Qt::Key_Space) {
    c.preview.set(current);
    return true;
  }
  if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
    if (!current) return false;
    c.remove(current->id);
    return true;
  }
  if (startsSearch(event.text())) {
    c.searching.set(true);
    // The character is added by hand because this key press is used up here and never reaches the
    // search field.
    c.query.set(c.query() + event.text());
    c.sel.set(0);
    return true;
  }
  return false;
}

}  // namespace nork
