#pragma once

// The AI jobs the meeting-list reload starts by itself. Each call starts its
// job as a task of its own on the main thread and returns at once; the reload
// never waits for one. The AI subsystem gives the real jobs; until it is
// plugged in, nothing starts.

#include <QString>
#include <functional>

namespace nork {

class AutoJobs {
 public:
  virtual ~AutoJobs() = default;

  // Turns the meeting's marks into items.
  virtual void formFromMarks(const QString& transcript) = 0;
  // Writes the meeting's sections file.
  virtual void makeSections(const QString& transcript) = 0;
  // Titles the meeting; on start it puts the file name into Model::naming and,
  // when `final`, takes it out of "titlesAuto".
  virtual void makeTitle(const QString& transcript, bool final) = 0;
  // Writes the speaker-shaped transcript; holds the path in Model::shaping
  // while it runs.
  virtual void shape(const QString& transcript) = 0;
  // Shortens stored titles that are too long; holds Model::shortening meanwhile.
  virtual void shortenTitle() = 0;
  // Writes the meeting's suggestions and then calls `done`, whether it
  // succeeded or not.
  virtual void makeSuggest(const QString& transcript, std::function<void()> done) = 0;
};

}  // namespace nork
