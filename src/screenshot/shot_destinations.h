#pragma once

// Where a finished screenshot goes: the clipboard, a folder, or the hub, which
// answers with a share link. The clipboard is the fallback of the other two.

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QImage>
#include <QString>
#include <optional>

namespace nork {

// The picture as PNG and, when this system can write it, TIFF, in one item.
void toClipboard(const QImage& picture, const QByteArray& png);

// "Скрін " + local date and time + ".png".
QString shotFileName(const QDateTime& when);
// Saves into ShotCfg::folder(), with its toast; on failure the clipboard takes it.
void saveToFolder(const QImage& picture, const QByteArray& png);

struct ShotAuth {
  QByteArray header;  // "X-NORK-Token" or "X-NORK-Secret"
  QString value;
};
// The hub login's token from ~/whisper/kalyn/auth.json, else the secret in
// nork.secret beside it; read afresh each time.
std::optional<ShotAuth> shotAuth();

// The link to share for the stored picture's path; none for a path that
// could lead to another host.
std::optional<QString> shareLink(const QString& path);

// Sends the PNG to the hub and puts the link, or on any failure the picture,
// on the clipboard; tells the user in a toast.
QCoro::Task<> upload(QImage picture, QByteArray png);

}  // namespace nork
