#pragma once

// Rewrites of dictated text by the outside AI tool: polish, a user's style, a
// command over the selection and a revision of the result card. Every call
// here blocks until the tool exits; run them off the UI thread.

#include <QString>
#include <optional>

namespace nork {

struct FlowStyle;

// How long one request may run before the tool is stopped and the request
// yields nothing.
inline constexpr int flowAITimeoutMs = 120'000;

extern const QString flowPolish;
extern const QString flowCommand;
extern const QString flowRevise;

// Runs the tool once: the system prompt on its command line, `input` on its
// standard input. The trimmed answer when it exits with 0 and printed
// something; nothing otherwise, also when the tool is missing or overruns.
std::optional<QString> flowAI(const QString& system, const QString& input,
                              const QString& model = QStringLiteral("haiku"),
                              int timeoutMs = flowAITimeoutMs);

// The text, polished, or itself when the polish failed or was rejected.
QString flowPolishText(const QString& text);
QString flowStylePrompt(const FlowStyle& style);
// The text rewritten in the style, or itself.
QString flowStyleText(const FlowStyle& style, const QString& text);

// The input of a command: the spoken text and, when not empty, the selection.
QString flowCommandInput(const QString& spoken, const QString& selection);
// The input of a revision of the card's text.
QString flowReviseInput(const QString& instruction, const QString& text);

// The answer talks about the text instead of being it.
bool flowIsMeta(const QString& text);
// Without the envelope tags, trimmed.
QString flowUntag(const QString& text);

}  // namespace nork
