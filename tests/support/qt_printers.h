#pragma once

// Readable failure messages for Qt values.

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <ostream>

[[maybe_unused]] inline void PrintTo(const QString& s, std::ostream* os) {
  *os << '"' << s.toStdString() << '"';
}

[[maybe_unused]] inline void PrintTo(const QJsonObject& o, std::ostream* os) {
  *os << QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString();
}
