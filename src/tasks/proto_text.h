#pragma once

// The protocol as plain text for the Saturday meeting's details, and its
// place there: an earlier protocol is taken out, the new one stands first.

#include <QMap>
#include <QString>

#include "tasks/proto_rules.h"

namespace nork {

// The saved text's own, shorter state wording.
QString savedState(const PTask& t);

// The protocol's lines joined by line feeds, with no line feed at the end.
// `notes` are the meeting comments by task row.
QString protocolText(const ProtoRules& rules, const QMap<qint64, QString>& notes);

// The details with every protocol block written before removed (only the line
// shapes the protocol writes are taken, so the meeting's own text stays), and
// the new text in front of what remains.
QString mergeProtocol(const QString& details, const QString& text);

}  // namespace nork
