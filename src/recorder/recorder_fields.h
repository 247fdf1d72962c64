#pragma once

// The published fields of Recorder, in the order of RecorderField: the name,
// the type and the start value (empty when left out). Views observe them.

#define NORK_RECORDER_FIELDS(P)                              \
  /* the live panel's layout: "dock", "compact" or "free" */ \
  P(panelMode, QString, savedPanelMode())                    \
  P(marks, QList<Mark>)                                      \
  /* raw notes editor text of each section */                \
  P(secNotes, QStringList, QStringList{QString()})           \
  /* the section the panel shows */                          \
  P(view, int, 0)                                            \
  P(started, std::optional<QDateTime>)                       \
  P(paused, std::optional<QDateTime>)                        \
  /* a stop's finishing still runs */                        \
  P(joining, bool, false)                                    \
  P(error, QString)                                          \
  P(notes, QString)                                          \
  /* the number of the chunk being written */                \
  P(part, int, 0)                                            \
  P(titleIdea, QString)                                      \
  P(warning, QString)                                        \
  P(sysState, QString)
