#pragma once

// Every key of the user defaults, with its type and fallback, in one place. A
// stored value counts only in its own type: a number where a text belongs
// reads as absent, and so does a list or map with one element of another type.

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace nork {

using TextSet = QSet<QString>;
using TextMap = QMap<QString, QString>;

// The stored value in its own type; none when absent or of another type.
std::optional<QString> readSetting(const QVariant& v, QString*);
std::optional<double> readSetting(const QVariant& v, double*);
std::optional<bool> readSetting(const QVariant& v, bool*);
std::optional<QStringList> readSetting(const QVariant& v, QStringList*);
std::optional<TextSet> readSetting(const QVariant& v, TextSet*);
std::optional<TextMap> readSetting(const QVariant& v, TextMap*);

QVariant storedSetting(const QString& key);
// False when the file did not take it (the value is then kept in memory).
bool storeSetting(const QString& key, const QVariant& value);

QVariant settingValue(const QString& v);
QVariant settingValue(double v);
QVariant settingValue(bool v);
QVariant settingValue(const QStringList& v);
QVariant settingValue(const TextSet& v);
QVariant settingValue(const TextMap& v);

template <typename T>
struct Setting {
  QString key;
  T fallback{};

  std::optional<T> stored() const { return readSetting(storedSetting(key), static_cast<T*>(nullptr)); }
  T value() const { return stored().value_or(fallback); }
  bool set(const T& v) const { return storeSetting(key, settingValue(v)); }
};

namespace settings {

// Start-up: the chosen workspace and the remote hub's address.
inline const Setting<QString> workspace{"workspace"};
inline const Setting<QString> kalynHub{"kalynHub"};

// The main window's frame, as "{{x, y}, {w, h}}".
inline const Setting<QString> mainFrame{"main"};
// The live panel: its mode, its frame per mode ("livePanel.<mode>") and the docked width.
inline const Setting<QString> livePanelMode{"livePanelMode", "dock"};
inline Setting<QString> livePanelFrame(const QString& mode) {
  return {QStringLiteral("livePanel.") + mode};
}
inline const Setting<double> livePanelDockWidth{"livePanel.dockWidth"};

// The recorder: minutes per chunk (below 1 counts as 10) and the system track.
inline const Setting<double> partMinutes{"partMinutes"};
inline const Setting<bool> systemAudio{"systemAudio"};

// Transcripts already announced, one list per workspace.
inline const Setting<QStringList> seen{"seen"};
inline const Setting<QStringList> seenKalyn{"seenKalyn"};

// Meetings whose title the AI may still replace.
inline const Setting<TextSet> titlesAuto{"titlesAuto"};
// Meetings whose long title was already sent for shortening, once each.
inline const Setting<QStringList> titlesShort{"titlesShort"};

// Views.
inline const Setting<QString> calScope{"calScope", "month"};
inline const Setting<QString> taskGroup{"taskGroup", "date"};
inline const Setting<QString> taskMode{"taskMode", "table"};
inline const Setting<bool> protoBySub{"protoBySub"};
inline const Setting<TextSet> flipped{"flipped"};
inline const Setting<TextMap> wsNames{"wsNames"};
// The sidebar's folder list and tag bar, folded.
inline const Setting<bool> foldFolders{"foldFolders"};
inline const Setting<bool> foldTags{"foldTags"};
// The main window: the rail in place of the sidebar.
inline const Setting<bool> sideHidden{"sideHidden"};
// The screenshot tool: Return's destination, a share link's days (0: for ever),
// links for the hub's people only, the folder of saved pictures.
inline const Setting<QString> shotDest{"shotDest", "clip"};
inline const Setting<double> shotDays{"shotDays", 7};
inline const Setting<bool> shotPrivate{"shotPrivate"};
inline const Setting<QString> shotFolder{"shotFolder"};
// The floating bar's tour has ended once for this person: each workspace has a
// bar settings file of its own, and a switch must not start the tour again.
inline const Setting<bool> barTour{"barTour"};

}  // namespace settings

}  // namespace nork
