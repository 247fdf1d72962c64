#pragma once

// The program's shared vocabulary, limits, names and sizes.

#include <QList>
#include <QString>
#include <QStringList>

namespace nork {

struct TaskState {
  QString id;
  QString title;
  quint32 color;
};
// In order of display.
extern const QList<TaskState> taskStates;

struct MarkKind {
  QString kind;
  QString title;
  QString keyLabel;  // the global hot key, as the user sees it
};
extern const QList<MarkKind> markKinds;

extern const QStringList MEET_KINDS;

struct Workspace {
  QString id;
  QString name;
};
extern const QList<Workspace> workspaces;

extern const QList<quint32> tagColors;

extern const QStringList audioExts;
extern const QStringList textExts;
extern const QStringList wordExts;

inline constexpr int titleLimit = 44;
inline constexpr int taskLimit = 5;
inline constexpr double speakerLag = 3.0;
inline constexpr double aiTimeout = 900.0;
inline constexpr int trashDays = 7;

extern const QString ownerName;
extern const QString defaultWho;
extern const QString generalTalk;
extern const QString meetingSub;
extern const QString audioPrefix;
// The whole transcript of a recording the recogniser could not turn into text.
extern const QString failedTranscriptText;

inline constexpr double corner = 6.0;
inline constexpr double cardCorner = 12.0;
inline constexpr double chatWidth = 400.0;
inline constexpr double sideWidth = 264.0;

// Flexible columns of equal share, each at least minWidth wide.
struct GridSpec {
  int columns;
  double minWidth;
  double spacing;
};
inline constexpr GridSpec panelGrid{3, 10.0, 6.0};

}  // namespace nork
