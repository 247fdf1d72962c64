#pragma once

// What the title jobs send the AI tool and how its one-line answer becomes a
// title: the meeting's title, a shorter form of a long one, and the proposal
// made from the first chunks of a recording.

#include <QString>

namespace nork {

// The common rules, then the request to name the whole recording.
QString titlePrompt();
// The request to shorten a title, with the firm's rule in it.
QString shortenPrompt();
// The common rules, then the request to name a meeting from its beginning.
QString offerPrompt();

// The text for titling: a text of more than 90000 characters becomes its first
// 40000, the 25000 around its middle and its last 25000, joined by "\n…\n".
QString titleMaterial(const QString& text);

// The answer's first non-empty line without the spaces, straight quotes,
// angle quotes, asterisks, number signs and full stops at its ends; "" when
// nothing is left.
QString titleOfReply(const QString& reply);

}  // namespace nork
