/*
 * Keeps the stored key and the live grab of each changeable slot in step, and turns key presses
 * into storable combinations. A slot name leads to its table entry, get() picks the stored key or
 * the default, and registerSlot() grabs that key and remembers the grab. set() ties these
 * together: it writes the store, grabs anew, then runs the listeners. The listeners, the held
 * grabs and the service override are shared by the whole process. In the other direction, from()
 * builds a combination out of a Qt key event, and its caller is left to check it with storable()
 * and isModifierKey().
 */
#include "hotkeys/hotkey_registry.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QPointer>
#include <algorithm>
#include <array>
#include <memory>
#include <utility>
#include <vector>

#include "core/defaults.h"
#include "core/dialogs.h"
#include "core/json_decode.h"
#include "hotkeys/fixed_hotkeys.h"
#include "platform/global_hotkeys.h"
#include "platform/key_positions.h"

namespace nork {

namespace {

// The weak pointer marks the entry dead once its context is destroyed; set() then skips the
// callback and drops the entry.
struct Listener {
  QPointer<QObject> context;
  std::function<void()> fn;
};

std::vector<Listener>& listeners() {
  static std::vector<Listener> all;
  return all;
}

// Labels name the Linux modifiers; the order is that of the stored bits.
constexpr std::array<std::pair<quint32, const char*>, 4> modifierNames{{
    {hotKeyControl, "Ctrl+"},
    {hotKeyOption, "Alt+"},
    {hotKeyShift, "Shift+"},
    {hotKeyCommand, "Super+"},
}};

// Walks the table, not the bits as given, so a combination is spelled one way: Command with Shift
// gives "Shift+Super+". HotKey equality compares labels too, so the spelling matters.
QString modifierLabel(quint32 mods) {
  QString label;
  for (const auto& [bit, name] : modifierNames)
    if (mods & bit) label += QLatin1String(name);
  return label;
}

// The order must match slotNames(): slot() finds a name's index there and reads the same index
// here.
const std::array<HotKeys::Slot, 3>& slots() {
  static const std::array<HotKeys::Slot, 3> table{{
      {shotHotKeyId,
       {19, hotKeyShift | hotKeyCommand, modifierLabel(hotKeyShift | hotKeyCommand) + "2"},
       QStringLiteral("Скрін")},
      {shotClipHotKeyId,
       {50, hotKeyControl, modifierLabel(hotKeyControl) + QChar(0x60)},
       QStringLiteral("Скрін одразу в буфер")},
      {clipHotKeyId,
       {9, hotKeyShift | hotKeyCommand, modifierLabel(hotKeyShift | hotKeyCommand) + "V"},
       QStringLiteral("Буфер Nork")},
  }};
  return table;
}

// Key names of keys whose characters say nothing useful.
const QHash<quint32, QString>& keyNames() {
  // These names win over the event's own text in from(). Space, for one, yields a printable blank,
  // which would leave a label with nothing visible after the last "+".
  static const QHash<quint32, QString> names{
      {122, "F1"},  {120, "F2"},    {99, "F3"},    {118, "F4"},  {96, "F5"},   {97, "F6"},   {98, "F7"},
      {100, "F8"},  {101, "F9"},    {109, "F10"},  {103, "F11"}, {111, "F12"}, {105, "F13"}, {107, "F14"},
      {113, "F15"}, {49, "Пробіл"}, {48, "⇥"},     {36, "↩"},    {51, "⌫"},    {117, "⌦"},   {115, "Home"},
      {119, "End"}, {116, "PgUp"},  {121, "PgDn"}, {123, "←"},   {124, "→"},   {126, "↑"},   {125, "↓"},
  };
  return names;
}

// Grabs of the slots, by slot name, while they are held.
QHash<QString, HotKeyRef>& refs() {
  // An entry is added only after the service accepted the key, and goes before the grab is given
  // back.
  static QHash<QString, HotKeyRef> held;
  return held;
}

GlobalHotKeys* serviceOverride = nullptr;

GlobalHotKeys& service() {
  return serviceOverride ? *serviceOverride : globalHotKeys();
}

QString storeKey(const QString& name) {
  return QStringLiteral("hk.") + name;
}

// A code no key position has: the event named no key a stored code can.
constexpr quint32 unknownPosition = 0xFFFF;

}  // namespace

QByteArray HotKey::toJson() const {
  return QJsonDocument(QJsonObject{{"code", qint64(code)}, {"mods", qint64(mods)}, {"label", label}})
      .toJson(QJsonDocument::Compact);
}

std::optional<HotKey> HotKey::fromJson(const QByteArray& bytes) {
  const auto root = parseJson(bytes);
  if (!root || !root->isObject()) return std::nullopt;
  const QJsonObject o = root->toObject();
  const QJsonValue code = o.value("code"), mods = o.value("mods"), label = o.value("label");
  if (!code.isDouble() || !mods.isDouble() || !label.isString()) return std::nullopt;
  // The range is tested first because converting an out-of-range double to quint32 is undefined.
  // 4294967295 passes, while 1.5 fails as it converts to 1.
  const auto whole = [](double v) { return v >= 0 && v <= 0xFFFFFFFFu && v == double(quint32(v)); };
  if (!whole(code.toDouble()) || !whole(mods.toDouble())) return std::nullopt;
  return HotKey{quint32(code.toDouble()), quint32(mods.toDouble()), label.toString()};
}

namespace HotKeys {

const Slot* slot(const QString& name) {
  const qsizetype at = slotNames().indexOf(name);
  return at < 0 ? nullptr : &slots()[size_t(at)];
}

const QStringList& slotNames() {
  static const QStringList names{QStringLiteral("shot"), QStringLiteral("shotclip"), QStringLiteral("clip")};
  return names;
}

// A stored value that does not decode counts as absent and is left in the store. An unknown name
// gives an empty HotKey.
HotKey get(const QString& name) {
  const Slot* s = slot(name);
  if (!s) return {};
  const QVariant stored = storedDefault(storeKey(name));
  if (stored.isValid())
    if (const auto key = HotKey::fromJson(stored.toString().toUtf8())) return *key;
  return s->def;
}

QString label(const QString& name) {
  return get(name).label;
}

// The old grab goes first, so a refused key leaves the slot with no grab at all rather than with
// the previous combination.
int registerSlot(const QString& name) {
  unregister(name);
  const Slot* s = slot(name);
  if (!s) return -1;
  const HotKey key = get(name);
  // Without a display there is nothing to grab with, and nobody to blame.
  if (!service().available()) return hotKeyUnavailable;
  HotKeyRef ref;
  const int status = service().registerKey(s->id, key.code, key.mods, ref);
  if (status == 0) {
    refs().insert(name, ref);
    return 0;
  }
  flash(key.label + QStringLiteral(" зайнята іншою програмою — «") + s->title +
            QStringLiteral("» не запустити клавішею. Змініть у Налаштуваннях"),
        6);
  return status;
}

void unregister(const QString& name) {
  const auto it = refs().constFind(name);
  if (it == refs().cend()) return;
  // Copied before the erase, which invalidates the iterator.
  const HotKeyRef ref = *it;
  refs().erase(it);
  service().unregisterKey(ref);
}

// The write has to precede registerSlot(), which reads the key back through get(). Its status is
// not used here: listeners run even when the new key was refused, since the stored key and its
// label have changed anyway.
void set(const QString& name, const std::optional<HotKey>& key) {
  const auto store = openDefaults();
  // Kept as the JSON text itself: the defaults file is JSON, so the bytes stay readable there.
  if (key)
    store->setValue(storeKey(name), QString::fromUtf8(key->toJson()));
  else
    store->remove(storeKey(name));
  store->sync();
  defaultsChanged();
  registerSlot(name);
  auto& all = listeners();
  all.erase(std::remove_if(all.begin(), all.end(), [](const Listener& l) { return !l.context; }), all.end());
  // Runs over a copy, because a callback may call onChanged() and reallocate the list. The context
  // is tested again since an earlier callback may have destroyed it. A listener added meanwhile
  // first runs at the next change.
  for (const Listener& l : std::vector<Listener>(all))
    if (l.context) l.fn();
}

void onChanged(QObject* context, std::function<void()> fn) {
  listeners().push_back({context, std::move(fn)});
}

bool storable(const HotKey& key) {
  return key.code != unknownPosition;
}

// Answers from the grabs remembered here, without asking the service.
bool registered(const QString& name) {
  return refs().contains(name);
}

// Takes Qt's key, not a stored code. from() does not filter modifiers itself, so code that records
// a key has to ask here.
bool isModifierKey(int qtKey) {
  switch (qtKey) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
    case Qt::Key_Mode_switch:
      return true;
    default:
      return false;
  }
}

QString baseText(const QKeyEvent& event) {
  // With Ctrl held X gives a control character instead of the letter; the
  // key's own code still names it.
  const QString text = event.text();
  const bool printable =
      !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isPrint(); });
  if (printable) return text;
  const int key = event.key();
  // The upper bound is the end of Unicode; Qt numbers keys such as Escape from 0x01000000, so they
  // fall outside. Ctrl+V arrives with the text 0x16 and key 0x56, and gives "V".
  if (key > 0x20 && key < 0x110000 && QChar::isPrint(char32_t(key)) && !QChar::isSpace(char32_t(key)))
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(&key), 1);
  return {};
}

HotKey from(const QKeyEvent& event) {
  HotKey key;
  const Qt::KeyboardModifiers m = event.modifiers();
  if (m & Qt::ControlModifier) key.mods |= hotKeyControl;
  if (m & Qt::AltModifier) key.mods |= hotKeyOption;
  if (m & Qt::ShiftModifier) key.mods |= hotKeyShift;
  if (m & Qt::MetaModifier) key.mods |= hotKeyCommand;
  // The code comes from the scan code and the label from the characters, so another keyboard
  // layout can change the label of the same key. An unmapped key still gets a label, but
  // storable() rejects it.
  key.code = codeForNativeKey(event.nativeScanCode()).value_or(unknownPosition);
  const auto named = keyNames().constFind(key.code);
  QString name;
  if (named != keyNames().cend())
    name = *named;
  else
    name = baseText(event).toUpper();
  if (name.isEmpty()) name = QStringLiteral("?");
  key.label = modifierLabel(key.mods) + name;
  return key;
}

// The grab is not entered in refs(), so unregister() cannot find it: the caller keeps the ref and
// hands it to releaseOwn().
std::optional<HotKeyRef> grabOwn(quint32 id, quint32 code, quint32 mods) {
  if (!service().available()) return std::nullopt;
  HotKeyRef ref;
  if (service().registerKey(id, code, mods, ref) != 0) return std::nullopt;
  return ref;
}

void releaseOwn(const HotKeyRef& ref) {
  service().unregisterKey(ref);
}

// Held grabs are not moved over. Unregister the slots before switching, because unregister()
// passes a remembered ref to whichever service is current.
void useService(GlobalHotKeys* s) {
  serviceOverride = s;
}

}  // namespace HotKeys

}  // namespace nork
