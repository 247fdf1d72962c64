#pragma once

// Process-wide values of the speech engine: the portable switch and where the
// whisper tool and the speech model live.

#include <QString>
#include <QStringList>
#include <optional>

namespace nork {

// Where the speech model comes from and the digest the downloaded copy must have.
inline constexpr char modelURL[] =
    "https://huggingface.co/ggerganov/whisper.cpp/resolve/main/ggml-large-v3-turbo.bin";
inline constexpr char modelSHA256[] = "1fc70f774d38eb169993ac391eea357ef47c88757ef72ee5943879b7e8e2bc69";

// True when this program transcribes and uploads its own recordings. Decided on
// first read and kept for as long as the start-up's home stays the same: for
// the life of the program.
bool portable();

// The rule behind `portable`: NORK_PORTABLE exactly "1", else no separate
// transcription program at <home>/whisper/bin/nork-kalyn.
bool portableSwitch(const std::optional<QString>& envValue, const QString& home);

// <home>/whisper/models/ggml-large-v3-turbo.bin
QString modelDest();

// Where whisper-cli is looked for, in order: beside the installed program, then
// the user's own build.
QStringList whisperCliCandidates();
// The first candidate that is an executable file.
std::optional<QString> firstExecutable(const QStringList& candidates);
std::optional<QString> whisperCliPath();

// What recognition lacks, told for the user: which file is missing and where
// it is looked for, a line each; empty when whisper-cli and the model are in
// place. `modelComing`: the model's download runs.
QString speechEngineGap(bool modelComing = false);

}  // namespace nork
