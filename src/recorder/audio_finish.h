#pragma once

// Turns what a recording leaves in "<audioDir>/tmp" into the one audio file of
// the recording: numbered microphone chunks "<base>.pNNN.aac" (ADTS, so they
// join byte by byte) and perhaps a system track "<base>.sys.caf". Every
// operation blocks its caller; only finishLater() runs elsewhere.

#include <QtCore/QDeadlineTimer>
#include <QtCore/QFuture>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QThread>
#include <algorithm>
#include <optional>

#include "core/result.h"

namespace nork::AudioFinish {

// Written by the recorder beside the system track as "<base>.sys.json", so that
// finishing after a crash places the track where it belongs.
struct SysTrackInfo {
  double offset = 0;  // seconds the system track began after the microphone
  double peak = 0;    // loudest sample so far, 0…1

  QJsonObject toJson() const;
  static std::optional<SysTrackInfo> fromJson(const QJsonObject& obj);
};

QString sysInfoPath(const QString& tmp, const QString& base);
Done writeSysTrackInfo(const QString& path, const SysTrackInfo& info);
std::optional<SysTrackInfo> readSysTrackInfo(const QString& path);

// The number of a chunk file "<base>.p<number>.aac"; none for any other name.
std::optional<qint64> chunkNumber(const QString& fileName);

// Concatenates the sources' bytes into `destination`, which must not exist yet,
// then removes the sources. On any failure every source stays and no partial
// file is left behind.
Done join(const QStringList& sources, const QString& destination);

// Mixes the microphone file and the system track, placed `offset` seconds later
// (cut at its start when negative), into an M4A file at `destination`. The
// tracks are summed at their recorded levels. Fails when either file holds no
// audio, nothing of the system track remains after the cut, or encoding failed.
Done mix(const QString& mic, const QString& sys, double offset, const QString& destination);

// Finishes one recording: joins `chunks` (chunk 1 first) into "<tmp>/<base>.mic.aac",
// mixes in an audible system track and moves the result into the audio folder.
// Returns the final file's name ("<base>.m4a" or "<base>.aac"), or the failure
// the user is told: nothing was recorded, or the material stays in `tmp` for
// the next launch's recovery.
// An audible system track that could not be mixed moves beside the recording as
// "<base>.sys.caf", an audio file of its own (it stays in `tmp` when that fails).
Result<QString> finish(const QStringList& chunks, const QString& base, const QString& tmp, bool audible,
                       double offset);

// finish() on the thread pool.
QFuture<Result<QString>> finishLater(const QStringList& chunks, const QString& base, const QString& tmp,
                                     bool audible, double offset);

// One recording an interrupted run left in "<audioDir>/tmp".
struct Leftover {
  QString base;
  QStringList chunks;  // chunk 1 first
  double offset = 0;   // where its system track goes, from its side file
};

// The quick part of recovery: clears stale temporaries, moves finished files
// up into the audio folder and lists the recordings left to finish. Lists
// nothing while another copy of the program runs.
QList<Leftover> leftovers();

// Joins and mixes what leftovers() found; the names of the final files made.
QStringList finishLeftovers(const QList<Leftover>& found);

// At launch: finishes every recording an interrupted run left in "<audioDir>/tmp"
// and clears stale temporaries. Does nothing while another copy of the program runs.
void recover();

// recover() with its joins and mixes on the thread pool: the listing happens
// before it returns, so a recording begun afterwards is never taken for a leftover.
QFuture<QStringList> recoverLater();

// How long a program on its way out waits for a join or mix.
constexpr int quitGraceMs = 500;

// For a program on its way out: every join and mix under way, and every one
// begun later, stops within a block and leaves its material in tmp for the
// next launch's recovery.
void callOff();
bool calledOff();
// For a process about to end without waiting for its pool: calls the finishing
// off, waits at most `ms` for the joins and mixes under way to let go, then
// removes every file they are still making, so none is left half-made however
// their threads are scheduled. No join or mix makes a file after it.
void callOffAndWait(int ms);

// How long a join or mix called off takes to drop its half-made file: a block
// of reading, or one encoder frame of each piece under way.
constexpr int letGoMs = 300;

// Waits for `future` until `grace` expires; then calls the finishing off and
// waits at most `letGo` more for it to let go. True when it finished; one
// that did not runs on with the process and is dropped with it.
template <typename T>
bool finishWithin(QFuture<T> future, QDeadlineTimer grace, QDeadlineTimer letGo) {
  while (!future.isFinished() && !grace.hasExpired()) QThread::msleep(10);
  if (future.isFinished()) return true;
  callOff();
  while (!future.isFinished() && !letGo.hasExpired()) QThread::msleep(10);
  return future.isFinished();
}

// The same with the grace in milliseconds from now and a let-go of letGoMs after it.
template <typename T>
bool finishWithin(QFuture<T> future, int graceMs) {
  const QDeadlineTimer grace(graceMs);
  return finishWithin(future, grace, QDeadlineTimer(std::max<qint64>(0, grace.remainingTime()) + letGoMs));
}

// A test that called the finishing off makes it possible again for the tests
// after it; the program itself never does.
void resumeAfterCallOff();

}  // namespace nork::AudioFinish
