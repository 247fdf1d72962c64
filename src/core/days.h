#pragma once

#include <QDate>
#include <QString>

#include <optional>

namespace nork {

// A day as the files and the hub write it: exactly "yyyy-MM-dd", ten ASCII
// characters, a real date. Anything else is no day at all, never a guess.
std::optional<QDate> parseDay(const QString& text);

// The same form back, independent of the locale.
QString dayText(const QDate& day);

}  // namespace nork
