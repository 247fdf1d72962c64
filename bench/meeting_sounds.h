#pragma once

// Sound to record: a voice-like buzz with syllables for the microphone,
// changing chords for the output, a little noise under both, so the encoders
// have work like that of a real meeting.

#include <QString>
#include <vector>

namespace nork::bench {

// Mono samples at `rate`.
std::vector<float> voice(int rate, double seconds);
// Interleaved stereo samples at `rate`.
std::vector<float> chords(int rate, double seconds);
// A 16-bit WAV file of interleaved `samples`.
bool writeWav(const QString& path, int rate, int channels, const std::vector<float>& samples);

}  // namespace nork::bench
