#pragma once

// The meeting page's header actions: the first row (delete, the PDF choice,
// the chat, filing into the hub) and the generate-all control of the second.

#include <QPointer>
#include <QWidget>
#include <functional>

#include "core/meeting_id.h"
#include "ui/pdf/pdf_chooser.h"

class QLabel;

namespace nork {

class FaceButton;
class Model;
class Popover;

class HeadButtons : public QWidget {
 public:
  explicit HeadButtons(Model& m, QWidget* parent = nullptr);
  void setTranscript(const TranscriptPath& txt);
  void refresh();

  FaceButton* removeButton() const { return remove_; }
  FaceButton* pdfButton() const { return pdf_; }
  FaceButton* chatButton() const { return chat_; }
  FaceButton* hubButton() const { return hub_; }
  Popover* pdfPopover() const { return popover_; }
  PdfChooser* pdfChooser() const { return chooser_; }

 private:
  void showPdf();

  Model& m_;
  TranscriptPath txt_;
  FaceButton* remove_;
  FaceButton* pdf_;
  FaceButton* chat_;
  FaceButton* hub_;
  Popover* popover_ = nullptr;
  QWidget* pdfPlace_ = nullptr;
  QPointer<PdfChooser> chooser_;
};

// "Генерую…" while a description of the meeting is written or its tasks are
// formed, nothing when nothing is left, else the sparkles button.
class GenerateAll : public QWidget {
 public:
  enum class State { running, nothing, button };
  explicit GenerateAll(Model& m, QWidget* parent = nullptr);
  void setTranscript(const TranscriptPath& txt);
  void refresh();
  State state() const { return state_; }
  FaceButton* button() const { return button_; }
  // Whether nothing is left to generate; the AI subsystem's rule unless a test sets another.
  std::function<bool(const Model&, const TranscriptPath&)> nothingLeft;

 private:
  Model& m_;
  TranscriptPath txt_;
  State state_ = State::button;
  QWidget* running_;
  FaceButton* button_;
};

}  // namespace nork
