/*
 * Checks that cssColor() gives the expected style sheet text, hex for an opaque colour and rgba()
 * with a fractional alpha for a faded one. Each colour then styles a line edit beside one with the
 * value written by hand.
 */
#include <gtest/gtest.h>

#include <QLineEdit>

#include "qt_printers.h"
#include "ui/kit/colors.h"

using namespace nork;

namespace {

TEST(Colors, StyleSheetFormDrawsAsTheWrittenOutValue) {
  const struct {
    QColor color;
    const char* css;
    const char* written;  // the same colour as a style sheet would spell it by hand
  } cases[] = {
      {ink, "#0f172a", "#0F172A"},
      {faded(ink, 0.22), "rgba(15, 23, 42, 0.22)", "rgba(15, 23, 42, 0.22)"},
      {faded(ink, 0.18), "rgba(15, 23, 42, 0.18)", "rgba(15,23,42,0.18)"},
      {faded(navy, 0.5), "rgba(23, 69, 106, 0.5)", "rgba(23,69,106,0.5)"},
  };
  const QString sheet = QStringLiteral("QLineEdit { background: white; border: 3px solid %1; color: %1; }");
  for (const auto& c : cases) {
    EXPECT_EQ(cssColor(c.color), c.css);
    QLineEdit named(QStringLiteral("Текст"));
    QLineEdit written(QStringLiteral("Текст"));
    named.setStyleSheet(sheet.arg(cssColor(c.color)));
    written.setStyleSheet(sheet.arg(c.written));
    named.resize(120, 30);
    written.resize(120, 30);
    // Comparing pixels shows that Qt parses both spellings, with or without spaces, to the same
    // colour.
    EXPECT_EQ(named.grab().toImage(), written.grab().toImage()) << c.css;
  }
}

}  // namespace
