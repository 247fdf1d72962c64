#pragma once

// Every field of Model, in declaration order (also the order in which they are
// filled at creation). P: published, announced on every change. V: plain, no
// announcement. C: constant, set once at creation. Then the name, the type and
// the start value (empty when left out).
//
// Meeting keys never mix within one field: the transcript's file name with
// ".txt" (synced, titles, fullTitles, suggesting, naming, formed, sectioned), its
// full path (chats, shaping, shapeFailed, issueCache, busy as "<path>|<kind id>")
// or its stem (pushed, Importing.id).

#define NORK_MODEL_FIELDS(P, V, C)                                     \
  P(working, QString)                                                  \
  P(syncing, bool, false)                                              \
  P(synced, SyncMap, loadSyncMap(globals().syncFile))                  \
  V(drafts, DraftMap)                                                  \
  P(titles, NameMap, loadTextMap(globals().titlesFile))                \
  V(formed, NameSet)                                                   \
  V(suggesting, NameSet)                                               \
  V(naming, NameSet)                                                   \
  P(items, QStringList)                                                \
  P(selected, std::optional<QString>)                                  \
  P(showCal, bool, false)                                              \
  P(calMonth, QDateTime, startOfMonth())                               \
  P(calDay, QString)                                                   \
  P(calScope, QString, settings::calScope.value())                     \
  P(calDate, QDateTime, QDateTime::currentDateTime())                  \
  P(discuss, QList<Discuss>)                                           \
  P(proto, std::optional<ProtoData>)                                   \
  P(protoError, QString)                                               \
  P(protoDay, QString)                                                 \
  P(plans, QList<PlanMeet>, loadPlans(globals().plansFile))            \
  P(tab, MeetingTab, MeetingTab::overview)                             \
  C(recorder, std::unique_ptr<Recorder>, std::make_unique<Recorder>()) \
  P(trash, QList<TrashItem>)                                           \
  P(showTrash, bool, false)                                            \
  P(lib, Library, loadLibrary(globals().libraryFile))                  \
  P(openFolder, std::optional<QString>)                                \
  P(openTags, TextSet)                                                 \
  P(forming, TextSet)                                                  \
  P(formingItems, TextSet)                                             \
  P(showAll, bool, false)                                              \
  P(importing, QList<Importing>)                                       \
  P(importError, QString)                                              \
  P(picked, TextSet)                                                   \
  C(workspace, QString, globals().workspaceId)                         \
  P(wsNames, TextMap, settings::wsNames.value())                       \
  P(merging, bool, false)                                              \
  P(settingsOpen, bool, false)                                         \
  P(joinDraft, std::optional<JoinDraft>)                               \
  P(mergeIdeas, IdeaMap)                                               \
  P(ideasBusy, TextSet)                                                \
  P(query, QString)                                                    \
  P(searchOpen, bool, false)                                           \
  P(fullTitles, NameMap, loadTextMap(globals().fullTitlesFile))        \
  C(player, std::unique_ptr<Player>, std::make_unique<Player>())       \
  P(allDone, bool, false)                                              \
  P(allWho, std::optional<QString>)                                    \
  P(allMeet, std::optional<QString>)                                   \
  P(taskGroup, QString, settings::taskGroup.value())                   \
  P(taskMode, QString, settings::taskMode.value())                     \
  P(flipped, TextSet, settings::flipped.value())                       \
  P(shaping, PathMap)                                                  \
  P(shapeFailed, PathSet)                                              \
  P(hubOnline, std::optional<bool>)                                    \
  P(hubSeen, std::optional<QDateTime>)                                 \
  P(pdfOpen, bool, false)                                              \
  P(viewer, std::optional<Viewer>)                                     \
  P(chatOpen, bool, false)                                             \
  P(card, std::optional<CardRef>)                                      \
  V(sideShown, bool, false)                                            \
  V(resizeForChat, ResizeHook)                                         \
  P(chats, ChatMap)                                                    \
  P(asking, TextSet)                                                   \
  P(busy, TextSet)                                                     \
  P(errors, TextMap)                                                   \
  P(tick, int, 0)                                                      \
  P(sectioning, TextSet)                                               \
  V(sectioned, NameSet)                                                \
  V(issueCache, CountMap)                                              \
  V(issueTime, QDateTime, QDateTime::currentDateTime())                \
  V(autoBusy, bool, false)                                             \
  V(hubPeople, QList<Person>)                                          \
  P(heard, std::optional<QString>)                                     \
  V(pushed, PushedMap, loadPushed(globals().pushedFile))               \
  V(suggestDone, int, 0)                                               \
  V(shortening, bool, false)
