#pragma once

// Decoding and encoding of audio files through the FFmpeg libraries. The
// FFmpeg headers stay in the .cpp; callers see interleaved float samples only.

#include <QtCore/QString>
#include <QtCore/QtGlobal>
#include <memory>

namespace nork::ffmpeg {

// Reads the first audio stream of a file as interleaved float frames.
class AudioReader {
 public:
  AudioReader();
  ~AudioReader();
  AudioReader(const AudioReader&) = delete;
  AudioReader& operator=(const AudioReader&) = delete;

  // False when the file cannot be opened or holds no decodable audio stream.
  bool open(const QString& path);

  // The source stream as found by open().
  int sourceRate() const;
  int sourceChannels() const;
  QString codecName() const;

  // What read() delivers; 0 keeps the source's value. Set before the first read.
  // A mono source is copied to every channel at full level and several channels
  // mix down to mono as their mean, so levels are never scaled otherwise.
  void setOutput(int rate, int channels);
  int rate() const;
  int channels() const;

  // Fills up to `frames` frames; fewer only at the end of the stream. -1 when the
  // file could not be read (a damaged packet is skipped, not an error).
  qint64 read(float* interleaved, qint64 frames);
  // Drops up to `frames` frames; returns how many were dropped, -1 on error.
  qint64 skip(qint64 frames);
  // Goes to the frame at `seconds` from the start: the next read begins there.
  // False when the file cannot be moved in; the reader is then undefined.
  bool seek(double seconds);

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
};

enum class AudioFormat {
  M4a,    // AAC (FFmpeg's own encoder) in an MPEG-4 audio file
  Adts,   // raw AAC frames with ADTS headers: files that can be joined byte by byte
  Wav16,  // WAVE, 16-bit little-endian integer PCM
  Caf16,  // Core Audio Format, 16-bit little-endian integer PCM
};

// Encodes interleaved float frames into a new file.
class AudioWriter {
 public:
  AudioWriter();
  ~AudioWriter();
  AudioWriter(const AudioWriter&) = delete;
  AudioWriter& operator=(const AudioWriter&) = delete;

  // Before open(): an M4A file is coded on up to `threads` threads at once, in
  // pieces of about `pieceFrames` frames (0: half a minute) that separate
  // encoders code side by side. Other formats always use one thread.
  void setThreads(int threads, qint64 pieceFrames = 0);

  // Before open(): pieces under way stop at their next encoder frame once
  // `calledOff` says so, and the file is then unfinished.
  void setCalledOff(bool (*calledOff)()) { calledOff_ = calledOff; }

  // Before open(): AAC is coded with less search for the best quantisers, for
  // audio coded live, as it is recorded. Other formats are not affected.
  void setQuick(bool quick);

  // Creates (or truncates) the file. `bitRate` 0 picks one for AAC by channel count.
  bool open(const QString& path, AudioFormat format, int rate, int channels, int bitRate = 0);
  // False once a write has failed: from then on nothing is taken in or held,
  // and finish() only closes the file with what reached the disk.
  bool write(const float* interleaved, qint64 frames);
  // Pushes what has been encoded so far to the file, so that readers (and a
  // crash) see it; frames still waiting for a whole encoder frame stay pending.
  bool flush();
  // Flushes the encoder and completes the file; without it the file is unfinished.
  bool finish();
  // A write, flush or encode failed.
  bool failed() const;
  // It failed because the disk (or the file size the process may write) is full.
  bool diskFull() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
  int threads_ = 1;
  qint64 pieceFrames_ = 0;
  bool quick_ = false;
  bool (*calledOff_)() = nullptr;
};

}  // namespace nork::ffmpeg
