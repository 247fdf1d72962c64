#pragma once

// The popover's choice of what goes into a meeting's PDF: one row per report
// section, the missing texts written by the AI tool one after another, then
// the report printed to the meeting's PDF file and opened in the viewer.

#include <QHash>
#include <QSet>
#include <QWidget>

#include "core/meeting_id.h"
#include "pdf/pdf_section.h"

class QCheckBox;
class QLabel;

namespace QCoro {
template <typename T>
class Task;
}

namespace nork {

class Action;
class Model;

class PdfChooser : public QWidget {
 public:
  PdfChooser(Model& m, const TranscriptPath& txt, QWidget* parent = nullptr);

  // Writes what is missing, then prints; started by the button.
  QCoro::Task<void> create();
  void refresh();

  const TranscriptPath& transcript() const { return txt_; }
  const QSet<PdfSection>& picked() const { return picked_; }
  const QString& busy() const { return busy_; }
  const QString& error() const { return error_; }
  QCheckBox* row(PdfSection section) const { return rows_.value(section); }
  Action* createButton() const { return create_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void setBusy(const QString& text);
  void setError(const QString& text);

  Model& m_;
  TranscriptPath txt_;
  QSet<PdfSection> picked_{PdfSection::Short, PdfSection::Problems, PdfSection::Tasks};
  QString busy_;
  QString error_;
  QHash<PdfSection, QCheckBox*> rows_;
  QLabel* errorLabel_;
  QWidget* busyRow_;
  QLabel* busyText_ = nullptr;
  Action* create_;
};

// The row's text: the title, then " (згенерую)" when the AI tool can write
// the missing text, " (порожньо)" when nothing can fill it.
QString chooserLabel(PdfSection section, bool hasContent, bool canMake);

}  // namespace nork
