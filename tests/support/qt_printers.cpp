/*
 * Turns Qt values into text for GoogleTest, which finds these PrintTo overloads by
 * argument-dependent lookup; they stand in the global namespace because Qt's types do by default.
 * Strings and byte arrays share one quoting helper, JSON types are written as compact JSON, and
 * variants, maps and geometry go through QDebug. Invalid dates, times and colours and null
 * documents are named in words.
 */
#include "qt_printers.h"

#include <QtCore/QDateTime>
#include <QtCore/QDebug>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QRect>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtCore/QVariant>
#include <QtGui/QColor>

namespace {

// What QDebug says of the value, without its trailing space.
template <typename T>
void viaDebug(const T& value, std::ostream* os) {
  QString text;
  // The temporary QDebug is destroyed at the end of this statement, which flushes it, so `text` is
  // complete on the next line.
  QDebug(&text).nospace() << value;
  *os << text.toStdString();
}

// Bytes as a quoted string: UTF-8 text stays readable, anything else is escaped.
void quoted(const QByteArray& bytes, std::ostream* os) {
  static const char hex[] = "0123456789abcdef";
  *os << '"';
  for (const char c : bytes) {
    // A plain char may be signed: 0xc3, the first byte of "é", would then be -61, count as below
    // 0x20 and be escaped. Unsigned, it passes through, while 0x1b becomes \x1b.
    const auto b = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      *os << '\\' << c;
    } else if (c == '\n') {
      *os << "\\n";
    } else if (c == '\r') {
      *os << "\\r";
    } else if (c == '\t') {
      *os << "\\t";
    } else if (b < 0x20 || b == 0x7f) {
      *os << "\\x" << hex[b >> 4] << hex[b & 0xf];
    } else {
      *os << c;
    }
  }
  *os << '"';
}

}  // namespace

void PrintTo(const QString& s, std::ostream* os) {
  quoted(s.toUtf8(), os);
}

// The code is in hex without padding: the letter A prints as 'A' (U+41).
void PrintTo(const QChar& c, std::ostream* os) {
  *os << '\'' << QString(c).toStdString() << "' (U+"
      << QString::number(c.unicode(), 16).toUpper().toStdString() << ')';
}

void PrintTo(const QByteArray& bytes, std::ostream* os) {
  // Decoding replaces malformed input with U+FFFD, so encoding again gives other bytes: a lone
  // 0xff comes back as ef bf bd and gets the prefix.
  if (QString::fromUtf8(bytes).toUtf8() != bytes) *os << "bytes ";  // not UTF-8: shown escaped below
  quoted(bytes, os);
}

void PrintTo(const QJsonObject& o, std::ostream* os) {
  *os << QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString();
}

void PrintTo(const QJsonArray& a, std::ostream* os) {
  *os << QJsonDocument(a).toJson(QJsonDocument::Compact).toStdString();
}

// A QJsonDocument holds only an object or an array, hence the wrapping: true becomes [true], and
// dropping the first and last byte leaves true.
void PrintTo(const QJsonValue& v, std::ostream* os) {
  // A lone value as JSON: wrapped in an array, then unwrapped.
  const QByteArray json = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
  *os << json.mid(1, json.size() - 2).toStdString();
}

void PrintTo(const QJsonDocument& d, std::ostream* os) {
  *os << (d.isNull() ? std::string("null document") : d.toJson(QJsonDocument::Compact).toStdString());
}

void PrintTo(const QVariant& v, std::ostream* os) {
  viaDebug(v, os);
}

void PrintTo(const QMap<QString, QVariant>& map, std::ostream* os) {
  viaDebug(map, os);
}

// Milliseconds are kept so that two times within one second do not look equal in a failure
// message.
void PrintTo(const QDateTime& t, std::ostream* os) {
  *os << (t.isValid() ? t.toString(Qt::ISODateWithMs).toStdString() : std::string("invalid date and time"));
}

void PrintTo(const QDate& d, std::ostream* os) {
  *os << (d.isValid() ? d.toString(Qt::ISODate).toStdString() : std::string("invalid date"));
}

void PrintTo(const QTime& t, std::ostream* os) {
  *os << (t.isValid() ? t.toString(Qt::ISODateWithMs).toStdString() : std::string("invalid time"));
}

void PrintTo(const QUrl& url, std::ostream* os) {
  *os << url.toString().toStdString();
}

// HexArgb puts the alpha first, so colours that differ only in opacity print differently; opaque
// red is #ffff0000.
void PrintTo(const QColor& color, std::ostream* os) {
  *os << (color.isValid() ? color.name(QColor::HexArgb).toStdString() : std::string("invalid colour"));
}

// QDebug gives the type with the numbers, as in QPoint(3,4).
void PrintTo(const QPoint& p, std::ostream* os) {
  viaDebug(p, os);
}

void PrintTo(const QPointF& p, std::ostream* os) {
  viaDebug(p, os);
}

void PrintTo(const QSize& s, std::ostream* os) {
  viaDebug(s, os);
}

void PrintTo(const QSizeF& s, std::ostream* os) {
  viaDebug(s, os);
}

void PrintTo(const QRect& r, std::ostream* os) {
  viaDebug(r, os);
}

void PrintTo(const QRectF& r, std::ostream* os) {
  viaDebug(r, os);
}
