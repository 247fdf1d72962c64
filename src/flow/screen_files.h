#pragma once

// Names and filing of what a recording adds to its meeting: screen videos and
// screenshots land in the meeting's attachments folder with a record in its
// index, stamped with the second of the recording.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/result.h"

namespace nork {

// "Запис екрана", or "Запис вікна — " and the window's title without the
// characters file systems refuse, cut to 50; " з камерою" added with the camera.
QString screenVideoLabel(const std::optional<QString>& windowTitle, bool cam);

// The time code of a recording second as a file name takes it: "12-34", "1-02-05".
QString fileTimecode(double seconds);

// "<dataRoot>/Відео": videos lie here while they record.
QString screenVideoDir();

// The meeting's attachments folder for a stem; "" when the stem names none.
QString screenAttachFolder(const QString& stem);

// `first` when no such file is in `folder`, else base + " (n)." + ext from n = 2.
QString freeAttachName(const QString& folder, const QString& first, const QString& base, const QString& ext);

// Moves a finished video into the meeting's folder as "<label>[ <time code>].mp4"
// (a taken name gives "<label> (n).mp4") and lists it in the meeting's index.
// The final name, or none when the video could not be moved (it then stays
// where it is and nothing is listed).
std::optional<QString> fileScreenVideo(const QString& temporary, const QString& stem, const QString& label,
                                       std::optional<double> at);

// Beside a video being written, what filing it needs (its meeting, label and
// second), so a video that outlived its program is still filed.
void noteScreenVideo(const QString& temporary, const QString& stem, const QString& label,
                     std::optional<double> at);

// Files every noted video left in "<dataRoot>/Відео" into its meeting; the
// names given to them. A video without a note stays where it is.
QStringList fileLeftoverVideos();

// Writes a picture as "<base>.<ext>" (or "<base> (n).<ext>") into the meeting's
// folder and lists it; the name, or why it could not be written.
Result<QString> fileRecordingShot(const QByteArray& data, const QString& ext, const QString& base,
                                  const QString& stem, double at);

}  // namespace nork
