#pragma once

// Writes the microphone into one chunk file of a recording: AAC-LC, 44.1 kHz,
// mono, 128 kbit/s, with ADTS framing so chunks join byte by byte. The file
// grows on disk at least once a second while recording.

#include <QtCore/QString>
#include <functional>
#include <memory>

namespace nork {

class ChunkWriter {
 public:
  virtual ~ChunkWriter() = default;

  // Creates the file and connects to the microphone without recording yet.
  // False leaves no file behind.
  virtual bool prepare() = 0;
  // Starts recording (preparing first when needed), or continues the same
  // file after pause(). False when it does not record; a file that never
  // recorded is removed.
  virtual bool record() = 0;
  // Holds the recording; the file stays open.
  virtual void pause() = 0;
  // Completes and closes the file. Idempotent.
  virtual void stop() = 0;
  // Recording now: not paused, not stopped, and the sound server still delivers.
  virtual bool isRecording() const = 0;
  // The file stopped taking sound because the disk is full; what reached it
  // before stays.
  virtual bool diskFull() const { return false; }
};

using ChunkWriterFactory = std::function<std::unique_ptr<ChunkWriter>(const QString& path)>;

// The real writer on the default PulseAudio source.
std::unique_ptr<ChunkWriter> makeMicChunkWriter(const QString& path);

// Asks whether the microphone may be used. On Linux that is whether the sound
// server has an input at all. The answer comes on some thread, once.
void askMicAccess(std::function<void(bool granted)> answer);

}  // namespace nork
