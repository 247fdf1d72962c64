#pragma once

// The AI jobs that write a meeting's descriptions and sections, with their
// state in the shared model: busy keys, error texts, `sectioning` and `tick`.
// Main thread only; the files are read and written on the AI pool and the
// tool runs as a process of its own.

#include <QObject>

#include "ai/auto_jobs.h"
#include "core/meeting_id.h"
#include "library/meeting_files.h"

namespace QCoro {
template <typename T>
class Task;
}

namespace nork {

class Model;

// The error of a job asked for on a meeting whose recognition failed.
QString noTranscriptText();

// Writes one description beside the transcript. False when it was not
// written: the same job already runs, the transcript is blank or only says
// that recognition failed, the tool or the write failed (the text is then under key() in `errors`).
QCoro::Task<bool> describe(Model& m, TranscriptPath transcript, Kind kind);

// Starts describe and returns at once.
void generate(Model& m, const TranscriptPath& transcript, Kind kind);

// Writes the meeting's sections file; a failure lands under sectionKey().
QCoro::Task<void> makeSections(Model& m, TranscriptPath transcript);

// The jobs the meeting-list reload starts by itself; goes with the model.
class ModelAutoJobs : public QObject, public AutoJobs {
 public:
  explicit ModelAutoJobs(Model& m);

  void formFromMarks(const QString& transcript) override;
  void makeSections(const QString& transcript) override;
  void makeTitle(const QString& transcript, bool final) override;
  void shape(const QString& transcript) override;
  void shortenTitle() override;
  void makeSuggest(const QString& transcript, std::function<void()> done) override;

 private:
  Model& m_;
};

}  // namespace nork
