/*
 * Picks the writer for each change to notes or section names anew through recordingOf, then raises
 * the tick so that the lists watching it read their data again.
 */
#include "ui/meeting/note_writes.h"

#include "library/sections.h"
#include "model/model.h"
#include "recorder/recorder.h"

namespace nork {

// An empty stem is refused before the comparison, so a started recorder with no stem cannot match
// a path whose stem is empty too.
Recorder* recordingOf(Model& m, const TranscriptPath& txt) {
  Recorder* r = m.recorder.get();
  if (!r || !r->started() || r->stem.isEmpty() || r->stem != stemOf(txt)) return nullptr;
  return r;
}

void addNote(Model& m, const TranscriptPath& txt, std::optional<double> t, const QString& text) {
  if (Recorder* r = recordingOf(m, txt))
    r->addNote(t, text);
  else
    m.reportSave(addTimedNote(txt, t, text));
  m.tick.set(m.tick() + 1);
}

void editNote(Model& m, const TranscriptPath& txt, const NoteLine& note, const std::optional<QString>& text) {
  if (Recorder* r = recordingOf(m, txt))
    r->editNote(note, text);
  else
    m.reportSave(editTimedNote(txt, note, text));
  m.tick.set(m.tick() + 1);
}

void renameSec(Model& m, const TranscriptPath& txt, int id, const QString& name) {
  if (Recorder* r = recordingOf(m, txt))
    r->nameSec(id, name);
  else
    m.reportSave(renameSection(txt, id, name));
  m.tick.set(m.tick() + 1);
}

}  // namespace nork
