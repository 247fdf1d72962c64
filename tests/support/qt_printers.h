#pragma once

// Readable failure messages for Qt values: GoogleTest otherwise prints them as
// byte dumps or as lists of characters. Every test executable sees these
// through the precompiled header of the suites.

#include <QtCore/qcontainerfwd.h>
#include <QtCore/QtGlobal>
#include <ostream>

QT_BEGIN_NAMESPACE
class QByteArray;
class QChar;
class QColor;
class QDate;
class QDateTime;
class QJsonArray;
class QJsonDocument;
class QJsonObject;
class QJsonValue;
class QPoint;
class QPointF;
class QRect;
class QRectF;
class QSize;
class QSizeF;
class QString;
class QTime;
class QUrl;
class QVariant;
QT_END_NAMESPACE

void PrintTo(const QString& s, std::ostream* os);
void PrintTo(const QChar& c, std::ostream* os);
void PrintTo(const QByteArray& bytes, std::ostream* os);
void PrintTo(const QJsonObject& o, std::ostream* os);
void PrintTo(const QJsonArray& a, std::ostream* os);
void PrintTo(const QJsonValue& v, std::ostream* os);
void PrintTo(const QJsonDocument& d, std::ostream* os);
void PrintTo(const QVariant& v, std::ostream* os);
void PrintTo(const QMap<QString, QVariant>& map, std::ostream* os);
void PrintTo(const QDateTime& t, std::ostream* os);
void PrintTo(const QDate& d, std::ostream* os);
void PrintTo(const QTime& t, std::ostream* os);
void PrintTo(const QUrl& url, std::ostream* os);
void PrintTo(const QColor& color, std::ostream* os);
void PrintTo(const QPoint& p, std::ostream* os);
void PrintTo(const QPointF& p, std::ostream* os);
void PrintTo(const QSize& s, std::ostream* os);
void PrintTo(const QSizeF& s, std::ostream* os);
void PrintTo(const QRect& r, std::ostream* os);
void PrintTo(const QRectF& r, std::ostream* os);
