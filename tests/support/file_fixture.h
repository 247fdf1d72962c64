#pragma once

// Small helpers for tests that lay out real files.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <optional>

namespace nork::test {

// Writes a file at an absolute path, making its folders.
inline QString put(const QString& path, const QByteArray& bytes = "x") {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
  return path;
}

inline std::optional<QByteArray> bytesOf(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  return f.readAll();
}

// Every entry under a folder as relative paths, sorted; folders end with "/".
inline QStringList treeOf(const QString& root) {
  QStringList out;
  const QDir dir(root);
  const auto walk = [&](const auto& self, const QString& at) -> void {
    const auto entries =
        QDir(at).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& e : entries) {
      const QString rel = dir.relativeFilePath(e.filePath());
      if (e.isDir() && !e.isSymLink()) {
        out << rel + "/";
        self(self, e.filePath());
      } else {
        out << rel;
      }
    }
  };
  walk(walk, root);
  out.sort();
  return out;
}

}  // namespace nork::test
